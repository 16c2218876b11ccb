#pragma once

#include "Capture/Imaging/EncodedImage.h"

#include <QImage>
#include <QMimeData>
#include <QString>

// What a card carries when it is dragged out: its file as a URI list, and the picture as PNG
// bytes: the file when it is a PNG, else the capture's own, encoded only when a target asks
// for them and there are none.
class CardDragMimeData : public QMimeData {
    Q_OBJECT
public:
    // A null image: the file is read for the PNG bytes when it is not a PNG itself.
    CardDragMimeData(const QString& file, const EncodedImage& image);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    static inline const QString pngType = QStringLiteral("image/png");

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QString m_file;
    EncodedImage m_image;
    mutable QByteArray m_png;
};
