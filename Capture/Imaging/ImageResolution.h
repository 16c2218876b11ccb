#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The resolution an image file states for itself, read from its header: PNG pHYs, JPEG JFIF
// and EXIF, TIFF. Qt cannot tell a file without one from its own default, so the headers are
// read here. Only the horizontal resolution; nothing when the file states none.
class ImageResolution {
public:
    ImageResolution() = delete;

    // Reads at most the header of a regular file.
    static std::optional<double> horizontalDPI(const QString& filePath);
    // The same from the first bytes of a file (the header is enough).
    static std::optional<double> horizontalDPI(const QByteArray& head);

    // How much of a file is read: the resolution lies in its first segments.
    static constexpr qint64 headLimit = 1 << 20;
};
