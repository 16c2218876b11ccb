#pragma once

#include <QImage>
#include <QMimeData>
#include <QString>

// What a card carries when it is dragged out: its file as a URI list, and the picture as PNG
// bytes, read from the file when it is a PNG or encoded only when a target asks for them.
class CardDragMimeData : public QMimeData {
    Q_OBJECT
public:
    CardDragMimeData(const QString& file, const QImage& image);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    static inline const QString pngType = QStringLiteral("image/png");

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QString m_file;
    QImage m_image;
    mutable QByteArray m_png;
};
