#include "OCR/LiveText/LiveTextOverlayView.h"

#include "EditorViewModelTestSupport.h"

#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"

#include "common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using OCR::OCRLine;
using Platform::Rect;
using Platform::Size;
using TextSelection::Position;
using TextSelection::Selection;

OCRLine line(const QString& text, Rect normalised, bool isQRCode = false)
{
    return EditorViewModelTestSupport::ocrLine(text, normalised, isQRCode);
}

// Two rows of text over a 400 × 200 container (cells of 200 / 11 and 240 / 15 points) and a
// QR code at the right.
OCR::OCRResult result()
{
    OCR::OCRResult r;
    r.isOriented = true;
    r.lines = {line("Hello world", {0.1, 0.7, 0.5, 0.1}), line("second_line, ok", {0.1, 0.4, 0.6, 0.1}),
               line("https://www.example.com/", {0.75, 0.1, 0.2, 0.4}, true),
               line("WIFI:S:home;;", {0.02, 0.02, 0.04, 0.08}, true)};
    r.fullText = QStringLiteral("Hello world\nsecond_line, ok\n\nhttps://www.example.com/\nWIFI:S:home;;");
    return r;
}

class Receiver : public QWidget {
public:
    int wheels = 0;
    int keys = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        event->accept();
    }
};

class LiveTextOverlayViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        image = QImage(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        overlay = std::make_unique<LiveTextOverlayView>(image);
        overlay->apply(inputs());
        overlay->show();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    LiveTextOverlayView::Inputs inputs()
    {
        LiveTextOverlayView::Inputs in;
        in.result = result();
        in.image = image;
        in.imagePixelSize = image.size();
        in.containerSize = Size(400, 200);
        in.panTarget = &receiver;
        return in;
    }

    // A widget point for a container point (y up in a 200 high container).
    static QPointF at(double x, double y) { return {x, 200 - y}; }
    // The middle of character i of row 0 or row 1.
    static QPointF row0(int i) { return at(40 + (i + 0.5) * 200.0 / 11, 150); }
    static QPointF row1(int i) { return at(40 + (i + 0.5) * 16, 90); }

    void mouse(QEvent::Type type, QPointF p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, p, overlay->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          modifiers);
        event.setTimestamp(ulong(clock));
        QApplication::sendEvent(overlay.get(), &event);
    }
    // A press and a release `gapMs` after the last one.
    void click(QPointF p, qint64 gapMs = 2000, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        clock += gapMs;
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton, modifiers);
    }
    // `count` quick clicks as a window delivers them: Qt turns every second press of a run into
    // a double-click event alone, so a triple click is press, release, double click, release,
    // press, release.
    void clicks(QPointF p, int count)
    {
        for (int i = 0; i < count; ++i) {
            clock += i == 0 ? 2000 : 100;
            mouse(i % 2 == 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, p, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        }
    }
    void dragged(QPointF from, QPointF to)
    {
        clock += 2000;
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QKeyEvent event(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(overlay.get(), &event);
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }

    QImage image;
    Receiver receiver;
    std::unique_ptr<LiveTextOverlayView> overlay;
    qint64 clock = 100000;
};

TEST_F(LiveTextOverlayViewTest, ADragSelectsFromTheAnchorThroughThePointerAndCtrlCCopiesExactlyThat)
{
    dragged(row0(6), row0(9));
    ASSERT_TRUE(overlay->selection());
    EXPECT_EQ(*overlay->selection(), (Selection{{0, 6}, {0, 10}}));
    key(Qt::Key_C);
    EXPECT_EQ(clipboard(), "worl");

    // Backwards across both rows: joined by a line feed.
    dragged(row1(5), row0(6));
    key(Qt::Key_C);
    EXPECT_EQ(clipboard(), "world\nsecond");

    // A click without a drag leaves nothing selected, and Ctrl+C then copies nothing.
    click(row0(2));
    EXPECT_FALSE(overlay->selection());
    key(Qt::Key_C);
    EXPECT_EQ(clipboard(), "world\nsecond");
    EXPECT_EQ(receiver.keys, 1) << "it went on to the canvas";
    // Ctrl+Shift+C is no chord of the overlay's.
    dragged(row0(0), row0(1));
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard(), "world\nsecond");
}

TEST_F(LiveTextOverlayViewTest, CtrlAThenCtrlCCopiesTheRecognisedTextAsItStands)
{
    key(Qt::Key_A);
    ASSERT_TRUE(overlay->selection());
    EXPECT_EQ(*overlay->selection(), (Selection{{0, 0}, {3, 13}}));
    key(Qt::Key_C);
    EXPECT_EQ(clipboard(), result().fullText);
}

