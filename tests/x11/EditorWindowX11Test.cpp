// The editor window end to end: the built morvex program under a window manager, driven with
// xdotool as a user drives it, the result read back from the screen and the clipboard. On an
// X server of the test's own, since the window manager leaves its marks on the server it ran on.

#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "TestWindow.h"

#include "Settings/PreferenceKeys.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using X11Tools::clipboardImage;
using X11Tools::clipboardTargets;
using X11Tools::runTool;
using X11Tools::xdotool;

const QRgb kTeal = qRgb(0x20, 0x90, 0xE0);
const QRgb kGreen = qRgb(0x20, 0xC0, 0x40);

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The arrows' red, however it was blended into the picture.
bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 130 && qBlue(c) < 130; }

// The whole screen as it shows now.
QImage screen()
{
    return QImage::fromData(runTool(QStringLiteral("import"), {"-window", "root", "png:-"}, 10000), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels of one colour within `within` (all of the shot when empty).
QRect boxOf(const QImage& shot, QRgb colour, QRect within = {})
{
    if (within.isEmpty())
        within = shot.rect();
    within &= shot.rect();
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (near(line[x], colour, 2))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int reddishPixels(const QImage& image, QRect within)
{
    within &= image.rect();
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x)
            n += reddish(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

QRect windowGeometry(const QString& id)
{
    const QString shell = QString::fromLatin1(runTool(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", id}));
    auto value = [&](const char* key) {
        const QRegularExpression re(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(key)));
        return re.match(shell).captured(1).toInt();
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

// A press, a drag in steps and a release, as a hand does it.
void drag(QPoint from, QPoint to)
{
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
    QThread::msleep(200);
    xdotool({"mousedown", "1"});
    for (int i = 1; i <= 4; ++i) {
        QThread::msleep(80);
        const QPoint p = from + (to - from) * i / 4;
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    }
    QThread::msleep(200);
    xdotool({"mouseup", "1"});
    QThread::msleep(300);
}

// The centre of the selectable-text button in an editor window's action bar, found from the
// drawn controls: the leading group ends in the live-text, crop and rotate buttons, 40 points
// between centres, and a wide empty stretch follows it.
QPoint selectableTextButton(const QImage& shot, const QRect& window)
{
    const int middle = window.bottom() - 28;
    const QRgb bar = shot.pixel(window.left() + 8, middle);
    const auto inked = [&](int x) {
        for (int y = middle - 10; y <= middle + 10; ++y) {
            if (!near(shot.pixel(x, y), bar, 40))
                return true;
        }
        return false;
    };
    int runStart = -1;
    int lastStart = -1;
    int lastEnd = -1;
    for (int x = window.left() + 4; x < window.right() - 4; ++x) {
        if (inked(x)) {
            if (runStart < 0)
                runStart = x;
            continue;
        }
        if (runStart >= 0) {
            lastStart = runStart;
            lastEnd = x - 1;
            runStart = -1;
        }
        if (lastEnd >= 0 && x - lastEnd > 120) // the stretch after the rotate button
            return {(lastStart + lastEnd) / 2 - 80, middle};
    }
    return {};
}

// A picture of "Ocean lighthouse Harbor" in DejaVu Sans, dark on a pale yellow the test finds
// again on the screen, opened in an editor whose selectable text is shown and recognised.
struct ShownWords {
    QString words = QStringLiteral("Ocean lighthouse Harbor");
    QFont font;
    QPointF origin;    // the baseline's start in the picture
    QSize size;        // of the picture
    QRect shown;       // where the picture shows on the screen
    double middleY = 0; // through the middle of the letters, in the picture

    QFontMetricsF metrics() const { return QFontMetricsF(font); }
    // The screen point of a picture x on the middle line.
    QPoint onScreen(double x) const
    {
        const double scale = double(shown.width()) / size.width();
        return {shown.left() + int(std::lround(x * scale)), shown.top() + int(std::lround(middleY * scale))};
    }
    // The middle of the words before `before` ends and the next character.
    double after(const QString& before) const { return origin.x() + metrics().horizontalAdvance(before); }
};

class EditorWindowX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt lists it)";
        }
        ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable());
        // Xvfb picks a free display and writes its number on the descriptor given.
        server = std::make_unique<DesktopProgram>(
            QStringLiteral("Xvfb"), QStringList{"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
        const QByteArray number = server->firstLine();
        ASSERT_FALSE(number.isEmpty()) << "the private X server did not come up";
        // Everything the test starts (the window manager, morvex, the tools) goes there.
        if (qEnvironmentVariableIsSet("DISPLAY"))
            savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":" + number);
        windowManager = std::make_unique<DesktopProgram>(QStringLiteral("openbox"), QStringList{"--sm-disable"});
        ASSERT_TRUE(windowManager->started());
        ASSERT_TRUE(windowManager->owns("WM_S0")) << "openbox did not take the screen over";
        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
    }

    void TearDown() override
    {
        morvex.stop();
        windows.clear();
        if (conn)
            xcb_disconnect(conn);
        windowManager.reset();
        server.reset();
        if (savedDisplay)
            qputenv("DISPLAY", *savedDisplay);
        else
            qunsetenv("DISPLAY");
    }

    // The visible editor window whose name matches, once there is one.
    QString editorWindow(const QString& name)
    {
        QString found;
        TestSupport::waitUntil(
            [&] {
                const QStringList ids = X11Tools::visibleWindows(morvex.pid(), name);
                found = ids.value(0);
                return !found.isEmpty();
            },
            20000);
        return found;
    }

    // Whether the window is gone or unmapped, asked of the X server itself: a search by name
    // can come back empty for a moment while other windows come and go.
    bool windowClosed(const QString& id)
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, id.toUInt()), nullptr);
        const bool closed = !reply || reply->map_state != XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return closed;
    }

    // Escape, again and again, until the editor window has closed; how many it took.
    int escapeUntilClosed(const QString& id)
    {
        for (int presses = 1; presses <= 6; ++presses) {
            xdotool({"key", "Escape"});
            if (TestSupport::waitUntil([&] { return windowClosed(id); }, 1500))
                return presses;
        }
        return 0;
    }

    // Opens the picture of ShownWords in an editor, shows its selectable text and waits until it
    // is recognised; `shown` stays empty (the test skipped or failed) when it cannot.
    void showSelectableWords(std::optional<ShownWords>& shown);

    std::unique_ptr<DesktopProgram> server;
    std::unique_ptr<DesktopProgram> windowManager;
    std::optional<QByteArray> savedDisplay;
    xcb_connection_t* conn = nullptr;
    std::vector<std::unique_ptr<TestWindow>> windows;
    MorvexProgram morvex;
    QTemporaryDir pictures;
};

