// The capture chords end to end: the built morvex program on the X server, keys and clicks
// through xdotool, the result read back from the clipboard with xclip.

#include "ColourTiles.h"
#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "TestWindow.h"
#include "TextScreen.h"

#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// qRgb sets alpha to 0xFF, while a pixel read from a shot may carry another alpha, so the tests
// mask both sides with 0xffffff before comparing.
const QRgb kGreen = qRgb(0x20, 0xC0, 0x40);
const QRgb kRed = qRgb(0xFF, 0, 0);

using X11Tools::clipboardImage;
using X11Tools::clipboardTargets;
using X11Tools::dragArea;
using X11Tools::pointAt;
using X11Tools::runTool;
using X11Tools::xdotool;

// Every pixel of `shot` is the tile colour of its place on the root, `origin` being its top left.
::testing::AssertionResult showsTilesFrom(const QImage& shot, QPoint origin)
{
    // An image with no pixels passes without a single comparison, so callers check the size of the
    // shot first.
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Tiles are looked up in root coordinates: with origin (230, 170), shot pixel (5, 3)
            // must have the colour of root point (235, 173).
            const QRgb want = ColourTiles::colourAt(origin + QPoint(x, y));
            if ((shot.pixel(x, y) & 0xffffff) != (want & 0xffffff))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is "
                                                     << QString::number(shot.pixel(x, y), 16).toStdString() << ", not "
                                                     << QString::number(want, 16).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

QString clipboardText()
{
    // Asks for the UTF8_STRING target by name, so an image on the clipboard does not count as
    // text. Callers poll this until it is not empty.
    return QString::fromUtf8(runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "UTF8_STRING", "-o"}));
}

