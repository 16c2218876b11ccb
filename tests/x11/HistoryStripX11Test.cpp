// The history strip end to end: the built morvex program on the X server, three area
// captures, then the strip's chord, read back from the screen and the clipboard.

#include "ColourDesk.h"
#include "MorvexProgram.h"
#include "StripGeometry.h"

#include "History/Strip/HistoryWindowController.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace X11Tools;

namespace {

const QRgb kBackground = qRgb(0x50, 0x50, 0x58);
// The 1280 × 800 screen has no panels: the strip stands on its bottom edge.
const QRect kStrip = HistoryWindowController::stripFrame({1, QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)});

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QRect thumbnail(int i) { return StripGeometry::thumbnail(kStrip, i); }

class HistoryStripX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here; scripts/test provides one";
        QString missing;
        if (!toolsInstalled({QStringLiteral("xdotool"), QStringLiteral("xclip")}, &missing))
            GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/packages.txt lists it)";
        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        desk = std::make_unique<ColourDesk>(conn, kBackground);
    }

    void TearDown() override
    {
        program.stop();
        desk.reset();
        if (conn)
            xcb_disconnect(conn);
    }

    bool thumbnailShows(int i, QRgb colour)
    {
        const QRect r = thumbnail(i);
        return near(rootPixel(conn, r.center() - QPoint(0, 30)), colour) && near(rootPixel(conn, r.topLeft() + QPoint(40, 20)), colour);
    }

    bool stripShows() { return !visibleWindows(program.pid(), QStringLiteral("^Recent Captures$")).isEmpty(); }

    static void openStrip()
    {
        xdotool({"mousemove", "640", "300"});
        xdotool({"key", "super+alt+r"});
    }

    xcb_connection_t* conn = nullptr;
    std::unique_ptr<ColourDesk> desk;
    MorvexProgram program;
};

TEST_F(HistoryStripX11Test, TheChordShowsTheCapturesNewestFirstCopiesOneAndEscCloses)
{
    // The program shares this run's data folder: captures of earlier checks are not ours.
    const QDir history(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvex/History"));
    ASSERT_TRUE(QDir(history).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::afterCaptureActions, 0},
                                           {PreferenceKeys::previewDurationSeconds, 2}}));
    const auto indexed = [&] {
        return QJsonDocument::fromJson(TestSupport::readFile(history.filePath(QStringLiteral("index.json")))).array().size();
    };
    // Red, then green, then blue: each area inside one tile, each in the history before the next.
    const QRect areas[] = {{210, 160, 60, 40}, {290, 160, 60, 40}, {210, 220, 60, 40}};
    for (qsizetype n = 1; n <= qsizetype(std::size(areas)); ++n) {
        const QRect& area = areas[n - 1];
        X11Tools::dragArea(program.pid(), area.topLeft(), area.bottomRight() + QPoint(1, 1));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return indexed() == n; }, 30000))
            << "capture " << n << " is not in the history: " << program.output().toStdString();
    }
    // Their cards count down and go before the strip opens: nothing of the captures shows
    // beside the desk's tiles any more.
    const auto aCaptureShowsBesideTheDesk = [&] {
        for (int y = 12; y < 800; y += 24) {
            for (int x = 400; x < 1280; x += 24) {
                const QRgb c = rootPixel(conn, QPoint(x, y));
                for (int i = 0; i < 3; ++i) {
                    if (near(c, ColourTiles::kColours[i], 8))
                        return true;
                }
            }
        }
        return false;
    };
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !aCaptureShowsBesideTheDesk(); }, 30000)) << "the cards stay";

    openStrip();
    // A loaded machine can take seconds to bring the sanitized program's strip up.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stripShows(); }, 15000)) << program.output().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return thumbnailShows(0, ColourTiles::kColours[2]); }, 5000))
        << "the newest capture first; " << program.output().toStdString();
    EXPECT_TRUE(thumbnailShows(1, ColourTiles::kColours[1]));
    EXPECT_TRUE(thumbnailShows(2, ColourTiles::kColours[0]));
    EXPECT_TRUE(near(rootPixel(conn, thumbnail(3).center()), rootPixel(conn, QPoint(thumbnail(3).right() + 40, thumbnail(3).center().y())), 8))
        << "no fourth card";
    EXPECT_FALSE(near(rootPixel(conn, QPoint(640, kStrip.y() + 6)), kBackground, 8)) << "the sheet stands on the bottom edge";
    EXPECT_TRUE(near(rootPixel(conn, QPoint(640, kStrip.y() - 6)), kBackground, 8));

    // Copy on the middle card: the green capture.
    const QPoint copy = StripGeometry::disc(kStrip, 1, 0); // the bar's first disc
    xdotool({"mousemove", QString::number(copy.x() - 20), QString::number(copy.y() - 20)});
    QThread::msleep(200);
    xdotool({"mousemove", QString::number(copy.x()), QString::number(copy.y())});
    QThread::msleep(300);
    xdotool({"click", "1"});
    QImage copied;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !(copied = QImage::fromData(clipboardData(QStringLiteral("image/png")), "PNG")).isNull(); }, 5000))
        << "targets " << clipboardTargets().toStdString() << "; " << program.output().toStdString();
    EXPECT_EQ(copied.size(), QSize(60, 40));
    EXPECT_TRUE(near(copied.pixel(30, 20), ColourTiles::kColours[1], 2));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !stripShows(); }, 5000)) << "copying closes the strip";

    openStrip();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stripShows(); }, 15000));
    // The copied capture moved to the front.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return thumbnailShows(0, ColourTiles::kColours[1]); }, 5000));

    // Space held over a card shows it large above the strip; letting go closes it.
    const QPoint card = thumbnail(2).center();
    xdotool({"mousemove", QString::number(card.x() - 10), QString::number(card.y() - 10)});
    QThread::msleep(200);
    xdotool({"mousemove", QString::number(card.x()), QString::number(card.y())});
    QThread::msleep(400);
    // Large in the band above the strip (right of the desk's tiles), over a dimmed screen.
    const auto redAboveTheStrip = [&] {
        for (int y = 12; y < kStrip.y() - 12; y += 24) {
            for (int x = 400; x < 1280; x += 24) {
                if (near(rootPixel(conn, QPoint(x, y)), ColourTiles::kColours[0], 8))
                    return true;
            }
        }
        return false;
    };
    const QPoint clear(640, 60);
    ASSERT_TRUE(near(rootPixel(conn, clear), kBackground, 8));
    ASSERT_FALSE(redAboveTheStrip());
    xdotool({"keydown", "space"});
    EXPECT_TRUE(TestSupport::waitUntil(redAboveTheStrip, 3000)) << "the red capture; " << program.output().toStdString();
    EXPECT_LT(qGray(rootPixel(conn, clear)), qGray(kBackground) * 3 / 4) << "dimmed";
    xdotool({"keyup", "space"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return near(rootPixel(conn, clear), kBackground, 8) && !redAboveTheStrip(); }, 3000));
    EXPECT_TRUE(stripShows());

    xdotool({"key", "Escape"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !stripShows(); }, 5000)) << program.output().toStdString();
}

