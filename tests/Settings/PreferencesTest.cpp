/*
 * Pins what Preferences returns for absent, valid and malformed stored values, what its setters
 * write, and how it finds the save folder. The getter table runs against fresh stores with and
 * without registered defaults, since a getter's own fallback must hold even when nothing was
 * registered. Per-tool settings look for the tool's own key first and then the general one, except
 * where a tool has a fixed value or its own default. The save folder tests work on real
 * directories, because resolving a folder may also create it.
 */
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One getter read against one set of stored values. Results are compared as text so that enums,
// numbers, booleans and strings fit in the same table.
struct GetterCase {
    const char* name;
    std::function<QString(const Preferences&)> read;
    QVariantMap stored;
    // The two expectations differ only where the getter has no fallback of its own and leans on
    // the registered value, as the pen width does.
    QString withRegistration;
    QString withoutRegistration;
};

// Turns a pointer to an enum getter into a reader of its raw value. E is deduced from the getter,
// so the enum type need not be named in the table.
template <class E>
std::function<QString(const Preferences&)> reads(E (Preferences::*getter)() const)
{
    return [getter](const Preferences& p) { return rawValue((p.*getter)()); };
}

std::function<QString(const Preferences&)> toolColor(const char* tool)
{
    // The lambda keeps the pointer, not a copy of the text, so the tool name must outlive the
    // reader. The string literals used in the table do.
    return [tool](const Preferences& p) { return p.toolColorHex(QString::fromLatin1(tool)); };
}

std::function<QString(const Preferences&)> toolWidth(const char* tool)
{
    // QString::number drops trailing zeros, so a width of 4.0 is expected as "4" and 7.5 as "7.5".
    return [tool](const Preferences& p) { return QString::number(p.toolStrokeWidth(QString::fromLatin1(tool))); };
}

std::function<QString(const Preferences&)> toolFill(const char* tool)
{
    return [tool](const Preferences& p) { return rawValue(p.toolFillStyle(QString::fromLatin1(tool))); };
}

std::function<QString(const Preferences&)> toolRounded(const char* tool)
{
    // A bool has no raw value to ask for, so it is spelled out to match the yes and no strings of
    // the table.
    return [tool](const Preferences& p) {
        return p.toolRoundedCorners(QString::fromLatin1(tool)) ? QStringLiteral("true") : QStringLiteral("false");
    };
}

// Builds the stored values for the common case of a single key; rows that test one key against
// another write the map out.
QVariantMap one(const char* key, const QVariant& value) { return {{QString::fromLatin1(key), value}}; }

// The getter returns the template with its placeholders untouched, so the expected text holds the
// % fields rather than a date.
const QString kTemplate = QStringLiteral("Screenshot %Y-%m-%d at %H.%M.%S");

} // namespace