bool near(QRgb a, QRgb b, int tolerance)
{
    // The tolerance is inclusive and applies to each channel by itself; alpha is ignored. With
    // tolerance 8, a red of 0x16 accepts 0x0E to 0x1E.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Black words on white, big enough to be read back.
class TextWindow : public QWidget {
public:
    explicit TextWindow(QString text) : m_text(std::move(text))
    {
        // Without a window manager in between, the window is neither moved nor framed, so the
        // fixed drag points of the text test stay inside it.
        setWindowFlag(Qt::X11BypassWindowManagerHint);
        // Covers x 100 to 739 and y 420 to 579; the drag from (110, 430) to (730, 570) keeps about
        // 10 pixels inside each edge.
        setGeometry(100, 420, 640, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        // A size in pixels, not points, keeps the letters equally tall whatever resolution the
        // display reports.
        font.setPixelSize(56);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

class CaptureRunsX11Test : public testing::Test {
protected:
    // A skip or a failed assertion here returns early and the test body does not run, but TearDown
    // still does, possibly with conn still null.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here (platform " << qPrintable(QGuiApplication::platformName())
                         << "); scripts/test provides one";
        for (const char* tool : {"xdotool", "xclip"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt lists it)";
        }
        // xcb_connect does not return null on failure; the error check tells, and even a failed
        // connection has to be given to xcb_disconnect, which TearDown does.
        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        // A missing program is a failure, not a skip like the missing tools above: without it
        // there is nothing to test.
        ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable());
    }

    void TearDown() override
    {
        // The order matters: the program stops while the windows it may be looking at still exist,
        // and the windows go before the connection they were made on is closed.
        stopMorvex();
        windows.clear();
        if (conn)
            xcb_disconnect(conn);
    }

    // The returned reference stays valid when more windows are added, because the vector holds
    // pointers and only those move when it grows.
    TestWindow& window(const QRect& where, QRgb colour, bool overrideRedirect)
    {
        windows.push_back(std::make_unique<TestWindow>(conn, where, colour, overrideRedirect));
        windows.back()->map();
        // Filled after mapping, since X drops drawing into an unmapped window. The rectangle is
        // relative to the window, hence its origin at (0, 0).
        windows.back()->fill(QRect(QPoint(0, 0), where.size()), colour);
        windows.back()->sync();
        return *windows.back();
    }

    void tiles()
    {
        for (int i = 0; i < 4; ++i)
            window(ColourTiles::tile(i), ColourTiles::kColours[i], true);
    }

    void startMorvex(QJsonObject defaults = {}) { morvex.start(std::move(defaults)); }
    void stopMorvex() { morvex.stop(); }

    xcb_connection_t* conn = nullptr;
    std::vector<std::unique_ptr<TestWindow>> windows;
    MorvexProgram morvex;
};

} // namespace

TEST_F(CaptureRunsX11Test, FullScreenChordPutsTheWholeDisplayOnTheClipboard)
{
    const QRect where(300, 200, 80, 60);
    window(where, kGreen, true);
    startMorvex();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;

    xdotool({"key", "ctrl+shift+3"});
    QImage shot;
    // The lambda keeps its last read in `shot`, so the checks below use the very image that ended
    // the wait.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(shot = clipboardImage()).isNull(); }, 20000))
        << "nothing on the clipboard: " << morvex.output().toStdString();
    EXPECT_EQ(shot.size(), QSize(screen->width_in_pixels, screen->height_in_pixels));
    // The shot starts at the root's origin, so a root coordinate is also an image coordinate: the
    // centre of the window is read at (339, 229).
    EXPECT_EQ(shot.pixel(where.center()) & 0xffffff, kGreen & 0xffffff);
    // The PNG pasted is the same picture, and an opaque one: RGB (colour type 2, the byte after
    // the bit depth in IHDR), although the pointer was drawn into it.
    const QByteArray png = runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    // Guards the read of byte 25: 8 bytes of signature, 4 of length, 4 of chunk type, 4 of width,
    // 4 of height and 1 of bit depth come before it.
    ASSERT_GT(png.size(), 26);
    EXPECT_EQ(int(uchar(png[25])), 2);
    EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), shot.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CaptureRunsX11Test, WindowChordAndAClickGiveThatWindowWholeOnItsBackdrop)
{
    DesktopProgram compositor(QStringLiteral("xcompmgr"));
    if (!compositor.started())
        GTEST_SKIP() << "xcompmgr is not installed (scripts/packages.txt lists it)";
    // Owning this selection is how a compositing manager announces itself for screen 0; it has to
    // be in place before the program starts.
    ASSERT_TRUE(compositor.owns("_NET_WM_CM_S0")) << "xcompmgr did not take the screen over";

    const QRect where(200, 150, 300, 120);
    window(where, kGreen, false);
    // Spans x 180 to 239 and y 130 to 179, so it hides the first 40 by 30 pixels of the target.
    window(QRect(180, 130, 60, 50), kRed, true); // covers the target's top-left corner
    startMorvex();

    xdotool({"key", "ctrl+shift+5"});
    // Inside the target (x 200 to 499, y 150 to 269) and clear of the red window, so the click can
    // only mean the green one.
    pointAt(morvex.pid(), 400, 220);
    xdotool({"click", "1"});
    QImage shot;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(shot = clipboardImage()).isNull(); }, 20000))
        << "nothing on the clipboard: " << morvex.output().toStdString();

    // 48 pixels of backdrop on every side, the window whole in the middle, covered part included.
    ASSERT_EQ(shot.size(), QSize(300 + 96, 120 + 96));
    EXPECT_EQ(shot.pixel(48 + 150, 48 + 60) & 0xffffff, kGreen & 0xffffff);
    // Root point (205, 155), which is red on the screen. Green here shows that the window's own
    // content was taken, not the screen above it.
    EXPECT_EQ(shot.pixel(48 + 5, 48 + 5) & 0xffffff, kGreen & 0xffffff);
    // No wallpaper is published on this server: the fallback gradient starts at the top left.
    EXPECT_TRUE(near(shot.pixel(1, 1), qRgb(0x16, 0x29, 0x7C), 8)) << std::hex << shot.pixel(1, 1);
}

TEST_F(CaptureRunsX11Test, TextChordOverRenderedTextPutsThatTextOnTheClipboard)
{
    TextWindow text(QStringLiteral("Capture 2026"));
    text.show();
    // windowHandle() is null until the native window exists, hence the first half of the
    // condition. The words must be on the screen before the chord is pressed.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return text.windowHandle() && text.windowHandle()->isExposed(); }));
    startMorvex();

    xdotool({"key", "ctrl+shift+2"});
    pointAt(morvex.pid(), 110, 430);
    xdotool({"mousedown", "1"});
    // The pauses and the stop halfway keep press, motion and release apart, so the program sees a
    // drag and not one jump.
    QThread::msleep(200);
    xdotool({"mousemove", "400", "500"});
    QThread::msleep(200);
    xdotool({"mousemove", "730", "570"});
    QThread::msleep(300);
    xdotool({"mouseup", "1"});

    QString copied;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(copied = clipboardText()).isEmpty(); }, 120000))
        << "no text on the clipboard: " << morvex.output().toStdString();
    // Trimmed, so a line break at the end of the recognised text does not matter.
    EXPECT_EQ(copied.trimmed(), QStringLiteral("Capture 2026"));
}

