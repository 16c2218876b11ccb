/*
 * Checks what the editor's info popover says about an image and how it lays that out.
 * EditorImageInfo gathers the facts from a view model and, where one is set, from its file; for a
 * capture without a file, a loader adds a size estimate worked out on the global thread pool.
 * Tests put in their own estimator, so timing and result are under their control, and results
 * arrive through the event loop. The last tests lay out a file name without putting a window on
 * screen and compare its lines, its drawn pixels and the clipboard.
 */
#include "EditorViewModelTestSupport.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorImageInfo.h"
#include "Editor/Window/EditorInfoButton.h"
#include "Editor/Window/EditorInfoLoader.h"
#include "Editor/Window/EditorInfoPopover.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>


namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;

class EditorImageInfoTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        // A fixed template, together with the time a test passes in, makes the suggested name
        // predictable to the letter.
        Preferences::shared().defaults().set(PreferenceKeys::fileNameTemplate, QStringLiteral("Shot %Y-%m-%d %H.%M"));
    }
    std::unique_ptr<EditorViewModel> model(QSize pixels = {400, 300}, double scale = 1)
    {
        // The view model takes its size in points: 400 × 300 pixels at scale 2 make 200 × 150.
        return std::make_unique<EditorViewModel>(capture(pixels, scale), Platform::Size{pixels.width() / scale, pixels.height() / scale},
                                                 QList<Annotation>{});
    }
    // A PNG of the image at `dpi` in the folder.
    QString png(const QString& name, double dpi)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        // QImage keeps resolution as whole dots per metre, and an inch is 0.0254 m, so 300 dpi
        // becomes 11811.
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        const QString path = QDir(folder.path()).filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a string.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(EditorImageInfoTest, AnUnsavedCaptureShowsTheNameASaveWouldGiveAndAPendingSize)
{
    auto vm = model({400, 300}, 2);
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6));
    const EditorImageInfo info = EditorImageInfo::make(*vm, now);
    EXPECT_EQ(info.fileName, QStringLiteral("Shot 2026-03-04 05.06.png"));
    EXPECT_FALSE(info.documentType.isEmpty());
    EXPECT_EQ(info.fileSize, QStringLiteral("Calculating\u2026"));
    EXPECT_TRUE(info.sizePending);
    EXPECT_FALSE(info.creationDate.has_value());
    EXPECT_FALSE(info.modificationDate.has_value());
    // Scale 2 over the base of 72 pixels per inch gives 144. The size below stays in pixels, not
    // points.
    EXPECT_EQ(info.imageDPI, QStringLiteral("144 pixels/inch"));
    EXPECT_EQ(info.imageSize, QStringLiteral("400 \u00D7 300 pixels"));
    EXPECT_EQ(info.colorModel, QStringLiteral("RGB"));
}

TEST_F(EditorImageInfoTest, TheExportSizeTakesInAnnotationsOutsideTheImage)
{
    auto vm = model();
    // The rectangle starts 50 to the left of the image, so the export has to be wider than the
    // image's 400 pixels.
    vm->setAnnotations({spanning(Annotation::Kind::rectangle, {-50, 10}, {100, 100})});
    const EditorImageInfo info = EditorImageInfo::make(*vm, QDateTime::currentDateTime());
    const QSize grown = vm->exportPixelSize();
    EXPECT_GT(grown.width(), 400);
    EXPECT_EQ(info.imageSize, QStringLiteral("%1 \u00D7 %2 pixels").arg(grown.width()).arg(grown.height()));
}