void EditorWindowX11Test::showSelectableWords(std::optional<ShownWords>& shown)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    ShownWords text;
    const QRgb paper = qRgb(0xFF, 0xF4, 0xC8);
    text.font = QFont(families.front());
    text.font.setPixelSize(44);
    const QFontMetricsF metrics = text.metrics();
    QImage image(int(metrics.horizontalAdvance(text.words)) + 200, 180, QImage::Format_RGB32);
    image.fill(paper);
    text.size = image.size();
    text.origin = QPointF(80, 90 + metrics.ascent() / 2);
    text.middleY = text.origin.y() - metrics.ascent() * 0.35;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(text.font);
        painter.setPen(QColor(0x1d, 0x1d, 0x1f));
        painter.drawText(text.origin, text.words);
    }
    const QString picture = pictures.filePath(QStringLiteral("words.png"));
    ASSERT_TRUE(image.save(picture));

    // The hint card was seen before, so nothing covers the text.
    morvex.start({{PreferenceKeys::liveTextHintSeen, true}}, {picture},
                 [](const QString& name) { return name == QLatin1String("words.png"); });
    const QString editor = editorWindow(QStringLiteral("^words\\.png$"));
    ASSERT_FALSE(editor.isEmpty()) << "no editor window: " << morvex.output().toStdString();
    // Placed and drawn: the picture shows.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return (text.shown = boxOf(screen(), paper)).width() >= image.width() / 2; }, 30000));
    const QRect window = windowGeometry(editor);
    ASSERT_TRUE(window.contains(text.shown));

    // The selectable-text button: in the action bar's leading group the third of its 28-point
    // icon buttons from the end (then crop and rotate), 12 points apart; a wide gap follows.
    const QPoint button = selectableTextButton(screen(), window);
    ASSERT_FALSE(button.isNull()) << "no action bar found";
    xdotool({"mousemove", QString::number(button.x()), QString::number(button.y())});
    QThread::msleep(200);
    xdotool({"click", "1"});
    // Recognition ends by putting the whole text on the clipboard. The first one loads the
    // recogniser and its model, which under the sanitizers on a busy machine takes a while.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return X11Tools::clipboardData(QStringLiteral("UTF8_STRING")).contains("lighthouse"); }, 120000))
        << "no text was recognised: " << morvex.output().toStdString();
    QThread::msleep(500);
    shown = text;
}

