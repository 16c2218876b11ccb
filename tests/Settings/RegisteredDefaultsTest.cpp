/*
 * Checks the registered defaults against a table kept by hand: which keys exist, their types and
 * values, and how unusable stored numbers are read. Registered values form a layer beneath the
 * stored ones: object() finds them, isStored() denies them, and they do not reach the file. The
 * tests share only the constant tables and build their own stores, registering the defaults before
 * reading. The key count and the lookup of each table key together show that the registered set
 * and the table match.
 */
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The type a default must have in the store. Int stands for any of the integer types that
// isIntegerType() accepts, while the other kinds name exactly one type.
enum class Kind { Int, Double, String, Bool };

// The value is held as a QVariant so that one table can carry all kinds; kind tells the tests
// which typed getter to compare it with.
struct Registered {
    const char* key;
    Kind kind;
    QVariant value;
};

// Every registered key with its default, written out from the settings table (not from the code).
const Registered kRegistered[] = {
    {"afterCaptureActions", Kind::Int, 1},
    {"previewDurationSeconds", Kind::Double, 5.0},
    {"previewAutoCloseAction", Kind::String, QStringLiteral("justClose")},
    {"previewsFollowMouse", Kind::Bool, true},
    {"previewPosition", Kind::String, QStringLiteral("bottomRight")},
    {"imageFormat", Kind::String, QStringLiteral("png")},
    {"saveFormatAuto", Kind::Bool, false},
    {"retinaDownscale", Kind::Bool, false},
    {"jpegQuality", Kind::Double, 0.9},
    {"windowBackdropStyle", Kind::String, QStringLiteral("wallpaper")},
    {"windowBackdropColorHex", Kind::String, QStringLiteral("#FFFFFF")},
    {"fileNameTemplate", Kind::String, QStringLiteral("Screenshot %Y-%m-%d at %H.%M.%S")},
    {"captureSound", Kind::String, QStringLiteral("pop")},
    {"playToastSound", Kind::Bool, true},
    {"showCursorInCapture", Kind::Bool, true},
    {"freezeScreenDuringSelection", Kind::Bool, false},
    {"selfTimerSeconds", Kind::Int, 5},
    {"annotationColorHex", Kind::String, QStringLiteral("#FF3B30")},
    {"annotationStrokeWidth", Kind::Double, 4.0},
    {"annotationFillStyle", Kind::String, QStringLiteral("outline")},
    {"annotationRoundedCorners", Kind::Bool, false},
    {"annotationDimLevel", Kind::Double, 0.5},
    {"escCopiesAndCloses", Kind::Bool, true},
    {"lastEditorTool", Kind::String, QStringLiteral("arrow")},
    {"redactTool", Kind::String, QStringLiteral("pixelate")},
    {"historyEnabled", Kind::Bool, true},
    {"historyRetentionCount", Kind::Int, 25},
    {"hasCompletedOnboarding", Kind::Bool, false},
    {"measureHintSeen", Kind::Bool, false},
    {"liveTextHintSeen", Kind::Bool, false},
    {"measureUnit", Kind::String, QStringLiteral("px")},
    {"defaultEditorNudgeShown", Kind::Bool, false},
    {"hotkeyArea", Kind::Int, 50331669},
    {"hotkeyFullScreen", Kind::Int, 50331668},
    {"hotkeyWindow", Kind::Int, 50331671},
    {"hotkeyLastArea", Kind::Int, 50331670},
    {"hotkeyExtractText", Kind::Int, 50331667},
    {"hotkeySelfTimer", Kind::Int, 50331676},
    {"hotkeyHistory", Kind::Int, 402653199},
    {"hotkeyReopenClosedCapture", Kind::Int, 402653190},
};

// A default may be registered as int or as qint64, so the exact width is left open. Bool and
// Double are not in the list, so a flag or a fraction registered for an integer key is caught.
bool isIntegerType(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt
        || typeId == QMetaType::ULongLong || typeId == QMetaType::Long || typeId == QMetaType::ULong;
}

