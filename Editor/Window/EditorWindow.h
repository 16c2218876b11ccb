#pragma once

#include <QWidget>

#include <functional>

class EditorWindowButtons;

// An editor window: an ordinary top-level window with its own taskbar entry that draws its own
// title bar. Its content reaches the top edge; the window buttons lie over the top bar's
// leading space, thin grips along the edges resize it through the window manager, and the top
// bar moves it. Escape that no part of the editor takes does nothing here. Other parts tell
// editor windows by this class.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    // Takes the content, which fills the window.
    explicit EditorWindow(QWidget* content);
    ~EditorWindow() override;

    QWidget& content() const { return *m_content; }
    EditorWindowButtons& buttons() const { return *m_buttons; }

    // Called once, when the window closes, before it hides.
    std::function<void()> onWillClose;

    void toggleMaximized();

    // How thick the resize grips along the edges are.
    static constexpr int gripThickness = 5;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutGrips();

    QWidget* m_content;
    EditorWindowButtons* m_buttons;
    QList<QWidget*> m_grips;
    bool m_closing = false;
};