TEST(Preferences, GetterFallbacks)
{
    const auto fileNameTemplate = [](const Preferences& p) { return p.fileNameTemplate(); };
    const QString yes = QStringLiteral("true");
    const QString no = QStringLiteral("false");
    // Raw values are matched by exact case: "PT" reads as px just as "inch" does. The text style
    // also accepts "bubbleXL" as bubble, while "Bubble" falls back to background. An empty file
    // name template is a valid choice and is kept. For colours, highlighter and text skip the
    // general colour and use #FFDC2C, while arrow tries its own key, then the general one, then
    // #FF3B30. Both rectangle tools ignore the general width and any stored fill style.
    const GetterCase cases[] = {
        {"measureUnit nothing", reads(&Preferences::measureUnit), {}, "px", "px"},
        {"measureUnit pt", reads(&Preferences::measureUnit), one("measureUnit", "pt"), "pt", "pt"},
        {"measureUnit PT", reads(&Preferences::measureUnit), one("measureUnit", "PT"), "px", "px"},
        {"measureUnit junk", reads(&Preferences::measureUnit), one("measureUnit", "inch"), "px", "px"},
        {"windowBackdropStyle nothing", reads(&Preferences::windowBackdropStyle), {}, "wallpaper", "wallpaper"},
        {"windowBackdropStyle solidColor", reads(&Preferences::windowBackdropStyle),
         one("windowBackdropStyle", "solidColor"), "solidColor", "solidColor"},
        {"windowBackdropStyle SolidColor", reads(&Preferences::windowBackdropStyle),
         one("windowBackdropStyle", "SolidColor"), "wallpaper", "wallpaper"},
        {"windowBackdropStyle number", reads(&Preferences::windowBackdropStyle), one("windowBackdropStyle", 2),
         "wallpaper", "wallpaper"},
        {"captureSound nothing", reads(&Preferences::captureSound), {}, "pop", "pop"},
        {"captureSound none", reads(&Preferences::captureSound), one("captureSound", "none"), "none", "none"},
        {"captureSound apple", reads(&Preferences::captureSound), one("captureSound", "apple"), "apple", "apple"},
        {"captureSound Apple", reads(&Preferences::captureSound), one("captureSound", "Apple"), "pop", "pop"},
        {"fileNameTemplate nothing", fileNameTemplate, {}, kTemplate, kTemplate},
        {"fileNameTemplate empty", fileNameTemplate, one("fileNameTemplate", ""), "", ""},
        {"fileNameTemplate own", fileNameTemplate, one("fileNameTemplate", "Shot %H"), "Shot %H", "Shot %H"},
        {"autoCloseAction nothing", reads(&Preferences::autoCloseAction), {}, "justClose", "justClose"},
        {"autoCloseAction saveAndClose", reads(&Preferences::autoCloseAction),
         one("previewAutoCloseAction", "saveAndClose"), "saveAndClose", "saveAndClose"},
        {"autoCloseAction SaveAndClose", reads(&Preferences::autoCloseAction),
         one("previewAutoCloseAction", "SaveAndClose"), "justClose", "justClose"},
        {"annotationFillStyle nothing", reads(&Preferences::annotationFillStyle), {}, "outline", "outline"},
        {"annotationFillStyle hatched", reads(&Preferences::annotationFillStyle), one("annotationFillStyle", "hatched"),
         "hatched", "hatched"},
        {"annotationFillStyle Filled", reads(&Preferences::annotationFillStyle), one("annotationFillStyle", "Filled"),
         "outline", "outline"},
        {"annotationTextStyle nothing", reads(&Preferences::annotationTextStyle), {}, "background", "background"},
        {"annotationTextStyle plain", reads(&Preferences::annotationTextStyle), one("annotationTextStyle", "plain"),
         "plain", "plain"},
        {"annotationTextStyle stroke", reads(&Preferences::annotationTextStyle), one("annotationTextStyle", "stroke"),
         "stroke", "stroke"},
        {"annotationTextStyle bubbleXL", reads(&Preferences::annotationTextStyle),
         one("annotationTextStyle", "bubbleXL"), "bubble", "bubble"},
        {"annotationTextStyle Bubble", reads(&Preferences::annotationTextStyle), one("annotationTextStyle", "Bubble"),
         "background", "background"},
        {"annotationTextStyle junk", reads(&Preferences::annotationTextStyle), one("annotationTextStyle", "fancy"),
         "background", "background"},

        {"color highlighter nothing", toolColor("highlighter"), {}, "#FFDC2C", "#FFDC2C"},
        {"color highlighter ignores the general colour", toolColor("highlighter"),
         one("annotationColorHex", "#00FF00"), "#FFDC2C", "#FFDC2C"},
        {"color text nothing", toolColor("text"), {}, "#FFDC2C", "#FFDC2C"},
        {"color highlighter own", toolColor("highlighter"), one("annotationColorHex.highlighter", "#ABCDEF"),
         "#ABCDEF", "#ABCDEF"},
        {"color arrow nothing", toolColor("arrow"), {}, "#FF3B30", "#FF3B30"},
        {"color arrow general", toolColor("arrow"), one("annotationColorHex", "#00FF00"), "#00FF00", "#00FF00"},
        {"color arrow own beats general", toolColor("arrow"),
         {{"annotationColorHex", "#00FF00"}, {"annotationColorHex.arrow", "#123456"}}, "#123456", "#123456"},
        {"color own stored unchanged", toolColor("pen"), one("annotationColorHex.pen", "not a colour"), "not a colour",
         "not a colour"},

        {"width rectangle nothing", toolWidth("rectangle"), {}, "2", "2"},
        {"width rectangleFilled nothing", toolWidth("rectangleFilled"), {}, "2", "2"},
        {"width rectangle own beats its default", toolWidth("rectangle"), one("annotationStrokeWidth.rectangle", 7.5),
         "7.5", "7.5"},
        {"width rectangle ignores the general width", toolWidth("rectangle"), one("annotationStrokeWidth", 9.0), "2",
         "2"},
        {"width pen nothing", toolWidth("pen"), {}, "4", "0"},
        {"width pen general", toolWidth("pen"), one("annotationStrokeWidth", 6.5), "6.5", "6.5"},
        {"width pen own integer", toolWidth("pen"), one("annotationStrokeWidth.pen", 3), "3", "3"},
        {"width pen own not a number", toolWidth("pen"), one("annotationStrokeWidth.pen", "thick"), "4", "0"},

        {"fill rectangleFilled nothing", toolFill("rectangleFilled"), {}, "filled", "filled"},
        {"fill rectangleFilled ignores own", toolFill("rectangleFilled"),
         one("annotationFillStyle.rectangleFilled", "outline"), "filled", "filled"},
        {"fill rectangle ignores own", toolFill("rectangle"), one("annotationFillStyle.rectangle", "filled"),
         "outline", "outline"},
        {"fill rectangle ignores general", toolFill("rectangle"), one("annotationFillStyle", "hatched"), "outline",
         "outline"},
        {"fill ellipse nothing", toolFill("ellipse"), {}, "outline", "outline"},
        {"fill ellipse own", toolFill("ellipse"), one("annotationFillStyle.ellipse", "hatched"), "hatched", "hatched"},
        {"fill ellipse own invalid", toolFill("ellipse"),
         {{"annotationFillStyle.ellipse", "Hatched"}, {"annotationFillStyle", "translucent"}}, "translucent",
         "translucent"},
        {"fill ellipse general", toolFill("ellipse"), one("annotationFillStyle", "translucent"), "translucent",
         "translucent"},

        {"rounded nothing", toolRounded("rectangle"), {}, no, no},
        {"rounded general", toolRounded("rectangle"), one("annotationRoundedCorners", true), yes, yes},
        {"rounded own", toolRounded("rectangle"), one("annotationRoundedCorners.rectangle", true), yes, yes},
        {"rounded own false beats general", toolRounded("rectangle"),
         {{"annotationRoundedCorners", true}, {"annotationRoundedCorners.rectangle", false}}, no, no},
        {"rounded own not a Bool", toolRounded("rectangle"),
         {{"annotationRoundedCorners", true}, {"annotationRoundedCorners.rectangle", "yes"}}, yes, yes},
    };
    // Runs the whole table twice. An unset pen width shows the difference: it reads the registered
    // 4 in the first pass and 0 in the second, where no general width exists either.
    for (const bool registered : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (registered ? " (registered)" : " (not registered)"));
            // A fresh store for each row keeps a value stored by one case from deciding the next.
            Platform::DefaultsStore store;
            if (registered)
                Preferences::registerDefaults(store);
            for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
                store.set(it.key(), it.value());
            // EXPECT lets the remaining rows run after a mismatch, and the trace above names the
            // row and the pass that failed.
            EXPECT_EQ(c.read(Preferences(store)), registered ? c.withRegistration : c.withoutRegistration);
        }
    }
}

