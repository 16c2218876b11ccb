#pragma once

#include <QAbstractButton>
#include <QColor>

// A text button of the title-bar actions: semibold white on the accent when prominent, medium
// primary text on a faint fill otherwise; pressing deepens the plain fill and lightens the
// accent; 40 % opacity while disabled. No hover look.
class EditorActionButton : public QAbstractButton {
    Q_OBJECT
public:
    EditorActionButton(const QString& title, bool prominent, QWidget* parent = nullptr);

    bool isProminent() const { return m_prominent; }
    // The background in a state.
    static QColor background(bool prominent, bool pressed);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    bool m_prominent;
};
