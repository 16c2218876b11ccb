#pragma once

#include <QWidget>

class EditorViewModel;
class QVBoxLayout;

// The list of choices in a style popover. Its stay is one preview: shown or entered, it begins
// one (harmless while one runs); left or gone, it reverts what was not committed. Rows (or any
// other widgets) are added top to bottom, inset 8 with 2 between them.
class EditorStyleList : public QWidget {
    Q_OBJECT
public:
    EditorStyleList(EditorViewModel& vm, int width, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void setSpacing(int spacing);
    void setInset(int inset);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    EditorViewModel& m_vm;
    QVBoxLayout* m_rows;
};