TEST(Preferences, SettersStoreRawValues)
{
    Platform::DefaultsStore store;
    Preferences preferences(store);

    // Enums go to the store as their raw strings, not as numbers, so the stored text has to be one
    // the getter recognises when it reads it back.
    preferences.setAnnotationTextStyle(AnnotationTextStyle::bubble);
    EXPECT_EQ(store.storedObject(QStringLiteral("annotationTextStyle")), QVariant(QStringLiteral("bubble")));
    EXPECT_EQ(preferences.annotationTextStyle(), AnnotationTextStyle::bubble);

    // The value comes first and the tool second. Both are strings, so swapping them would compile
    // and write under a key named after the colour. The short form "#abc" is stored as given, not
    // expanded.
    preferences.setToolColorHex(QStringLiteral("#abc"), QStringLiteral("arrow"));
    EXPECT_EQ(store.storedObject(QStringLiteral("annotationColorHex.arrow")), QVariant(QStringLiteral("#abc")));

    // Ellipse has no fixed style, so its own stored value is what the getter returns, unlike the
    // rectangle tools below.
    preferences.setToolFillStyle(AnnotationFillStyle::hatched, QStringLiteral("ellipse"));
    EXPECT_EQ(store.storedObject(QStringLiteral("annotationFillStyle.ellipse")), QVariant(QStringLiteral("hatched")));
    EXPECT_EQ(preferences.toolFillStyle(QStringLiteral("ellipse")), AnnotationFillStyle::hatched);

    // Stored, but a fixed style wins for the rectangle tools.
    preferences.setToolFillStyle(AnnotationFillStyle::outline, QStringLiteral("rectangleFilled"));
    // The setter does not refuse the value; the fixed style is applied when reading. Checking only
    // the getter would not reveal whether anything was written.
    EXPECT_TRUE(store.isStored(QStringLiteral("annotationFillStyle.rectangleFilled")));
    EXPECT_EQ(preferences.toolFillStyle(QStringLiteral("rectangleFilled")), AnnotationFillStyle::filled);
}

TEST(Preferences, SharedUsesTheInstalledStore)
{
    auto& store = Platform::services().get<Platform::DefaultsStore>();
    store.set(QStringLiteral("captureSound"), QStringLiteral("apple"));
    // Compares addresses: shared() must work on the installed store itself, so that a value set
    // through either one is seen by the other.
    EXPECT_EQ(&Preferences::shared().defaults(), &store);
    EXPECT_EQ(Preferences::shared().captureSound(), CaptureSound::apple);
}

