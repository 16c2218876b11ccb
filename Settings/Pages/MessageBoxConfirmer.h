#pragma once

#include "Settings/Pages/Confirmer.h"

// The question in an application-modal warning message box, fitted to the desktop
// (QuestionBox): its title whole, transient for `parent`'s window and out of the taskbar.
class MessageBoxConfirmer : public Confirmer {
public:
    bool confirm(const Question& question, QWidget* parent) override;
};
