#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

class EditorViewModel;

// What the image-information popover lists, as display texts: the file's name, type, size and
// dates (the name a save would give, and a pending estimate, while the edit has no file), the
// export's pixel size, the resolution and the image's colour model and profile. "—" stands for
// what cannot be told; an absent date hides its row.
struct EditorImageInfo {
    QString fileName;
    QString documentType;
    QString fileSize;
    std::optional<QString> creationDate;
    std::optional<QString> modificationDate;
    QString imageSize;
    QString imageDPI;
    QString colorModel;
    QString colorProfile;
    // No file: the size is to be estimated in the background.
    bool sizePending = false;

    // Gathered on the main thread: the opened file, else the file saved to, else none.
    static EditorImageInfo make(const EditorViewModel& model, const QDateTime& now);

    static QString formatBytes(qint64 bytes);
    static QString formatDate(const QDateTime& date);
    // The estimate's text: "~" and the size, or "—" when encoding gave nothing.
    static QString estimateText(qint64 bytes);
    static QString colorModelOf(const QImage& image);
    static QString colorProfileOf(const QImage& image);

    static inline const QString unknown = QStringLiteral("\u2014");
};
