#pragma once

#include <QByteArray>
#include <QMimeData>

#include <optional>

// One picture on the clipboard as its PNG bytes, offered as PNG and TIFF. X11 readers ask for
// one type at a time, so the TIFF is made from the PNG only when a reader asks for it, once;
// readers in this process that ask for an image get the PNG decoded. Main thread only, like
// the clipboard.
class ClipboardImageData : public QMimeData {
    Q_OBJECT
public:
    explicit ClipboardImageData(QByteArray png);

    static inline const QString pngType = QStringLiteral("image/png");
    static inline const QString tiffType = QStringLiteral("image/tiff");

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QByteArray m_png;
    mutable std::optional<QByteArray> m_tiff; // empty bytes: the PNG could not be read
};