TEST_F(EditorImageInfoTest, AFileIsDescribedByItsNameSizeDatesAndOwnResolution)
{
    struct Case {
        const char* name;
        std::function<void(EditorViewModel&)> setUp;
        QString fileName;
        QString dpi;
        bool hasSize;
    };
    // 71.5 dpi is stored as 2815 dots per metre, which reads back as about 71.501 and is shown
    // rounded, as 72.
    const QString opened = png(QStringLiteral("opened.png"), 71.5);
    const QString saved = png(QStringLiteral("saved.png"), 300);
    // Neither its name nor its content marks this file as an image, so it has no resolution to
    // offer and no type to go by.
    QFile bare(QDir(folder.path()).filePath(QStringLiteral("README")));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    bare.write("not an image");
    bare.close();
    // The opened file goes before the saved one. Where no resolution can be read, 72 is shown, and
    // a file that is gone still gives its name, but no size or dates.
    const Case cases[] = {
        {"the opened file, not the one saved since", [&](EditorViewModel& m) { m.sourceFile = opened, m.savedFile = saved; },
         QStringLiteral("opened.png"), QStringLiteral("72 pixels/inch"), true},
        {"the saved file", [&](EditorViewModel& m) { m.savedFile = saved; }, QStringLiteral("saved.png"),
         QStringLiteral("300 pixels/inch"), true},
        {"a file without resolution", [&](EditorViewModel& m) { m.savedFile = bare.fileName(); }, QStringLiteral("README"),
         QStringLiteral("72 pixels/inch"), true},
        {"a file gone since", [&](EditorViewModel& m) { m.savedFile = QDir(folder.path()).filePath(QStringLiteral("gone.jpeg")); },
         QStringLiteral("gone.jpeg"), QStringLiteral("72 pixels/inch"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = model();
        c.setUp(*vm);
        const EditorImageInfo info = EditorImageInfo::make(*vm, QDateTime::currentDateTime());
        EXPECT_EQ(info.fileName, c.fileName);
        EXPECT_EQ(info.imageDPI, c.dpi);
        EXPECT_FALSE(info.sizePending);
        if (c.hasSize) {
            // Only the end of the text is compared: the exact byte count, with digits grouped as
            // the locale does.
            const qint64 bytes = QFileInfo(QDir(folder.path()).filePath(c.fileName)).size();
            EXPECT_TRUE(info.fileSize.endsWith(QStringLiteral(" (%1 bytes)").arg(QLocale().toString(bytes)))) << info.fileSize.toStdString();
            // The creation date isn't checked for existing files, since not every file system
            // records one.
            EXPECT_TRUE(info.modificationDate.has_value());
        } else {
            EXPECT_EQ(info.fileSize, EditorImageInfo::unknown);
            EXPECT_FALSE(info.creationDate.has_value());
            EXPECT_FALSE(info.modificationDate.has_value());
        }
    }
    auto vm = model();
    vm->savedFile = bare.fileName();
    EXPECT_EQ(EditorImageInfo::make(*vm, QDateTime::currentDateTime()).documentType, QStringLiteral("Image"));
}

TEST_F(EditorImageInfoTest, ColourModelAndProfileComeFromTheImage)
{
    // Just the formats matter here; the pixels are never filled in.
    QImage rgb(4, 4, QImage::Format_ARGB32);
    QImage grey(4, 4, QImage::Format_Grayscale8);
    QImage indexed(4, 4, QImage::Format_Indexed8);
    EXPECT_EQ(EditorImageInfo::colorModelOf(rgb), QStringLiteral("RGB"));
    EXPECT_EQ(EditorImageInfo::colorModelOf(grey), QStringLiteral("Grayscale"));
    EXPECT_EQ(EditorImageInfo::colorModelOf(indexed), QStringLiteral("Indexed"));
    EXPECT_EQ(EditorImageInfo::colorModelOf(QImage()), EditorImageInfo::unknown);
    EXPECT_EQ(EditorImageInfo::colorProfileOf(rgb), EditorImageInfo::unknown) << "no colour space";
    rgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(EditorImageInfo::colorProfileOf(rgb), QStringLiteral("sRGB IEC61966-2.1"));
    rgb.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(EditorImageInfo::colorProfileOf(rgb), QStringLiteral("Display P3"));
    // Zero stands for an estimate that failed. A real one starts with a tilde, which sets it apart
    // from the exact size of a file.
    EXPECT_EQ(EditorImageInfo::estimateText(0), EditorImageInfo::unknown);
    EXPECT_TRUE(EditorImageInfo::estimateText(2048).startsWith(QLatin1Char('~')));
}

TEST_F(EditorImageInfoTest, OnlyTheEstimateOfTheLatestOpeningIsKept)
{
    // Two openings over images of two widths; the first one's estimate is held until the
    // second's has landed. Each estimate tells its image by the byte count it gives.
    auto first = model({400, 300});
    auto second = model({200, 150});
    EditorInfoLoader loader;
    QSemaphore firstMayEnd;
    // Runs on a worker thread. The image 400 wide blocks until the semaphore is released, while
    // the one 200 wide goes straight through, so the second opening finishes first.
    loader.setEstimator([&firstMayEnd](const QImage& image) -> qint64 {
        if (image.width() == 400)
            firstMayEnd.acquire();
        return image.width();
    });
    loader.refresh(*first);
    loader.refresh(*second);
    EXPECT_EQ(loader.generation(), 2);
    // There may be no info yet while the wait polls, so its presence is tested before the text is
    // read.
    const auto shows = [&](const QString& size) { return loader.info() && loader.info()->fileSize == size; };
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shows(EditorImageInfo::estimateText(200)); }, 10000));
    firstMayEnd.release();
    // Once the pool is idle the late result is already posted, so a single pass over the events is
    // enough to deliver it.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents(); // the first one's late estimate is handed over
    ASSERT_TRUE(loader.info().has_value());
    // Had the late result been taken, this would read estimateText(400).
    EXPECT_EQ(loader.info()->fileSize, EditorImageInfo::estimateText(200));
    // The flag stays set once the estimate is in, so it doesn't tell whether the estimate has
    // arrived.
    EXPECT_TRUE(loader.info()->sizePending);
    // A failed encoding reads as unknown.
    loader.setEstimator([](const QImage&) -> qint64 { return 0; });
    loader.refresh(*second);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shows(EditorImageInfo::unknown); }, 10000));
}