TEST_F(EditorWindowX11Test, AnOpenedPictureShowsInAnEditorWhereADragDrawsAnArrowThatEscapeCopies)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("picture.png"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(kTeal);
    ASSERT_TRUE(image.save(picture));

    morvex.start({}, {picture}, [](const QString& name) { return name == QLatin1String("picture.png"); });
    const QString editor = editorWindow(QStringLiteral("^picture\\.png$"));
    ASSERT_FALSE(editor.isEmpty()) << "no editor window: " << morvex.output().toStdString();
    // Placed and drawn: the picture shows.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return boxOf(screen(), kTeal).width() >= 400; }, 30000));

    // The window manager moves the window by its top bar, from where the press became a drag
    // (a few points on). The grip is an empty part of the bar: past the palette (which ends
    // near 760 points) and before the title-bar actions (about 190 points from the right).
    const QRect placed = windowGeometry(editor);
    const QPoint grip = placed.topLeft() + QPoint(placed.width() - 218, 26);
    xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y())});
    xdotool({"mousedown", "1"});
    QThread::msleep(150);
    xdotool({"mousemove", QString::number(grip.x() + 3), QString::number(grip.y() + 2)});
    QThread::msleep(300);
    xdotool({"mousemove", QString::number(grip.x() + 63), QString::number(grip.y() + 42)});
    QThread::msleep(300);
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            const QPoint moved = windowGeometry(editor).topLeft() - placed.topLeft();
            return std::abs(moved.x() - 60) <= 3 && std::abs(moved.y() - 40) <= 3;
        },
        3000))
        << "placed at " << placed.x() << "," << placed.y() << ", now at " << windowGeometry(editor).x() << ","
        << windowGeometry(editor).y();

    // The picture shows whole, grown to the editor's size at its own proportions.
    QRect shown;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return (shown = boxOf(screen(), kTeal)).width() >= 400; }, 5000));
    EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0 / 3.0, 0.02);
    EXPECT_TRUE(windowGeometry(editor).contains(shown));

    const QPoint from = shown.topLeft() + QPoint(shown.width() / 5, shown.height() * 3 / 10);
    const QPoint to = shown.topLeft() + QPoint(shown.width() * 7 / 10, shown.height() * 3 / 4);
    drag(from, to);
    const QPoint middle = (from + to) / 2;
    EXPECT_GT(reddishPixels(screen(), QRect(middle - QPoint(4, 4), QSize(9, 9))), 0) << "the arrow shows";

    const QImage before = clipboardImage();
    EXPECT_GT(escapeUntilClosed(editor), 0) << "the editor did not close";
    QImage copied;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(copied = clipboardImage()).isNull() && copied != before; }, 10000))
        << "clipboard targets: " << clipboardTargets().toStdString() << "; " << morvex.output().toStdString();
    ASSERT_EQ(copied.size(), QSize(400, 300)) << "the picture's own size";
    const QPointF scale(400.0 / shown.width(), 300.0 / shown.height());
    const QPoint inPicture((middle.x() - shown.left()) * scale.x(), (middle.y() - shown.top()) * scale.y());
    EXPECT_GT(reddishPixels(copied, QRect(inPicture - QPoint(3, 3), QSize(7, 7))), 0) << "the arrow is in the copy";
    EXPECT_TRUE(near(copied.pixel(390, 10), kTeal)) << "and the picture around it";
    EXPECT_TRUE(near(copied.pixel(10, 290), kTeal));
}