// What another program (a sync tool, say) may leave in the history folder: a pipe in place of
// a capture's thumbnail, of its edited image and of its base image. Nothing opens one: the
// strip shows every card, a click on each does what the files that can be read allow, and the
// program stays answering to the end, SIGTERM included.
TEST_F(HistoryStripX11Test, PipesInPlaceOfTheHistorysImagesFreezeNothing)
{
    const QDir history(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvex/History"));
    ASSERT_TRUE(QDir(history).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(history.path()));
    const QRgb kPink = qRgb(0xE0, 0x40, 0xC0);
    const QRgb kTeal = qRgb(0x30, 0xC0, 0xC0);
    const QRgb kOrange = qRgb(0xF0, 0x90, 0x20);
    const auto picture = [](QRgb colour, const QString& path, const char* format) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, format));
    };
    const auto pipe = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    struct Capture {
        QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    };
    const Capture newest, middle, oldest;
    const auto file = [&](const Capture& c, const char* suffix) { return history.filePath(c.id + QLatin1String(suffix)); };
    // Newest: a pipe as its thumbnail; the base image shows instead.
    picture(kPink, file(newest, ".png"), "PNG");
    pipe(file(newest, "_thumb.jpg"));
    // Middle: a pipe as its edited image; opening it takes the base image.
    picture(kTeal, file(middle, ".png"), "PNG");
    picture(kTeal, file(middle, "_thumb.jpg"), "JPEG");
    pipe(file(middle, "_edited.png"));
    // Oldest: a pipe as its base image; its thumbnail shows, and it has nothing to open.
    pipe(file(oldest, ".png"));
    picture(kOrange, file(oldest, "_thumb.jpg"), "JPEG");
    QJsonArray index;
    const double now = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(QDateTime::currentDateTimeUtc());
    for (const auto& [c, age] : {std::pair{&newest, 60.0}, std::pair{&middle, 120.0}, std::pair{&oldest, 180.0}})
        index.append(QJsonObject{{"id", c->id}, {"date", now - age}, {"mode", "area"}, {"pixelScale", 1}});
    QFile indexFile(history.filePath(QStringLiteral("index.json")));
    ASSERT_TRUE(indexFile.open(QIODevice::WriteOnly));
    indexFile.write(QJsonDocument(index).toJson(QJsonDocument::Compact));
    indexFile.close();

    ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::afterCaptureActions, 0}}));
    openStrip();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stripShows(); }, 15000)) << program.output().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return thumbnailShows(0, kPink) && thumbnailShows(1, kTeal) && thumbnailShows(2, kOrange); },
                                       15000))
        << "every card shows a picture; " << program.output().toStdString();

    // The oldest has no picture to open: nothing happens, and the strip still follows the pointer.
    const QPoint oldestCard = thumbnail(2).center();
    xdotool({"mousemove", QString::number(oldestCard.x()), QString::number(oldestCard.y())});
    xdotool({"click", "1"});
    QThread::msleep(1500);
    ASSERT_TRUE(stripShows()) << program.output().toStdString();
    const QPoint middleCard = thumbnail(1).center() - QPoint(0, 30);
    xdotool({"mousemove", QString::number(middleCard.x()), QString::number(middleCard.y())});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !near(rootPixel(conn, middleCard), kTeal, 24); }, 5000))
        << "the hovered card darkens; " << program.output().toStdString();

    // The middle one opens from its base image: copied, and the strip makes way.
    xdotool({"click", "1"});
    QImage copied;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !(copied = QImage::fromData(clipboardData(QStringLiteral("image/png")), "PNG")).isNull(); }, 15000))
        << program.output().toStdString();
    EXPECT_TRUE(near(copied.pixel(150, 100), kTeal, 2));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !stripShows(); }, 5000)) << program.output().toStdString();

    ::kill(pid_t(program.pid()), SIGTERM);
    EXPECT_EQ(program.waitForExit(15000), std::optional<int>(0)) << "it acts on SIGTERM; " << program.output().toStdString();
}

} // namespace
