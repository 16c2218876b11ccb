/*
 * Checks the capture that runs an outside tool and reads the picture it writes. A shell script
 * stands in for the tool, logging its arguments and producing a known image, so the tests can
 * compare both the command line and the result. The tool path is a global setting, so each test
 * that changes it has to put it back. After each run the output folder must hold no leftover file,
 * whether the tool succeeded or failed.
 */
#include "Capture/NativeScreenCapture.h"

#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A stand-in tool: records its arguments, then writes the fixture to its last argument and
// exits with the given status.
class FakeTool {
public:
    explicit FakeTool(int status)
    {
        // A size unlike any requested area, so a 6 x 4 result can only have come from the tool's
        // file.
        QImage fixture(6, 4, QImage::Format_RGB32);
        fixture.fill(QColor(10, 200, 30));
        fixture.save(m_dir.filePath("fixture.png"));
        QFile script(m_dir.filePath("tool"));
        script.open(QIODevice::WriteOnly);
        // The log is appended to, one argument per line, so several runs add up. The empty loop
        // leaves the last argument in the variable, which is the output path. The copy is made
        // before the exit status is given, so a failing tool leaves a file behind too.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_dir.filePath("args").toUtf8() + "'\n"
                     "for last; do :; done\ncp '" + m_dir.filePath("fixture.png").toUtf8() + "' \"$last\"\n"
                     "exit " + QByteArray::number(status) + "\n");
        // Closing writes out the buffered text and is needed before the script runs: Linux refuses
        // to execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        NativeScreenCapture::setToolForTesting(script.fileName());
    }
    // The path is reset here, before the member folder and the script in it are deleted.
    ~FakeTool() { NativeScreenCapture::setToolForTesting({}); }

    QStringList arguments() const
    {
        QFile file(m_dir.filePath("args"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

QImage await(QFuture<QImage> future)
{
    // A timeout is recorded as a failure but does not stop the function; result() below then still
    // waits for the future.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return future.isFinished(); }));
    QCoreApplication::processEvents(); // the hiding ends on the main thread
    return future.result();
}

QStringList shotsLeft()
{
    return QDir(NativeScreenCapture::outputFolder()).entryList({"morvex-shot-*"}, QDir::Files);
}

class NativeScreenCaptureTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto& server = Platform::services().get<Platform::Fake::FakeWindowServer>();
        Platform::DisplayInfo primary;
        primary.id = 1;
        primary.frame = Platform::Rect(0, 0, 1000, 800);
        primary.primary = true;
        server.addDisplay(primary);
    }
};

} // namespace

TEST(NativeScreenCaptureArguments, ListsForARectangleAndAWindow)
{
    // The crop reads width x height + x + y, and the window number goes out in hexadecimal: 4242
    // is 0x1092.
    EXPECT_EQ(NativeScreenCapture::displayRectArguments(QRect(10, 21, 300, 200)),
              QStringList({"-silent", "-window", "root", "-crop", "300x200+10+21", "+repage"}));
    EXPECT_EQ(NativeScreenCapture::windowArguments(4242), QStringList({"-silent", "-window", "0x1092"}));
}

TEST(NativeScreenCaptureArguments, TopLeftRectangleMeasuresFromThePrimaryTop)
{
    // The flip takes the primary's height less the rectangle's top edge: 1000 - (700 + 300) = 0.
    EXPECT_EQ(NativeScreenCapture::topLeftGlobalRect(Platform::Rect(100, 700, 400, 300), 1000),
              Platform::Rect(100, 0, 400, 300));
}

TEST_F(NativeScreenCaptureTest, ReadsTheToolsFileAndDeletesIt)
{
    const FakeTool tool(0);
    // The rectangle is already measured from the top left, so y is not flipped, only rounded: 10.4
    // gives 10 and 20.6 gives 21.
    const QImage image = await(NativeScreenCapture::displayRect(Platform::Rect(10.4, 20.6, 300, 200), false));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(6, 4));
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 200, 30));

    const QStringList args = tool.arguments();
    // Six options and, as the last argument, the file the tool is to write.
    ASSERT_EQ(args.size(), 7) << args.join(' ').toStdString();
    EXPECT_EQ(args.mid(0, 6), QStringList({"-silent", "-window", "root", "-crop", "300x200+10+21", "+repage"}));
    const QFileInfo output(args.last());
    EXPECT_EQ(output.absolutePath(), NativeScreenCapture::outputFolder());
    EXPECT_TRUE(output.fileName().startsWith("morvex-shot-") && output.fileName().endsWith(".tiff"));
    EXPECT_FALSE(output.exists());
    EXPECT_TRUE(shotsLeft().isEmpty());

    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(NativeScreenCapture::outputFolder()).constData(), &info), 0);
    // The folder holds screen contents, so no other user may open it. The mask drops the file-type
    // bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(NativeScreenCaptureTest, FailingToolGivesNothingAndLeavesNoFile)
{
    // The script still writes a valid picture, so the null image has to follow from the exit
    // status, and the file has to be deleted all the same.
    const FakeTool tool(1);
    EXPECT_TRUE(await(NativeScreenCapture::window(77)).isNull());
    EXPECT_EQ(tool.arguments().mid(0, 3), QStringList({"-silent", "-window", "0x4d"}));
    EXPECT_TRUE(shotsLeft().isEmpty());
}

TEST_F(NativeScreenCaptureTest, MissingToolGivesNothing)
{
    NativeScreenCapture::setToolForTesting("/nonexistent/morvex-no-such-tool");
    EXPECT_TRUE(await(NativeScreenCapture::window(5)).isNull());
    // No FakeTool is alive here to reset the path, and the setting would carry over into later
    // tests.
    NativeScreenCapture::setToolForTesting({});
}

TEST_F(NativeScreenCaptureTest, BackToBackRunsWriteDistinctFilesAndRemoveBoth)
{
    const FakeTool tool(0);
    // Both are started before either is awaited, so they may overlap and a shared file name would
    // mix up the two pictures.
    QFuture<QImage> first = NativeScreenCapture::window(1);
    QFuture<QImage> second = NativeScreenCapture::window(2);
    EXPECT_FALSE(await(first).isNull());
    EXPECT_FALSE(await(second).isNull());
    QStringList outputs = tool.arguments().filter("morvex-shot-");
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_NE(outputs[0], outputs[1]);
    EXPECT_TRUE(shotsLeft().isEmpty());
}
