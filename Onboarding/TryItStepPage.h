#pragma once

#include "Models/HotkeyAction.h"

#include <QWidget>

class QLabel;
namespace Platform {
class DefaultsStore;
}

// The second step: an invitation to take a first screenshot with the area chord (on a key cap)
// or the footer's button, and a card of three more capture chords as they are set now. The
// chords are read when the page is made.
class TryItStepPage : public QWidget {
    Q_OBJECT
public:
    explicit TryItStepPage(const Platform::DefaultsStore& defaults, QWidget* parent = nullptr);

    const QLabel& body() const { return *m_body; }
    QString keyCapText() const { return m_keyCap; }
    // The reference card's rows, label and chord text, top to bottom.
    QList<std::pair<QString, QString>> rows() const { return m_rows; }

    static constexpr int cardWidth = 320;
    struct Row {
        const char* label;
        HotkeyAction action;
    };
    static const std::array<Row, 3> referenceRows;

private:
    QLabel* m_body;
    QString m_keyCap;
    QList<std::pair<QString, QString>> m_rows;
};
