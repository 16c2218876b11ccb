#pragma once

#include <QWidget>

class ScanningBadge;

// The card while work runs: the scanning badge and one message line.
class ExtractingBody : public QWidget {
    Q_OBJECT
public:
    ExtractingBody(const QString& message, bool reduceMotion, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    const QString& message() const { return m_message; }
    ScanningBadge* badge() const { return m_badge; }
    // The message as drawn (shortened to the line).
    QString shownMessage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF textRect() const;

    QString m_message;
    ScanningBadge* m_badge;
};
