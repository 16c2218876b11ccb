#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>

#include <optional>

// Puts pictures on the clipboard, at once or after a background PNG encoding in which the
// newest request wins. Call from the main thread only.
class ClipboardService {
public:
    ClipboardService() = delete;

    // Replaces the clipboard's contents with the image, one logical pixel per pixel. Also
    // overtakes any background copy still encoding, so it never lands on top of this one.
    static void copy(const QImage& image);
    // Clears the clipboard and puts the text on it as one plain string; overtakes background
    // copies the same way.
    static void copyText(const QString& text);
    // Makes the text the selection a middle click pastes (X11's PRIMARY), where the desktop has
    // one; the clipboard itself is left alone.
    static void setPrimarySelection(const QString& text);

    // Returns at once; the PNG bytes replace the clipboard's contents unless a newer copy was
    // made meanwhile, offered as PNG and, made from them when a reader asks, TIFF. The PNG is
    // taken from `png`, an encoding of the same image already under way, when one is given and
    // gives bytes; else it is encoded here. A failed encoding leaves the clipboard untouched.
    static void copyInBackground(const QImage& image, const std::optional<QFuture<std::optional<QByteArray>>>& png = std::nullopt);

    // TIFF bytes of the image, or nothing when it cannot be encoded. Safe from any thread.
    static std::optional<QByteArray> tiffData(const QImage& image);

    // Advanced by every copy; a background copy writes only while it still holds the newest.
    static int copyGeneration();
};