TEST_F(LiveTextOverlayViewTest, DoubleAndTripleClicksSelectAWordAndARow)
{
    const struct {
        const char* what;
        QPointF at;
        int clicks;
        QString selected;
    } cases[] = {
        {"a run of letters, digits and underscores", row1(3), 2, QStringLiteral("second_line")},
        {"a comma alone", row1(11), 2, QStringLiteral(",")},
        {"a space alone", row1(12), 2, QStringLiteral(" ")},
        {"the row", row0(1), 3, QStringLiteral("Hello world")},
    };
    for (const auto& c : cases) {
        clicks(c.at, c.clicks);
        EXPECT_EQ(overlay->selectedText(), c.selected) << c.what;
    }
    // A fourth click is a single one again.
    clicks(row0(1), 4);
    EXPECT_FALSE(overlay->selection());

    // A drag after a double click runs from the word's start through the pointer.
    click(row0(7));
    clock += 100;
    mouse(QEvent::MouseButtonDblClick, row0(7), Qt::LeftButton);
    mouse(QEvent::MouseMove, row1(1), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, row1(1), Qt::NoButton);
    EXPECT_EQ(overlay->selectedText(), "world\nse");
}

TEST_F(LiveTextOverlayViewTest, AClickOnAQRCodeCopiesItsPayloadAndCtrlClickOpensOnlyWebLinks)
{
    auto workspace = std::make_shared<Platform::Fake::FakeWorkspace>();
    Platform::services().install<Platform::Workspace>(workspace);
    dragged(row0(0), row0(4));
    click(at(340, 60));
    EXPECT_EQ(clipboard(), "https://www.example.com/");
    EXPECT_EQ(overlay->copiedQRLine(), 2);
    EXPECT_TRUE(overlay->selection()) << "the selection is left alone";

    // A small code has no chip, yet its whole box copies.
    click(at(16, 12));
    EXPECT_EQ(clipboard(), "WIFI:S:home;;");
    EXPECT_EQ(overlay->copiedQRLine(), 3) << "the checkmark moves";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !overlay->copiedQRLine(); }, 3000)) << "and goes after a moment";

    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    click(at(340, 60), 2000, Qt::ControlModifier);
    ASSERT_EQ(workspace->openedUrls().size(), 1);
    EXPECT_EQ(workspace->openedUrls().front(), QUrl(QStringLiteral("https://www.example.com/")));
    EXPECT_EQ(clipboard(), "kept");
    click(at(16, 12), 2000, Qt::ControlModifier);
    EXPECT_EQ(workspace->openedUrls().size(), 1) << "other payloads are copied, never opened";
    EXPECT_EQ(clipboard(), "WIFI:S:home;;");
}

TEST_F(LiveTextOverlayViewTest, ChipsGetTheBlurredImageBehindThemOnceItIsMade)
{
    // Dark grey before the backdrop arrives, the blurred image under a veil afterwards.
    ASSERT_TRUE(overlay->qrChips()[0].layout);
    const QPoint inChip(304, 140); // before the text, on the chip's middle line
    EXPECT_TRUE(TestSupport::waitUntil([&] { return overlay->hasBackdrop(); }, 5000));
    const QColor veiled = overlay->grab().toImage().pixelColor(inChip);
    EXPECT_NEAR(veiled.red(), 128, 8) << "white under 50 % black";

    // Without codes no backdrop is made.
    LiveTextOverlayView plain(image);
    LiveTextOverlayView::Inputs in = inputs();
    in.result.lines.resize(2);
    plain.apply(in);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents(); // what a blur started anyway would hand over
    EXPECT_FALSE(plain.hasBackdrop());
}

TEST_F(LiveTextOverlayViewTest, TheContextMenuSelectsTheWordUnderItAndOffersCopyOnlyWithASelection)
{
    const auto items = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << a->text() + (a->isEnabled() ? "+" : "-");
        return out;
    };
    std::unique_ptr<QMenu> away(overlay->menuFor(at(300, 180).toPoint()));
    ASSERT_TRUE(away);
    EXPECT_EQ(items(away.get()), (QStringList{"Copy-", "Select All+"}));

    std::unique_ptr<QMenu> onWord(overlay->menuFor(row0(8).toPoint()));
    ASSERT_TRUE(onWord);
    EXPECT_EQ(overlay->selectedText(), "world");
    EXPECT_EQ(items(onWord.get()), (QStringList{"Copy+", "Select All+"}));
    // An existing selection is kept.
    std::unique_ptr<QMenu> again(overlay->menuFor(row1(2).toPoint()));
    EXPECT_EQ(overlay->selectedText(), "world");
    // On a QR code: its payload, no menu.
    EXPECT_EQ(overlay->menuFor(at(340, 60).toPoint()), nullptr);
    EXPECT_EQ(clipboard(), "https://www.example.com/");
}