TEST_F(EditorImageInfoTest, TheButtonOpensThePopoverAndASecondClickClosesItGatheringNothing)
{
    auto vm = model();
    QWidget host;
    auto* button = new EditorInfoButton(*vm, &host);
    host.show();
    // Put in before the first toggle, since opening the popover starts an estimate at once.
    button->loader().setEstimator([](const QImage&) -> qint64 { return 1; });
    button->toggle();
    ASSERT_TRUE(button->isPopoverShown());
    EXPECT_EQ(button->loader().generation(), 1);
    QStringList labels;
    for (const auto& [label, value] : button->popover()->rows())
        labels.append(label);
    // An unsaved capture has no dates, so there are no date rows between size and dimensions.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("File Name"), QStringLiteral("Document Type"), QStringLiteral("File Size"),
                                   QStringLiteral("Image Size"), QStringLiteral("Image DPI"), QStringLiteral("Color Model"),
                                   QStringLiteral("Color Profile")}));
    button->toggle();
    EXPECT_FALSE(button->isPopoverShown());
    // Still 1: closing starts no new round of gathering.
    EXPECT_EQ(button->loader().generation(), 1);
    // The estimate may still be running; it is waited for before the button and its loader go out
    // of scope.
    QThreadPool::globalInstance()->waitForDone(5000);
}

// The popover's value of the first row (the file name), laid out as it shows.
struct ShownName {
    EditorInfoPopover popover;
    // Null if the first value isn't shown by a text edit. lines(), copied(), linesFit() and
    // drawsSecondLine() all use it unchecked, so tests assert it first.
    QTextEdit* value = nullptr;
    QImage shot;

