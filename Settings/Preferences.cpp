/*
 * Reads settings from the defaults store and turns stored text into enums, colours and paths, with
 * a fallback when a value is missing or unknown. registerDefaults gives the store the fallback
 * table and number ranges that plain reads, such as the shared stroke width, lean on. A per-tool
 * getter tries the key made of a prefix and the tool name, then any exception built in for that
 * tool, then the shared annotation setting. The save folder is stored as path bytes and checked
 * again each time it is resolved.
 */
#include "Settings/Preferences.h"

#include "Models/HotkeyAction.h"
#include "Models/PreviewDuration.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

namespace K = PreferenceKeys;

// Keeps a pointer, not a copy, so the store must outlive this object and its copies.
Preferences::Preferences(Platform::DefaultsStore& defaults) : m_defaults(&defaults) {}

Preferences Preferences::shared() { return Preferences(Platform::services().get<Platform::DefaultsStore>()); }

QVariantMap Preferences::registeredDefaults()
{
    // Whole-number literals are wrapped in qint64, so their variants hold LongLong rather than
    // Int. The text style, the save folder and the per-tool keys have no entry here; their getters
    // deal with a missing value themselves.
    QVariantMap values{
        {K::afterCaptureActions, qint64(1)},
        {K::previewDurationSeconds, PreviewDuration::defaultSeconds},
        {K::previewAutoCloseAction, QStringLiteral("justClose")},
        {K::previewsFollowMouse, true},
        {K::previewPosition, QStringLiteral("bottomRight")},
        {K::imageFormat, QStringLiteral("png")},
        {K::saveFormatAuto, false},
        {K::retinaDownscale, false},
        {K::jpegQuality, 0.9},
        {K::windowBackdropStyle, QStringLiteral("wallpaper")},
        {K::windowBackdropColorHex, QStringLiteral("#FFFFFF")},
        {K::fileNameTemplate, defaultFileNameTemplate},
        {K::captureSound, QStringLiteral("pop")},
        {K::playToastSound, true},
        {K::showCursorInCapture, true},
        {K::freezeScreenDuringSelection, false},
        {K::selfTimerSeconds, qint64(5)},
        {K::annotationColorHex, QStringLiteral("#FF3B30")},
        {K::annotationStrokeWidth, 4.0},
        {K::annotationFillStyle, QStringLiteral("outline")},
        {K::annotationRoundedCorners, false},
        {K::annotationDimLevel, 0.5},
        {K::escCopiesAndCloses, true},
        {K::lastEditorTool, QStringLiteral("arrow")},
        {K::redactTool, QStringLiteral("pixelate")},
        {K::historyEnabled, true},
        {K::historyRetentionCount, qint64(25)},
        {K::hasCompletedOnboarding, false},
        {K::measureHintSeen, false},
        {K::liveTextHintSeen, false},
        {K::measureUnit, QStringLiteral("px")},
        {K::defaultEditorNudgeShown, false},
    };
    // Hot keys are added from the enum, one key per action, with the chord widened to qint64 like
    // the other whole numbers.
    for (const HotkeyAction action : allCases<HotkeyAction>())
        values.insert(hotkeyDefaultsKey(action), qint64(hotkeyDefaultStoredChord(action)));
    return values;
}

void Preferences::registerDefaults(Platform::DefaultsStore& store)
{
    store.registerDefaults(registeredDefaults());
    // Beyond these a stored number would make the reader misbehave (a timer that overflows,
    // a quality the encoder refuses, a stroke nobody can draw); the registered value stands in.
    constexpr double day = 24 * 60 * 60;
    // numeric_limits<double>::min() is the smallest positive number, so the most negative one is
    // written as -max(). Only the upper end, 86400 seconds, really bounds the preview duration;
    // zero and negative values pass.
    constexpr double lowest = -std::numeric_limits<double>::max();
    store.registerRanges({
        {K::previewDurationSeconds, {lowest, day}},
        {K::jpegQuality, {0.0, 1.0}},
        {K::selfTimerSeconds, {1, 60 * 60}},
        {K::annotationStrokeWidth, {minimumStrokeWidth, maximumStrokeWidth}},
        {K::annotationDimLevel, {0.0, 1.0}},
    });
}

MeasureUnit Preferences::measureUnit() const
{
    // A missing value compares unequal to "pt", so it ends in px just like unknown text.
    return m_defaults->string(K::measureUnit) == QLatin1String("pt") ? MeasureUnit::pt : MeasureUnit::px;
}

WindowBackdropStyle Preferences::windowBackdropStyle() const
{
    // Text that fromRawValue does not know gives wallpaper, which matches the registered default;
    // the two should change together.
    return fromRawValue<WindowBackdropStyle>(m_defaults->string(K::windowBackdropStyle).value_or(QString()))
        .value_or(WindowBackdropStyle::wallpaper);
}

CaptureSound Preferences::captureSound() const
{
    return fromRawValue<CaptureSound>(m_defaults->string(K::captureSound).value_or(QString()))
        .value_or(CaptureSound::pop);
}

