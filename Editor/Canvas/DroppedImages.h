#pragma once

#include "QuickAccess/ToastContent.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QMimeData;

// Pictures dropped on the canvas are outside input: only regular files that start as an image
// Morvex reads (else the image data of the drag) are taken, each read within the decoder's byte
// limit, and a picture larger than a sticker may be, or past the drop's total, is refused
// before it is decoded. What is refused after the drop was taken is said, file by file.
namespace DroppedImages {

// What a drop offers, nothing decoded yet: image files, or when there are none, image data.
struct Source {
    QStringList files;
    QByteArray data;
};

inline constexpr qint64 maxTotalPixels = 128LL * 1024 * 1024;

// None when the drop carries neither an image file nor image data. Looks at the files' first
// bytes only, so the answer comes at once.
std::optional<Source> sourceOf(const QMimeData* data);

struct Outcome {
    QList<QImage> images;                     // in order
    QList<std::pair<QString, QString>> refused; // the file (empty: the drag's data) and why
};
// The pictures that decode, and what did not. Safe from any thread; meant for a pool thread.
Outcome read(const Source& source);

// The notice for what was refused, naming the file, or how many there were.
ToastContent refusalToast(const QList<std::pair<QString, QString>>& refused);

} // namespace DroppedImages