// Keys that are read with a fallback at the point of use, never registered.
const char* const kUnregistered[] = {
    "saveLocationBookmark", "annotationTextStyle", "lastRunBuild", "morvexDisabledNativeHotKeys",
    "traceCapture", "defaultEditorPreviousHandlers", "settingsSelectedTab", "savedSwatches",
    "onboardingStep", "selectionHintShownCount", "spacePeekHintsShown",
    "annotationColorHex.arrow", "annotationStrokeWidth.pen", "annotationFillStyle.ellipse",
    "annotationRoundedCorners.rectangle", "annotationColorHex.highlighter",
};

} // namespace

TEST(RegisteredDefaults, EveryKeyReadsBackItsDefault)
{
    Platform::DefaultsStore store;
    Preferences::registerDefaults(store);

    EXPECT_EQ(std::size(kRegistered), 40u);
    // Catches a default added to the code but not to the table, which the loop over the table
    // could not notice.
    EXPECT_EQ(Preferences::registeredDefaults().size(), 40);
    for (const auto& row : kRegistered) {
        const QString key = QString::fromLatin1(row.key);
        SCOPED_TRACE(row.key);
        const QVariant value = store.object(key);
        // Stops at the first unregistered key, since the type checks and typed reads below mean
        // nothing without a value.
        ASSERT_TRUE(value.isValid());
        // A registered value must not pass for one the user set, even though object() has just
        // returned it.
        EXPECT_FALSE(store.isStored(key));
        // The type is checked apart from the value because the typed getters may convert: an
        // integer 1 would equal true once read as a bool, yet be the wrong type in the store.
        switch (row.kind) {
        case Kind::Int:
            EXPECT_TRUE(isIntegerType(value.typeId())) << value.typeName();
            EXPECT_EQ(store.integer(key), row.value.toLongLong());
            break;
        case Kind::Double:
            EXPECT_EQ(value.typeId(), QMetaType::Double) << value.typeName();
            EXPECT_EQ(store.doubleValue(key), row.value.toDouble());
            break;
        case Kind::String:
            EXPECT_EQ(value.typeId(), QMetaType::QString) << value.typeName();
            EXPECT_EQ(store.string(key), row.value.toString());
            break;
        case Kind::Bool:
            EXPECT_EQ(value.typeId(), QMetaType::Bool) << value.typeName();
            EXPECT_EQ(store.boolValue(key), row.value.toBool());
            break;
        }
    }
}

TEST(RegisteredDefaults, NothingElseIsRegistered)
{
    Platform::DefaultsStore store;
    Preferences::registerDefaults(store);
    // Here absence is the point. A registered value for annotationColorHex.arrow, for instance,
    // would be found as the arrow's own colour and hide the general one.
    for (const char* key : kUnregistered)
        EXPECT_FALSE(store.object(QString::fromLatin1(key)).isValid()) << key;
    for (const auto& row : kRegistered)
        EXPECT_TRUE(Preferences::registeredDefaults().contains(QString::fromLatin1(row.key))) << row.key;
}

