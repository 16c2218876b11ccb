#pragma once

#include <QByteArray>
#include <QRect>
#include <QRgb>

#include <vector>

struct xcb_connection_t;

// A plain X window drawn by the test over its own connection.
class TestWindow {
public:
    // Not mapped yet; `background` is what the server paints on every exposure.
    TestWindow(xcb_connection_t* connection, const QRect& rootGeometry, QRgb background, bool overrideRedirect = true);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    quint32 id() const { return m_window; }
    void setTitle(const QByteArray& utf8Title);
    void setCardinals(const char* property, const std::vector<quint32>& values);
    void setWindowIds(const char* property, const std::vector<quint32>& windows);
    void map();
    // Fills a rectangle of the window (window coordinates) with an opaque colour.
    void fill(const QRect& area, QRgb colour);
    // A new background, painted at once over the whole window.
    void setBackground(QRgb colour);
    // Round trip: everything asked so far has been done by the server.
    void sync();
    // From now on a button press on the window is noted; pressed() drains the connection's
    // events (so only one window of a connection should be watched) and tells whether one came.
    void watchPresses();
    bool pressed();
    void forgetPresses();
    // From now on the keys pressed into the window (while it has the keyboard) are noted, as
    // the text they type (the unshifted symbol of each key; a key without one is '?').
    // typed() drains the connection's events, as pressed() does.
    void watchKeys();
    QByteArray typed();

private:
    quint32 atom(const char* name);

    xcb_connection_t* m_conn;
    quint32 m_window = 0;
    quint32 m_gc = 0;
    bool m_pressed = false;
    QByteArray m_typed;
    std::vector<quint32> m_symbols; // the first symbol of each key code from m_minKeycode
    int m_minKeycode = 0;
    int m_symbolsPerKey = 0;

    void drain();
};
