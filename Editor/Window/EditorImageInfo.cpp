/*
 * Gathers the facts an information view shows about the edited image, as finished text. make()
 * takes two paths: with a file on record it reads name, type, size, dates and resolution from it,
 * and without one it works out the name and type a save would use and marks the size as pending.
 * Pixel size and colour facts come from the model in both cases. The remaining functions turn
 * single values into text and fall back on `unknown` where there is nothing to state.
 */
#include "Editor/Window/EditorImageInfo.h"

#include "Capture/Imaging/ImageResolution.h"
#include "Editor/EditorViewModel.h"
#include "Settings/Preferences.h"
#include "Utilities/FileNameFormatter.h"
#include "Utilities/SaveService.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <cmath>

namespace {

QString mimeNameOf(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png:
        return QStringLiteral("image/png");
    case ImageFormat::jpeg:
        return QStringLiteral("image/jpeg");
    case ImageFormat::heic:
        return QStringLiteral("image/heic");
    case ImageFormat::tiff:
        return QStringLiteral("image/tiff");
    }
    return {};
}

QString fallbackType(const QString& extension)
{
    return extension.isEmpty() ? QStringLiteral("Image") : extension.toUpper() + QStringLiteral(" image");
}

QString typeForExtension(const QString& fileName, const QString& extension)
{
    if (extension.isEmpty())
        return fallbackType(extension);
    // Matching by extension never opens the file, so this also works for one that no longer
    // exists. An unrecognised extension yields the default type, which is replaced by a plain
    // label such as "XYZ image".
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault() || type.comment().isEmpty())
        return fallbackType(extension);
    return type.comment();
}

} // namespace

EditorImageInfo EditorImageInfo::make(const EditorViewModel& model, const QDateTime& now)
{
    EditorImageInfo info;
    // The source file wins over the saved one when both are set.
    const std::optional<QString> file = model.sourceFile ? model.sourceFile : model.savedFile;
    // The starting value is 72 per unit of capture scale, so a scale of 2 gives 144; scales below
    // 1 count as 1. A resolution stated in the file replaces it below.
    double dpi = 72 * std::max(1.0, model.capturePixelScale());
    if (!file) {
        const ImageFormat format = SaveService::resolvedFormat(model.baseImage());
        const QString extension = rawValue(format);
        info.fileName = FileNameFormatter::format(Preferences::shared().fileNameTemplate(), now) + QLatin1Char('.') + extension;
        const QMimeType type = QMimeDatabase().mimeTypeForName(mimeNameOf(format));
        info.documentType = type.isValid() && !type.comment().isEmpty() ? type.comment() : fallbackType(extension);
        info.fileSize = QStringLiteral("Calculating\u2026");
        // Tells the pending state apart from a real size, since fileSize holds only placeholder
        // text here.
        info.sizePending = true;
    } else {
        const QFileInfo fileInfo(*file);
        info.fileName = fileInfo.fileName();
        info.documentType = typeForExtension(info.fileName, fileInfo.suffix());
        if (const auto stated = ImageResolution::horizontalDPI(*file))
            dpi = *stated;
        // A file that has since been moved or deleted keeps its name and type, but its size is
        // unknown and its dates stay unset.
        if (fileInfo.exists()) {
            info.fileSize = formatBytes(fileInfo.size());
            // Not every file system keeps a birth time: its row then goes.
            if (const QDateTime born = fileInfo.birthTime(); born.isValid())
                info.creationDate = formatDate(born);
            if (const QDateTime changed = fileInfo.lastModified(); changed.isValid())
                info.modificationDate = formatDate(changed);
        } else {
            info.fileSize = unknown;
        }
    }
    // This is the size an export would have, which need not be that of the base image.
    const QSize size = model.exportPixelSize();
    info.imageSize = QStringLiteral("%1 \u00D7 %2 pixels").arg(size.width()).arg(size.height());
    // Resolutions stored per metre seldom convert evenly: 2834 pixels per metre is 71.98 per inch
    // and shows as 72.
    info.imageDPI = QString::number(qint64(std::round(dpi))) + QStringLiteral(" pixels/inch");
    info.colorModel = colorModelOf(model.baseImage());
    info.colorProfile = colorProfileOf(model.baseImage());
    return info;
}

QString EditorImageInfo::formatBytes(qint64 bytes)
{
    const QLocale locale;
    // SI units count in thousands: in an English locale 1234567 gives "1.2 MB (1,234,567 bytes)".
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat) + QStringLiteral(" (") + locale.toString(bytes) +
           QStringLiteral(" bytes)");
}

QString EditorImageInfo::formatDate(const QDateTime& date)
{
    const QLocale locale;
    // The order of day, month and year is fixed, while the month's name and the time's form follow
    // the locale.
    return locale.toString(date.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ") +
           locale.toString(date.time(), QLocale::ShortFormat);
}

QString EditorImageInfo::estimateText(qint64 bytes)
{
    // Zero or a negative count is taken as no estimate, so "~0 bytes" is never shown.
    if (bytes <= 0)
        return unknown;
    return QStringLiteral("~") + QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString EditorImageInfo::colorModelOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_Alpha8:
        return unknown;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return QStringLiteral("Indexed");
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return QStringLiteral("Grayscale");
    default:
        return QStringLiteral("RGB");
    }
}

QString EditorImageInfo::colorProfileOf(const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    if (image.isNull() || !space.isValid())
        return unknown;
    // The well-known spaces are compared first to give them fixed names; the profile's own
    // description serves only for the others.
    if (space == QColorSpace(QColorSpace::SRgb))
        return QStringLiteral("sRGB IEC61966-2.1");
    if (space == QColorSpace(QColorSpace::SRgbLinear))
        return QStringLiteral("Linear sRGB");
    if (space == QColorSpace(QColorSpace::DisplayP3))
        return QStringLiteral("Display P3");
    if (space == QColorSpace(QColorSpace::AdobeRgb))
        return QStringLiteral("Adobe RGB (1998)");
    if (space == QColorSpace(QColorSpace::ProPhotoRgb))
        return QStringLiteral("ProPhoto RGB");
    const QString name = space.description();
    return name.isEmpty() ? unknown : name;
}