TEST(RegisteredDefaults, KeyConstantsNameTheStoredKeys)
{
    // The strings are spelled out because they are what existing settings are stored under:
    // changing a constant would leave the saved values behind unread. Constant and key need not
    // match, as disabledNativeHotKeys shows. The four prefixes end in a dot, so that adding "pen"
    // gives annotationStrokeWidth.pen.
    const struct {
        const QString& constant;
        const char* key;
    } cases[] = {
        {PreferenceKeys::saveLocationBookmark, "saveLocationBookmark"},
        {PreferenceKeys::annotationTextStyle, "annotationTextStyle"},
        {PreferenceKeys::lastRunBuild, "lastRunBuild"},
        {PreferenceKeys::disabledNativeHotKeys, "morvexDisabledNativeHotKeys"},
        {PreferenceKeys::traceCapture, "traceCapture"},
        {PreferenceKeys::defaultEditorPreviousHandlers, "defaultEditorPreviousHandlers"},
        {PreferenceKeys::settingsSelectedTab, "settingsSelectedTab"},
        {PreferenceKeys::savedSwatches, "savedSwatches"},
        {PreferenceKeys::onboardingStep, "onboardingStep"},
        {PreferenceKeys::selectionHintShownCount, "selectionHintShownCount"},
        {PreferenceKeys::spacePeekHintsShown, "spacePeekHintsShown"},
        {PreferenceKeys::toolColorHexPrefix, "annotationColorHex."},
        {PreferenceKeys::toolStrokeWidthPrefix, "annotationStrokeWidth."},
        {PreferenceKeys::toolFillStylePrefix, "annotationFillStyle."},
        {PreferenceKeys::toolRoundedCornersPrefix, "annotationRoundedCorners."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.constant, QString::fromLatin1(c.key));
}

TEST(RegisteredDefaults, AreNotWrittenToDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    {
        // The inner block destroys this store before the file is opened again, so the second store
        // reads what the first has left on disk.
        Platform::DefaultsStore store(path);
        Preferences::registerDefaults(store);
        store.set(QStringLiteral("lastRunBuild"), QStringLiteral("7"));
    }
    // No defaults are registered on this store, so whatever it returns must come from the file.
    Platform::DefaultsStore reopened(path);
    for (const auto& row : kRegistered)
        EXPECT_FALSE(reopened.object(QString::fromLatin1(row.key)).isValid()) << row.key;
    // Proves that the file was written and read at all; otherwise the missing keys above would
    // also be missing from an empty file.
    EXPECT_EQ(reopened.string(QStringLiteral("lastRunBuild")), QStringLiteral("7"));
}

TEST(RegisteredDefaults, StoredNumbersOutOfRangeOrTypeReadAsTheRegisteredValue)
{
    // Values that fit no number key: beyond every integer and every key's range, no number.
    const QVariant unfit[] = {1e308, QStringLiteral("lots"), QVariantList{1, 2}};
    for (const auto& row : kRegistered) {
        // String and Bool keys are left out because the unfit values are chosen for numbers.
        if (row.kind != Kind::Int && row.kind != Kind::Double)
            continue;
        const QString key = QString::fromLatin1(row.key);
        for (const QVariant& stored : unfit) {
            SCOPED_TRACE(std::string(row.key) + " = " + stored.toString().toStdString());
            Platform::DefaultsStore store;
            Preferences::registerDefaults(store);
            // The store accepts the value as it is; the fallback happens on reading, in the typed
            // getter.
            store.set(key, stored);
            if (row.kind == Kind::Int)
                EXPECT_EQ(store.integer(key), row.value.toLongLong());
            else
                EXPECT_EQ(store.doubleValue(key), row.value.toDouble());
        }
    }

    // Keys whose readers want a narrower range than their type.
    const struct {
        const char* key;
        QVariant stored;
        double expected;
    } ranges[] = {
        {"afterCaptureActions", 5, 5},
        {"jpegQuality", 1.5, 0.9},
        {"jpegQuality", 0.3, 0.3},
        {"selfTimerSeconds", 0, 5},
        {"selfTimerSeconds", 1e9, 5},
        {"selfTimerSeconds", 10, 10},
        {"previewDurationSeconds", -1.0, -1.0}, // until dismissed
        {"previewDurationSeconds", 1e12, 5.0},
        {"annotationDimLevel", -0.5, 0.5},
        {"annotationStrokeWidth", 1e6, 4.0},
    };
    for (const auto& c : ranges) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        Platform::DefaultsStore store;
        Preferences::registerDefaults(store);
        const QString key = QString::fromLatin1(c.key);
        store.set(key, c.stored);
        // Picks the getter by the type of the registered default, because the table mixes integer
        // and double keys. Integers are widened to double to share one expected column.
        const bool integerKey = Preferences::registeredDefaults().value(key).typeId() != QMetaType::Double;
        EXPECT_EQ(integerKey ? double(store.integer(key)) : store.doubleValue(key), c.expected);
    }

    Platform::DefaultsStore store;
    Preferences::registerDefaults(store);
    // A per-tool width has no registered value of its own, so the unusable number falls through to
    // the general width, registered as 4.0.
    store.set(PreferenceKeys::toolStrokeWidthPrefix + QStringLiteral("pen"), 1e308);
    EXPECT_EQ(Preferences(store).toolStrokeWidth(QStringLiteral("pen")), 4.0) << "a width nobody can draw is not used";
}
