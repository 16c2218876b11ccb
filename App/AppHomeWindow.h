#pragma once

#include <QMainWindow>

// The home window itself: the main menu and the page, on the canvas colour of the appearance,
// with a clear title strip for the brand laid over the page's top edge (the page draws under
// it, as under a transparent title bar). Not resizable. Closes on Ctrl+W ("Close Window" in its
// Morvex menu) and on Esc unless a text field has the keyboard. AppHomeWindowController owns it.
class AppHomeWindow : public QMainWindow {
    Q_OBJECT
public:
    // `page` becomes the window's page (the window takes it over).
    explicit AppHomeWindow(QWidget* page);

    // The strip along the top that holds the title-bar accessories.
    QWidget& titleStrip() const { return *m_titleStrip; }
    // The page fills the content, title strip included.
    QWidget& page() const { return *m_page; }

    static constexpr int contentWidth = 1080;
    // What the page has below the title strip.
    static constexpr int pageHeight = 640;
    static constexpr int titleStripHeight = 28;

signals:
    void moved();
    void closing();

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_titleStrip;
    QWidget* m_page;
};