TEST_F(EditorWindowX11Test, ClickingACardOpensItsEditorAndTheCardComesBackWithTheEdit)
{
    windows.push_back(std::make_unique<TestWindow>(conn, QRect(200, 150, 300, 200), kGreen, true));
    windows.back()->map();
    windows.back()->fill(QRect(0, 0, 300, 200), kGreen);
    windows.back()->sync();
    morvex.start({{PreferenceKeys::previewDurationSeconds, 60}});

    // An area of the green window.
    xdotool({"mousemove", "700", "600"});
    xdotool({"key", "ctrl+shift+4"});
    X11Tools::pointAt(morvex.pid(), 230, 170);
    drag(QPoint(230, 170), QPoint(430, 320));

    // Its card, in the bottom-right corner; then the window captured goes.
    const QRect corner(700, 450, 580, 350);
    QRect card;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return (card = boxOf(screen(), kGreen, corner)).width() > 100; }, 30000))
        << "no card: " << morvex.output().toStdString();
    windows.clear();
    // Its entrance has settled once two looks in a row find it in the same place.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const QRect before = card;
            card = boxOf(screen(), kGreen, corner);
            return card == before && card.width() > 100;
        },
        30000));
    EXPECT_EQ(reddishPixels(screen(), card), 0);

    // Beside the pills: the middle of a card under the pointer is its Copy and Save.
    xdotool({"mousemove", QString::number(card.left() + card.width() / 5), QString::number(card.center().y())});
    QThread::msleep(300);
    xdotool({"click", "1"});
    const QString editor = editorWindow(QStringLiteral("^Screenshot "));
    ASSERT_FALSE(editor.isEmpty()) << "the card opened no editor: " << morvex.output().toStdString();

    QRect inEditor;
    TestSupport::waitUntil([&] { return (inEditor = boxOf(screen(), kGreen, windowGeometry(editor))).width() > 200; }, 30000);
    if (qEnvironmentVariableIsSet("MORVEX_SHOT_DIR"))
        screen().save(QDir(qEnvironmentVariable("MORVEX_SHOT_DIR")).filePath(QStringLiteral("card-editor.png")));
    ASSERT_GT(inEditor.width(), 200) << "the capture shows in the editor, grown: " << inEditor.width() << " in "
                                     << windowGeometry(editor).width();
    drag(inEditor.topLeft() + QPoint(inEditor.width() / 6, inEditor.height() / 4),
         inEditor.topLeft() + QPoint(inEditor.width() * 5 / 6, inEditor.height() * 3 / 4));
    // Copy, closing: the edit goes back to the card.
    xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return windowClosed(editor); }, 5000)) << "the editor stayed open";

    EXPECT_TRUE(TestSupport::waitUntil([&] { return reddishPixels(screen(), card.adjusted(-2, -2, 2, 2)) > 3; }, 5000))
        << "the card does not show the arrow";
    const QImage copied = clipboardImage();
    EXPECT_EQ(copied.size(), QSize(200, 150));
    EXPECT_GT(reddishPixels(copied, copied.rect()), 20);
}

TEST_F(EditorWindowX11Test, SelectableTextDraggedAcrossOneWordIsThePrimarySelectionAndCopiesThatWord)
{
    std::optional<ShownWords> text;
    showSelectableWords(text);
    if (!text)
        return;
    // From the middle of the last word's wide first letter to well past the end of the line,
    // which the caret follows to the line's last character.
    const double first = text->after(QStringLiteral("Ocean lighthouse ")) + text->metrics().horizontalAdvance(QStringLiteral("H")) / 2;
    const double last = text->after(text->words) + 60;
    drag(text->onScreen(first), text->onScreen(last));
    // What was dragged over is at once what a middle click pastes.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return X11Tools::primarySelection() == QByteArray("Harbor"); }, 5000))
        << "the primary selection holds: " << X11Tools::primarySelection().toStdString();
    xdotool({"key", "ctrl+c"});
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return X11Tools::clipboardData(QStringLiteral("UTF8_STRING")) == QByteArray("Harbor"); }, 5000))
        << "the clipboard holds: " << X11Tools::clipboardData(QStringLiteral("UTF8_STRING")).toStdString();
    EXPECT_FALSE(X11Tools::visibleWindows(morvex.pid(), QStringLiteral("^words\\.png$")).isEmpty())
        << "Ctrl+C over the text keeps the editor open";
}