QString Preferences::fileNameTemplate() const
{
    return m_defaults->string(K::fileNameTemplate).value_or(defaultFileNameTemplate);
}

AutoCloseAction Preferences::autoCloseAction() const
{
    // Saving needs the exact text "saveAndClose"; a missing or unknown value closes the preview
    // without it.
    return m_defaults->string(K::previewAutoCloseAction) == QLatin1String("saveAndClose")
        ? AutoCloseAction::saveAndClose
        : AutoCloseAction::justClose;
}

AnnotationFillStyle Preferences::annotationFillStyle() const
{
    return fromRawValue<AnnotationFillStyle>(m_defaults->string(K::annotationFillStyle).value_or(QString()))
        .value_or(AnnotationFillStyle::outline);
}

AnnotationTextStyle Preferences::annotationTextStyle() const
{
    const QString stored = m_defaults->string(K::annotationTextStyle).value_or(QString());
    if (const auto style = fromRawValue<AnnotationTextStyle>(stored))
        return *style;
    // Text that is no current raw value still keeps its kind: anything else starting with "bubble"
    // becomes bubble, the rest background.
    return stored.startsWith(QLatin1String("bubble")) ? AnnotationTextStyle::bubble : AnnotationTextStyle::background;
}

void Preferences::setAnnotationTextStyle(AnnotationTextStyle style)
{
    m_defaults->set(K::annotationTextStyle, rawValue(style));
}

QString Preferences::toolColorHex(const QString& tool) const
{
    // Read as a variant so the type can be checked: a stored number or flag is passed over instead
    // of being turned into colour text.
    const QVariant stored = m_defaults->object(K::toolColorHexPrefix + tool);
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    // These two tools start out yellow and do not follow the shared annotation colour until one is
    // stored for them.
    if (tool == QLatin1String("highlighter") || tool == QLatin1String("text"))
        return QStringLiteral("#FFDC2C");
    return m_defaults->string(K::annotationColorHex).value_or(QStringLiteral("#FF3B30"));
}

void Preferences::setToolColorHex(const QString& hex, const QString& tool)
{
    m_defaults->set(K::toolColorHexPrefix + tool, hex);
}

double Preferences::toolStrokeWidth(const QString& tool) const
{
    const QVariant stored = m_defaults->object(K::toolStrokeWidthPrefix + tool);
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const double width = stored.toDouble();
        if (width >= minimumStrokeWidth && width <= maximumStrokeWidth)
            return width;
        break;
    }
    default:
        break;
    }
    // Both rectangle tools start at 2.0 instead of the shared width, which is registered as 4.0.
    if (tool == QLatin1String("rectangle") || tool == QLatin1String("rectangleFilled"))
        return 2.0;
    return m_defaults->doubleValue(K::annotationStrokeWidth);
}

AnnotationFillStyle Preferences::toolFillStyle(const QString& tool) const
{
    // For the two rectangle tools the name itself decides the fill, so the store is not asked and
    // a style stored under their keys has no effect.
    if (tool == QLatin1String("rectangleFilled"))
        return AnnotationFillStyle::filled;
    if (tool == QLatin1String("rectangle"))
        return AnnotationFillStyle::outline;
    const QVariant stored = m_defaults->object(K::toolFillStylePrefix + tool);
    if (stored.typeId() == QMetaType::QString) {
        if (const auto style = fromRawValue<AnnotationFillStyle>(stored.toString()))
            return *style;
    }
    return annotationFillStyle();
}

void Preferences::setToolFillStyle(AnnotationFillStyle style, const QString& tool)
{
    m_defaults->set(K::toolFillStylePrefix + tool, rawValue(style));
}

bool Preferences::toolRoundedCorners(const QString& tool) const
{
    const QVariant stored = m_defaults->object(K::toolRoundedCornersPrefix + tool);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    return m_defaults->boolValue(K::annotationRoundedCorners);
}

QString Preferences::defaultSaveDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Morvex"));
}

QString Preferences::ensureDefaultSaveDirectoryExists()
{
    const QString dir = defaultSaveDirectory();
    QDir().mkpath(dir);
    return dir;
}

QString Preferences::resolvedSaveDirectory() const
{
    const auto bookmark = m_defaults->data(K::saveLocationBookmark);
    if (!bookmark)
        return ensureDefaultSaveDirectoryExists();
    // Resolved on each call and never cleared: if the chosen folder disappears, saves go to the
    // default one, and they return to the chosen one once it exists again.
    if (const auto folder = resolveSaveFolderBookmark(*bookmark))
        return *folder;
    return ensureDefaultSaveDirectoryExists();
}

QByteArray Preferences::saveFolderBookmark(const QString& folder)
{
    // Made absolute before storing, because resolveSaveFolderBookmark refuses relative paths and
    // the working directory may differ by then. UTF-8 here must match fromUtf8 there.
    return QFileInfo(folder).absoluteFilePath().toUtf8();
}

std::optional<QString> Preferences::resolveSaveFolderBookmark(const QByteArray& bookmark)
{
    const QString path = QString::fromUtf8(bookmark);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}
