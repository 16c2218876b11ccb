#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// The first-use card of the selectable text: what it does, a still picture of a selection in a
// document, the two chords that act on one, and "Got It". `onDismiss` runs for the button and
// for Return anywhere in its window. Put it on a HintCardScrim.
class LiveTextHintCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 320;
    static constexpr int padding = 24;

    explicit LiveTextHintCard(std::function<void()> onDismiss, QWidget* parent = nullptr);

    QPushButton& dismissButton() const { return *m_button; }
    // What the key caps read.
    static QString selectAllKeys();
    static QString copyKeys();

private:
    std::function<void()> m_onDismiss;
    QPushButton* m_button;
};
