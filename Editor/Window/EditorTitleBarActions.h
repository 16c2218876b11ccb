#pragma once

#include <QWidget>

class EditorActionButton;
class EditorViewModel;

// The two text buttons at the trailing end of the top bar: Save as… and Done, or while the
// crop tool is chosen Cancel and Crop in the same place. Both pairs are always laid out, so
// the place keeps the width of the wider pair; the pair not in use is hidden and takes no
// clicks. Follows the view model; holds no state.
class EditorTitleBarActions : public QWidget {
    Q_OBJECT
public:
    explicit EditorTitleBarActions(EditorViewModel& model, QWidget* parent = nullptr);

    EditorActionButton* saveAsButton() const { return m_saveAs; }
    EditorActionButton* doneButton() const { return m_done; }
    EditorActionButton* cancelButton() const { return m_cancel; }
    EditorActionButton* cropButton() const { return m_crop; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layOut();

    EditorViewModel& m_vm;
    QWidget* m_ordinary;
    QWidget* m_cropping;
    EditorActionButton* m_saveAs;
    EditorActionButton* m_done;
    EditorActionButton* m_cancel;
    EditorActionButton* m_crop;
};
