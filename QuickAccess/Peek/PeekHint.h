#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The hint line under the peek's image: a drawn "space" key cap followed by the text, in a
// dark glass capsule.
class PeekHint {
public:
    explicit PeekHint(QString text);

    QSizeF size() const;
    // Draws it with its top edge centred on `topCenter`.
    void paint(QPainter& painter, QPointF topCenter, bool compositor) const;

    const QString& text() const { return m_text; }

private:
    QString m_text;
};