TEST_F(LiveTextOverlayViewTest, OnlyTheBuildKeysLayTheTextOutAgainAndDropTheSelection)
{
    dragged(row0(0), row0(4));
    LiveTextOverlayView::Inputs in = inputs();
    QImage other(400, 200, QImage::Format_RGB32);
    other.fill(Qt::black);
    in.image = other;
    overlay->apply(in);
    EXPECT_TRUE(overlay->selection()) << "a new image alone keeps it";
    in.containerSize = Size(800, 400);
    overlay->apply(in);
    EXPECT_FALSE(overlay->selection());
    EXPECT_EQ(overlay->size(), QSize(800, 400));
    EXPECT_EQ(overlay->lines()[0].box, Rect(80, 280, 400, 40));
}

TEST_F(LiveTextOverlayViewTest, PillsSuitTheBrightnessBehindEachLine)
{
    // Black on the left half: the rows there sample dark, the code on the white right light.
    QImage halves(400, 200, QImage::Format_RGB32);
    halves.fill(Qt::white);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 0));
    LiveTextOverlayView fresh(halves);
    LiveTextOverlayView::Inputs in = inputs();
    in.image = halves;
    fresh.apply(in);
    ASSERT_EQ(fresh.lineLuminance().size(), 4u);
    EXPECT_LT(fresh.lineLuminance()[3], 0.05);
    EXPECT_GT(fresh.lineLuminance()[2], 0.95);
    EXPECT_GT(fresh.lineLuminance()[0], 0.2) << "half over each";
    EXPECT_LT(fresh.lineLuminance()[0], 0.8);

    // Sampling outside the image gives 0; a small image is sampled as it is.
    EXPECT_EQ(LiveTextOverlayView::averageLuminance(Rect(500, 0, 20, 20), Size(400, 200), halves), 0);
    EXPECT_EQ(LiveTextOverlayView::downscaled(halves, 512).cacheKey(), halves.cacheKey());
    EXPECT_EQ(LiveTextOverlayView::downscaled(QImage(1025, 100, QImage::Format_RGB32), 512).size(), QSize(512, 50));

    // Light ground: a dark pill (black at 16 %); mostly dark ground: a light one (white at 14 %).
    const QImage drawn = overlay->grab().toImage();
    const QColor dark = drawn.pixelColor(row0(5).toPoint());
    EXPECT_LT(dark.lightness(), 10);
    EXPECT_NEAR(dark.alpha(), 41, 3);
    const QColor light = fresh.grab().toImage().pixelColor(row0(5).toPoint());
    EXPECT_GT(light.lightness(), 245);
    EXPECT_NEAR(light.alpha(), 36, 3);
    EXPECT_EQ(qAlpha(drawn.pixel(at(300, 180).toPoint())), 0) << "clear away from the text";
}

TEST_F(LiveTextOverlayViewTest, ASelectionOverARotatedLineIsOneTurnedBandAlongIt)
{
    // A line 200 long and 20 across, turned 45 degrees about (100, 20) in the container.
    OCR::OCRResult turned;
    turned.isOriented = true;
    OCRLine l = line(QStringLiteral("diagonal"), {0.25, 0.1, 0.375, 0.75});
    const double r = std::sqrt(0.5);
    l.quad = OCR::OCRQuad{{0.25, 0.1}, {0.25 + 200 * r / 400, 0.1 + 200 * r / 200}, {0.25 - 20 * r / 400, 0.1 + 20 * r / 200}};
    turned.lines = {l};
    turned.fullText = l.text;
    LiveTextOverlayView::Inputs in = inputs();
    in.result = turned;
    overlay->apply(in);
    key(Qt::Key_A);
    const QImage drawn = overlay->grab().toImage();
    const QColor accent = drawn.pixelColor(at(100 + 100 * r - 10 * r, 20 + 100 * r + 10 * r).toPoint());
    EXPECT_GT(accent.alpha(), 100) << "the middle of the turned line is highlighted";
    EXPECT_GT(accent.blue(), accent.red());
    EXPECT_LT(drawn.pixelColor(at(240, 30).toPoint()).alpha(), 10) << "a corner of its upright box is not";
}

TEST_F(LiveTextOverlayViewTest, WheelsAndOtherKeysGoOnToThePanTarget)
{
    QWheelEvent wheel(row0(1), overlay->mapToGlobal(row0(1)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay.get(), &wheel);
    EXPECT_EQ(receiver.wheels, 1);
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(receiver.keys, 1);
}

} // namespace