namespace {

// Gives a test an absent default folder, an existing folder to choose and a store of its own.
// GoogleTest builds a new fixture object per test, so neither the store nor the temporary folder
// carries over.
class SaveFolder : public testing::Test {
protected:
    void SetUp() override
    {
        m_default = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Morvex");
        // The default folder must be absent at the start, because the tests take its existence
        // afterwards as proof that the code under test created it.
        QDir(m_default).removeRecursively();
        // Without a real temporary folder the bookmark tests would fail for reasons unrelated to
        // Preferences, so the test stops here.
        ASSERT_TRUE(m_chosen.isValid());
    }
    void TearDown() override { QDir(m_default).removeRecursively(); }

    QString m_default;
    // The folder the user is taken to have picked; QTemporaryDir deletes it together with the
    // fixture.
    QTemporaryDir m_chosen;
    Platform::DefaultsStore m_store;
};

} // namespace

TEST_F(SaveFolder, DefaultIsMorvexInDocumentsAndIsNotCreatedByAsking)
{
    // Asking for the path has no effect on disk. That lets callers show or compare it without
    // leaving an empty folder behind.
    EXPECT_EQ(Preferences::defaultSaveDirectory(), m_default);
    EXPECT_FALSE(QFileInfo::exists(m_default));

    // Returns the same path as the plain getter but creates the folder, and can be called
    // repeatedly: the second call finds it and still succeeds.
    EXPECT_EQ(Preferences::ensureDefaultSaveDirectoryExists(), m_default);
    EXPECT_TRUE(QFileInfo(m_default).isDir());
    EXPECT_EQ(Preferences::ensureDefaultSaveDirectoryExists(), m_default) << "an existing folder is no error";
}

TEST_F(SaveFolder, NoBookmarkGivesTheDefaultFolderCreated)
{
    // Resolving is not a pure read: when it falls back to the default it also creates that folder,
    // so the caller can save into it straight away.
    EXPECT_EQ(Preferences(m_store).resolvedSaveDirectory(), m_default);
    EXPECT_TRUE(QFileInfo(m_default).isDir());
}

TEST_F(SaveFolder, ChosenFolderResolves)
{
    // The setting holds the bytes produced by saveFolderBookmark(), not the path as a string; the
    // last case of UnusableBookmarksGiveTheDefault shows the string being turned down.
    m_store.set(QStringLiteral("saveLocationBookmark"), Preferences::saveFolderBookmark(m_chosen.path()));
    EXPECT_EQ(Preferences(m_store).resolvedSaveDirectory(), m_chosen.path());
    EXPECT_FALSE(QFileInfo::exists(m_default)) << "the default folder is only made when it is used";
}

TEST_F(SaveFolder, BookmarkThatNoLongerResolvesGivesTheDefaultAndStaysStored)
{
    const QString gone = m_chosen.filePath(QStringLiteral("gone"));
    // The folder exists while its bookmark is made and is removed only after the bookmark is
    // stored, which models a chosen folder that disappears later.
    ASSERT_TRUE(QDir().mkpath(gone));
    const QByteArray bookmark = Preferences::saveFolderBookmark(gone);
    m_store.set(QStringLiteral("saveLocationBookmark"), bookmark);
    ASSERT_TRUE(QDir(gone).removeRecursively());

    EXPECT_EQ(Preferences(m_store).resolvedSaveDirectory(), m_default);
    EXPECT_TRUE(QFileInfo(m_default).isDir());
    // Falling back must not overwrite the setting, or one failed lookup would lose the user's
    // choice for good.
    EXPECT_EQ(m_store.data(QStringLiteral("saveLocationBookmark")), bookmark);
}

TEST_F(SaveFolder, UnusableBookmarksGiveTheDefault)
{
    // In order: no bytes, a path that is not absolute, bytes that are no valid text, and a usable
    // path with the wrong type. The explicit length of 10 keeps the bytes after the embedded zero,
    // where a plain C string would end.
    const QVariant cases[] = {
        QByteArray(),
        QByteArray("relative/folder"),
        QByteArray("\xff\xfe\x00garbage", 10),
        QString(m_chosen.path()), // a string is not a bookmark
    };
    for (const QVariant& bookmark : cases) {
        m_store.set(QStringLiteral("saveLocationBookmark"), bookmark);
        // The first case already creates the default folder, so the loop checks only the returned
        // path. The folder's creation is covered by the tests above.
        EXPECT_EQ(Preferences(m_store).resolvedSaveDirectory(), m_default) << qPrintable(bookmark.toString());
    }
}