// The whole screen taken as text, a light window of text on the dark desktop: its lines, not
// "No text found".
TEST_F(CaptureRunsX11Test, TheWholeScreenWithAWindowOfTextTakenAsTextGivesItsLines)
{
    TextScreen text;
    text.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return text.windowHandle() && text.windowHandle()->isExposed(); }));
    startMorvex();

    xdotool({"key", "ctrl+shift+2"});
    pointAt(morvex.pid(), 1, 1);
    X11Tools::dragFrom(QPoint(1, 1), QPoint(1279, 799));

    QString copied;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(copied = clipboardText()).isEmpty(); }, 180000))
        << "no text on the clipboard: " << morvex.output().toStdString();
    int found = 0;
    // Only the part up to the first colon is looked for: a line "Name: value" counts as found when
    // "Name:" was copied, even if the value was misread.
    for (const QString& line : text.lines())
        found += copied.contains(line.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')) ? 1 : 0;
    // Up to two lines may be missed; the full copied text is printed when more are.
    EXPECT_GE(found, text.lines().size() - 2) << copied.toStdString();
}

TEST_F(CaptureRunsX11Test, AreaChordAndADragPutExactlyThosePixelsOnTheClipboard)
{
    tiles();
    startMorvex();

    // Across all four tiles, so that a shifted or scaled shot shows.
    dragArea(morvex.pid(), QPoint(230, 170), QPoint(330, 250));
    QImage shot;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(shot = clipboardImage()).isNull(); }, 20000))
        << "nothing on the clipboard (targets " << clipboardTargets().toStdString() << "): " << morvex.output().toStdString();
    // The end point of the drag is not included: 330 - 230 = 100 wide and 250 - 170 = 80 high.
    ASSERT_EQ(shot.size(), QSize(100, 80));
    EXPECT_TRUE(showsTilesFrom(shot, QPoint(230, 170)));
}

TEST_F(CaptureRunsX11Test, AreaWithSaveToFolderAlsoWritesThosePixelsAsPNG)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    tiles();
    startMorvex(QJsonObject{
        {PreferenceKeys::afterCaptureActions, 5},
        {PreferenceKeys::saveLocationBookmark,
         QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(Preferences::saveFolderBookmark(folder.path()).toBase64())}}},
    });

    dragArea(morvex.pid(), QPoint(250, 190), QPoint(310, 230));
    QStringList saved;
    QImage file;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // Exactly one file, named .png and decodable. A second file or one not yet readable
            // keeps the wait going until it times out.
            saved = QDir(folder.path()).entryList(QDir::Files);
            return saved.size() == 1 && saved.front().endsWith(QLatin1String(".png"))
                && !(file = QImage(folder.filePath(saved.front()), "PNG")).isNull();
        },
        20000))
        << "saved: " << saved.join(QLatin1Char(' ')).toStdString() << "; " << morvex.output().toStdString();
    ASSERT_EQ(file.size(), QSize(60, 40));
    EXPECT_TRUE(showsTilesFrom(file, QPoint(250, 190)));
    QImage copied;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(copied = clipboardImage()).isNull(); }, 10000));
    // Both are brought to one pixel format first, since images in different formats do not compare
    // equal.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), file.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CaptureRunsX11Test, EscapeDuringTheAreaLeavesTheClipboardAloneAndTheNextAreaStillWorks)
{
    tiles();
    startMorvex();
    // The clipboard may still hold something from before this test, so its state is recorded and
    // compared, not assumed to be empty.
    const QByteArray targetsBefore = clipboardTargets();
    const QImage before = clipboardImage();

    xdotool({"mousemove", "700", "600"});
    xdotool({"key", "ctrl+shift+4"});
    pointAt(morvex.pid(), 230, 170);
    xdotool({"mousedown", "1"});
    QThread::msleep(200);
    xdotool({"mousemove", "300", "240"});
    QThread::msleep(300);
    // Sent while the button is still down; the release that follows must not finish the cancelled
    // area.
    xdotool({"key", "Escape"});
    QThread::msleep(300);
    xdotool({"mouseup", "1"});
    // The condition is never true, so this waits the full three seconds, giving an unwanted copy
    // time to appear before the checks.
    TestSupport::waitUntil([] { return false; }, 3000);
    EXPECT_EQ(clipboardTargets(), targetsBefore);
    // Two null images compare equal, so this also holds when there was no image to begin with.
    EXPECT_EQ(clipboardImage(), before);

    dragArea(morvex.pid(), QPoint(290, 200), QPoint(330, 220));
    QImage shot;
    // Not being null is not enough here: an image left from before would end the wait at once, so
    // the shot must also differ from it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return (shot = clipboardImage()) != before && !shot.isNull(); }, 20000))
        << "the session after Escape copied nothing: " << morvex.output().toStdString();
    ASSERT_EQ(shot.size(), QSize(40, 20));
    EXPECT_TRUE(showsTilesFrom(shot, QPoint(290, 200)));
}
