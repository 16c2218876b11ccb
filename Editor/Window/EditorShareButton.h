#pragma once

#include "Editor/Window/EditorLabelButton.h"
#include "Editor/Window/EditorOutputServices.h"

class EditorViewModel;

// Share in the action bar: a click flattens the edit, writes it to a new private temporary
// file in the background (a spinner meanwhile, further clicks ignored) and hands the file to
// the share picker, shown above the button. A button gone by then shows nothing; a write that
// failed only stops the spinner.
class EditorShareButton : public EditorLabelButton {
    Q_OBJECT
public:
    EditorShareButton(EditorViewModel& model, EditorOutputServices services, QWidget* parent = nullptr);

    bool isPreparing() const { return isBusy(); }
    void present();

private:
    EditorViewModel& m_vm;
    EditorOutputServices m_services;
};