    explicit ShownName(const QString& name)
    {
        EditorImageInfo info;
        info.fileName = name;
        info.documentType = QStringLiteral("PNG image");
        popover.setInfo(info);
        // The attribute has to be set before show(): the popover is then laid out as usual without
        // a window appearing.
        popover.setAttribute(Qt::WA_DontShowOnScreen);
        popover.show();
        // Lets pending layout work finish, so that the lines and the grab below show the final
        // state.
        QCoreApplication::processEvents();
        value = popover.findChildren<QTextEdit*>(QStringLiteral("value")).value(0);
        shot = popover.grab().toImage();
    }
    // The selectable text of the value, whatever shows it.
    QString text() const
    {
        // Searches for any widget, not just a text edit: a text edit offers "plainText", a label
        // "text". This makes text() usable even when value is null.
        const QWidget* shown = popover.findChildren<QWidget*>(QStringLiteral("value")).value(0);
        if (!shown)
            return {};
        const QVariant plain = shown->property("plainText");
        return plain.isValid() ? plain.toString() : shown->property("text").toString();
    }
    // What the value shows, as its lines lie.
    QStringList lines() const
    {
        QStringList lines;
        const QTextDocument& document = *value->document();
        // Soft-wrapped lines exist only in the layout, so one block of text can give several
        // entries here.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                lines.append(block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength()));
        }
        return lines;
    }
    // What a copy of the whole value puts on the clipboard.
    QString copied() const
    {
        // Goes through the widget's own copy, so it tests what a user would paste, which can
        // differ from the text shown when the name is shortened. It replaces the clipboard's
        // content and leaves the value selected.
        value->selectAll();
        value->copy();
        return QGuiApplication::clipboard()->text();
    }
    // Whether every line shows whole: no line runs past the value's width or below its bottom.
    bool linesFit() const
    {
        const QTextDocument& document = *value->document();
        const QSizeF laidOut = document.documentLayout()->documentSize();
        // Half a pixel of slack absorbs fractions in the text layout, which the whole-pixel
        // viewport can't match.
        return laidOut.height() <= value->viewport()->height() + 0.5 && document.idealWidth() <= value->viewport()->width() + 0.5;
    }
    // Whether the value's second line shows ink in the grab.
    bool drawsSecondLine() const
    {
        const int line = QFontMetrics(value->font()).height();
        // A strip one line high, starting one line below the value's top, mapped into the
        // popover's coordinates because the grab covers the whole popover.
        const QRect r(value->mapTo(&popover, QPoint(0, line)), QSize(value->width(), line));
        // The strip's top-left pixel is taken as the background.
        const QColor back = shot.pixelColor(r.left(), r.top());
        for (int y = r.top(); y <= r.bottom() && y < shot.height(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                // A grey level more than 60 of 255 away from the background counts as ink, so
                // faint differences in shade don't.
                if (std::abs(qGray(shot.pixel(x, y)) - qGray(back.rgb())) > 60)
                    return true;
            }
        }
        return false;
    }
};

TEST(EditorInfoPopoverTest, AFileNameKeepsItsTimeOnASecondLineAndCopiesAsOneName)
{
    const QString name = QStringLiteral("Screenshot 2026-12-27 at 21.42.16.png");
    const ShownName shown(name);
    // A line break in the text itself would be copied along with the name; the two lines have to
    // come from wrapping.
    ASSERT_EQ(shown.text(), name) << "no hard line break in the selectable text";
    ASSERT_TRUE(shown.value);
    EXPECT_EQ(shown.lines().size(), 2);
    EXPECT_TRUE(shown.linesFit());
    EXPECT_TRUE(shown.drawsSecondLine()) << "the time is cut off";
    EXPECT_EQ(shown.copied(), name);
}

TEST(EditorInfoPopoverTest, ALongFileNameIsShortenedInTheMiddleToTwoLinesAndCopiesWhole)
{
    const QString name = QStringLiteral("Screenshot of the quarterly planning board with every team's column and notes "
                                        "2026-12-27 at 10.15.32.png");
    const ShownName shown(name);
    ASSERT_FALSE(shown.text().contains(QLatin1Char('\n'))) << "a hard line break in the selectable text";
    ASSERT_TRUE(shown.value);
    const QStringList lines = shown.lines();
    // The cut is made in the middle, so the start of the name and the time at its end both stay
    // readable.
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Screenshot of the")));
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("at 10.15.32.png"))) << lines.back().toStdString();
    EXPECT_TRUE(shown.text().contains(QChar(0x2026)));
    EXPECT_TRUE(shown.linesFit());
    EXPECT_TRUE(shown.drawsSecondLine());
    EXPECT_EQ(shown.copied(), name) << "the name behind the ellipsis is the one copied";
}

TEST(EditorInfoPopoverTest, ANameWithoutBlanksBreaksAnywhereAndShowsWhole)
{
    // Without blanks, wrapping at words alone would leave this name on one line that is too long.
    const QString name = QStringLiteral("capture_2026-12-27_21-42-16_report.png");
    const ShownName shown(name);
    ASSERT_EQ(shown.text(), name);
    ASSERT_TRUE(shown.value);
    // Joined with nothing between them, the lines give back the name, so no character is lost or
    // added at a break.
    EXPECT_EQ(shown.lines().join(QString()), name);
    EXPECT_TRUE(shown.linesFit()) << "a line runs past the value's edge";
}

} // namespace
