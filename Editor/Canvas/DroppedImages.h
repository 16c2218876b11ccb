#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>

#include <optional>

class QMimeData;

// Pictures dropped on the canvas are outside input: only regular image files (else the image
// data of the drag) are taken, each read within the decoder's byte limit, and a picture larger
// than a sticker may be, or past the drop's total, is skipped before it is decoded.
namespace DroppedImages {

// What a drop offers, nothing read yet: image files, or when there are none, image data.
struct Source {
    QStringList files;
    QByteArray data;
};

inline constexpr qint64 maxTotalPixels = 128LL * 1024 * 1024;

// None when the drop carries neither an image file nor image data. Looks at the files'
// names and first bytes only.
std::optional<Source> sourceOf(const QMimeData* data);

// The pictures that decode, in order. Safe from any thread; meant for a pool thread.
QList<QImage> read(const Source& source);

} // namespace DroppedImages