TEST_F(EditorWindowX11Test, ADoubleClickOnSelectableTextTakesAWordAndATripleClickTheRowAsThePrimarySelectionToo)
{
    std::optional<ShownWords> text;
    showSelectableWords(text);
    if (!text)
        return;
    const QPoint word = text->onScreen(text->after(QStringLiteral("Ocean light")));
    const struct {
        const char* repeat;
        QByteArray copied;
    } cases[] = {{"2", "lighthouse"}, {"3", "Ocean lighthouse Harbor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        // A click well away first: the clicks over the word cannot run on from the last case's.
        xdotool({"mousemove", QString::number(word.x()), QString::number(word.y() + 60)});
        xdotool({"click", "1"});
        xdotool({"mousemove", QString::number(word.x()), QString::number(word.y())});
        xdotool({"click", "--repeat", c.repeat, "--delay", "80", "1"});
        EXPECT_TRUE(TestSupport::waitUntil([&] { return X11Tools::primarySelection() == c.copied; }, 5000))
            << "the primary selection holds: " << X11Tools::primarySelection().toStdString();
        xdotool({"key", "ctrl+c"});
        EXPECT_TRUE(TestSupport::waitUntil([&] { return X11Tools::clipboardData(QStringLiteral("UTF8_STRING")) == c.copied; }, 5000))
            << "the clipboard holds: " << X11Tools::clipboardData(QStringLiteral("UTF8_STRING")).toStdString();
    }
}

} // namespace

namespace {

// Pixels of the editor's tooltip bubble (black at 90 %) within `within`.
int bubblePixels(const QImage& shot, QRect within)
{
    within &= shot.rect();
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            count += qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
        }
    }
    return count;
}

TEST_F(EditorWindowX11Test, ThePillShowsItsTooltipAfterADwellAndADragNobodyTakesLeavesTheEditorOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("pill.png"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(kTeal);
    ASSERT_TRUE(image.save(picture));
    morvex.start({}, {picture}, [](const QString& name) { return name == QLatin1String("pill.png"); });
    const QString editor = editorWindow(QStringLiteral("^pill\\.png$"));
    ASSERT_FALSE(editor.isEmpty()) << "no editor window: " << morvex.output().toStdString();
    // Placed and drawn: the picture shows.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return boxOf(screen(), kTeal).width() >= 400; }, 30000));

    // The pill floats in the middle of the action bar, 56 points along the bottom edge.
    const QRect placed = windowGeometry(editor);
    const QPoint pill(placed.center().x(), placed.bottom() - 28);
    const QRect above(pill.x() - 90, pill.y() - 13 - 40, 180, 38);
    const int before = bubblePixels(screen(), above);
    xdotool({"mousemove", QString::number(pill.x()), QString::number(pill.y())});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return bubblePixels(screen(), above) > before + 200; }, 4000))
        << "no bubble above the pill";
    xdotool({"mousemove", QString::number(placed.center().x()), QString::number(placed.center().y())});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return bubblePixels(screen(), above) <= before + 20; }, 4000))
        << "the bubble stayed";

    // Dropped where nothing takes files: the editor comes back and stays open.
    drag(pill, QPoint(placed.center().x(), placed.top() - 1 > 40 ? 20 : placed.bottom() + 40));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return !X11Tools::visibleWindows(morvex.pid(), QStringLiteral("^pill\\.png$")).isEmpty()
                && boxOf(screen(), kTeal).width() >= 400;
        },
        30000))
        << "the editor shows again: " << morvex.output().toStdString();
}

} // namespace
