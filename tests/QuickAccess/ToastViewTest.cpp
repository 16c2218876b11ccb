/*
 * Checks what the toast's widgets draw and how they react, without a controller. Content goes into
 * a ToastModel, a ToastView bound to it builds either the extracting or the result body, and the
 * tests compare sampled pixels, geometry and clicks. Changing the model while the view is up must
 * update the view in place. The remaining tests take the parts on their own: the badge's
 * animation, the wrapping and shortening of text, and the mask of a panel without a compositor.
 */
#include "ToastTestSupport.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Toasts/CloseAffordance.h"
#include "QuickAccess/Toasts/ExtractingBody.h"
#include "QuickAccess/Toasts/ResultBadge.h"
#include "QuickAccess/Toasts/ResultBody.h"
#include "QuickAccess/Toasts/ScanningBadge.h"
#include "QuickAccess/Toasts/ToastButton.h"
#include "QuickAccess/Toasts/ToastPanel.h"
#include "QuickAccess/Toasts/ToastTextLines.h"
#include "QuickAccess/Toasts/ToastView.h"
#include "common/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The 1440 × 900 placement: card at (30, 30) in a 442 × 136 panel.
ToastPlacement place()
{
    ToastPlacement p;
    p.topInset = 30;
    p.trailingInset = 12;
    return p;
}

const QSize panelSize(442, 136);
// Left middle of the badge, clear of its symbol.
const QPoint badgeSample(30 + 20, 30 + 38);
// The close button overhangs the card's corner by 8 and is 20 across, so its centre is at 30 - 8 +
// 10 = 32 on both axes.
const QPoint closeCentre(30 - 8 + 10, 30 - 8 + 10);
const QPoint shadowRoom(4, 4);
// Only 4 below the card's top edge, above the text and right of the badge, so it samples the bare
// card fill.
const QPoint emptyCard(30 + 200, 30 + 4);

// Compares each channel on its own and ignores alpha, so a transparent pixel can pass; alpha has
// to be checked separately where it matters.
bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

class ToastViewTest : public testing::Test {
protected:
    std::shared_ptr<ToastModel> model = std::make_shared<ToastModel>();
    std::vector<QRectF> frames;
    int closes = 0;
    std::unique_ptr<ToastView> view;

    // The content is set before the view exists, so the first body is already the right one. The
    // first style flag is on throughout, which keeps the pulse and the ring out of the sampled
    // pixels.
    void build(const ToastContent& content, bool translucent = true)
    {
        model->setContent(content);
        view = std::make_unique<ToastView>(
            model, QSizeF(400, 76), place(), ToastView::Style{true, translucent},
            [this](const QRectF& r) { frames.push_back(r); }, [this] { ++closes; });
        // Without this the grabbed image would have an opaque background, and the alpha test on
        // the shadow room would mean nothing.
        view->setAttribute(Qt::WA_TranslucentBackground);
        view->resize(panelSize);
        view->show();
        QCoreApplication::processEvents();
    }
    QImage image() const { return view->grab().toImage(); }

    void TearDown() override
    {
        // The view goes before the model and the counters its callbacks write to; after that the
        // deletions it left pending are delivered.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ToastViewTest, SpinnerBodyShowsTheScanningBadgeAndTheMessage)
{
    ToastContent content;
    content.message = QStringLiteral("Extracting text…");
    content.showsSpinner = true;
    build(content);
    ASSERT_NE(view->extractingBody(), nullptr);
    EXPECT_EQ(view->resultBody(), nullptr);
    EXPECT_EQ(view->extractingBody()->shownMessage(), QStringLiteral("Extracting text…"));
    EXPECT_FALSE(view->extractingBody()->badge()->isPulsing()) << "no pulse with reduce motion";

    const QImage img = image();
    EXPECT_TRUE(near(img.pixelColor(badgeSample), Theme::Colors::accent().current()));
    EXPECT_TRUE(near(img.pixelColor(emptyCard), ToastView::cardFill(false), 20)) << "dark card";
    EXPECT_LT(img.pixelColor(shadowRoom).alpha(), 40) << "the shadow room stays clear";
}

TEST_F(ToastViewTest, CardIsReportedAtItsRestFrameAndNeverAsZero)
{
    build(ToastContent{});
    ASSERT_FALSE(frames.empty());
    // The callback may fire more than once while the layout settles. Each report has to be usable,
    // since an empty rectangle passed on would leave the card with no area to hover.
    for (const QRectF& r : frames)
        EXPECT_FALSE(r.isEmpty());
    // The card's left edge follows from the panel width: 442 - 12 - 400 = 30.
    EXPECT_EQ(frames.back(), QRectF(30, 30, 400, 76));
}

TEST_F(ToastViewTest, ResultBodyShowsTintedBadgeAndButtonsInOrder)
{
    ToastContent content;
    content.message = QStringLiteral("Text copied to the clipboard");
    content.detail = QStringLiteral("Hello");
    content.iconTint = QColor(0xFF, 0x6B, 0x6B);
    // Each handler stores its own number, so the final value tells which button ran and not merely
    // that one did.
    int pressed = 0;
    content.actions.push_back(ToastAction{QUuid::createUuid(), QStringLiteral("Open link"), [&] { pressed = 1; }});
    content.actions.push_back(ToastAction{QUuid::createUuid(), QStringLiteral("Open editor"), [&] { pressed = 2; }});
    build(content);
    ResultBody* body = view->resultBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(near(image().pixelColor(badgeSample), QColor(0xFF, 0x6B, 0x6B)));

    ASSERT_EQ(body->buttons().size(), 2u);
    EXPECT_EQ(body->buttons()[0]->title(), QStringLiteral("Open link"));
    EXPECT_EQ(body->buttons()[1]->title(), QStringLiteral("Open editor"));
    EXPECT_LT(body->buttons()[0]->geometry().right(), body->buttons()[1]->geometry().left());
    // The extra 1 is there because QRect::right() is the last column inside the rectangle, one
    // less than left plus width.
    EXPECT_EQ(body->buttons()[1]->geometry().right(), 400 - 16 - 1) << "16 points from the card's edge";
    QTest::mouseClick(body->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(pressed, 2);
}

TEST_F(ToastViewTest, CloseButtonShowsAndTakesClicksOnlyWhileThePointerIsInside)
{
    build(ToastContent{});
    CloseAffordance* close = view->closeAffordance();
    // Taken before the pointer enters, as the reference for the brightness test below; the same
    // pixel has to become clearly lighter once the cross is drawn.
    const QColor hidden = image().pixelColor(closeCentre);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(close->testAttribute(Qt::WA_TransparentForMouseEvents));

    model->setPointerInside(true);
    const QColor shown = image().pixelColor(closeCentre);
    EXPECT_GT(shown.lightness(), hidden.lightness() + 60) << "the white cross shows";
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(ToastViewTest, SpinnerTurnsIntoTheResultOnTheSameCard)
{
    ToastContent content;
    content.message = QStringLiteral("Extracting text…");
    content.showsSpinner = true;
    build(content);
    ToastContent result;
    result.message = QStringLiteral("Text copied to the clipboard");
    result.copied = true;
    // Only the model is touched. The view has to notice by itself and swap the extracting body for
    // a result body, so the old accessor turns null.
    model->setContent(result);
    ASSERT_NE(view->resultBody(), nullptr);
    EXPECT_EQ(view->extractingBody(), nullptr);
    EXPECT_FALSE(view->resultBody()->badge()->showsRing()) << "no ring with reduce motion";
    EXPECT_TRUE(near(image().pixelColor(badgeSample), Theme::Colors::success().current()));
}

TEST_F(ToastViewTest, CopiedBadgeRingsOnceWhenItComesOnScreen)
{
    // The plain badge comes on screen first: by the time the copied one rings, its ring, were
    // there one, would be out too.
    ResultBadge plainBadge(QStringLiteral("checkmark"), Qt::green, false, false);
    plainBadge.show();
    ResultBadge badge(QStringLiteral("checkmark"), Qt::green, true, false);
    badge.show();
    // Showing the badge only starts the animation; the ring is not out yet at this point, and the
    // event loop has to run before it is.
    EXPECT_FALSE(badge.ringOut());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return badge.ringOut() && badge.bounced(); }, 10000));

    EXPECT_FALSE(plainBadge.ringOut());
    EXPECT_FALSE(plainBadge.bounced());
}

TEST_F(ToastViewTest, AMessageThatDoesNotFitWrapsToASecondLineWithOrWithoutADetail)
{
    ToastContent content;
    content.message = QStringLiteral("A rather long message that certainly does not fit on two lines of the toast card, not at all");
    for (const std::optional<QString>& detail : {std::optional<QString>(), std::optional<QString>(QStringLiteral("detail"))}) {
        content.detail = detail;
        // On the first pass there is no view yet and build() creates it; on the second this call
        // alone has to make the existing view lay out its text again, now with a detail.
        model->setContent(content);
        if (!view)
            build(content);
        const QStringList lines = view->resultBody()->messageLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("A rather")));
        EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << "the second line is shortened at its end";
    }
}

// The text's ink between the badge and the buttons, on black.
int textInk(ResultBody& body)
{
    QImage shot(body.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::black);
    // Drawing only the children leaves out the widget's own background, so the black fill stays
    // and light text stands out against it.
    body.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const int from = body.badge()->geometry().right() + 1;
    // Without buttons the text may run to the body's right edge.
    const int to = body.buttons().empty() ? body.width() : body.buttons().front()->geometry().left();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y) {
        // A pixel counts as one when its grey value is above 140, so faint edges of the letters
        // are left out and the sum measures solid strokes.
        for (int x = from; x < to; ++x)
            ink += qGray(shot.pixel(x, y)) > 140;
    }
    return ink;
}

TEST(ToastResultBodyTest, TheTextCaptureTitleIsDrawnWhole)
{
    // The text capture's toast: a title, a detail line and "Open editor" beside them.
    ToastContent content;
    content.message = QStringLiteral("Text copied to the clipboard");
    content.detail = QStringLiteral("Hello");
    content.detailStyle = ToastDetailStyle::preview;
    content.actions.push_back(ToastAction{QUuid::createUuid(), QStringLiteral("Open editor"), [] {}});
    ResultBody toast(content, true);
    toast.resize(400, 76);
    // The same body with room to spare draws every letter on one line.
    ResultBody roomy(content, true);
    roomy.resize(1400, 76);
    // Makes sure the reference really is one unbroken line; otherwise the ink compared below could
    // be short on both sides.
    ASSERT_EQ(roomy.messageLines(), QStringList{content.message});

    // The lines may be complete and still be cut off when painted, so this check is followed by
    // one on the drawn pixels. Both bodies draw the same detail, so a difference in ink points to
    // the title.
    EXPECT_EQ(toast.messageLines().join(QLatin1Char(' ')), content.message);
    const int whole = textInk(roomy);
    const int drawn = textInk(toast);
    EXPECT_NEAR(drawn, whole, whole * 0.04) << "the title lost letters";
}

TEST(ToastTextLinesTest, CompactKeepsBothEndsAndPreviewWrapsThenShortensTheEnd)
{
    const QFont font = Theme::Typography::caption();
    const QString path = QStringLiteral("~/Pictures/Screenshots/2026/December/a-very-long-folder-name/Screenshot 2026-12-21 at 16.30.00.png");
    // A path is shortened in the middle, so that its start and the file extension stay readable;
    // the arguments ask for a single line at most 200 wide.
    const QStringList compact = toastTextLines(path, font, 200, 1, Qt::ElideMiddle);
    ASSERT_EQ(compact.size(), 1);
    EXPECT_TRUE(compact[0].startsWith(QStringLiteral("~/Pic")));
    EXPECT_TRUE(compact[0].endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(compact[0].contains(QChar(0x2026)));

    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog and keeps running far beyond the edge of the card");
    // Only the last permitted line is shortened. The first one breaks normally and the ellipsis
    // stands at the end of the second.
    const QStringList preview = toastTextLines(text, font, 200, 2, Qt::ElideRight);
    ASSERT_EQ(preview.size(), 2);
    EXPECT_TRUE(preview[0].startsWith(QStringLiteral("The quick")));
    EXPECT_TRUE(preview[1].endsWith(QChar(0x2026)));

    // Two lines are a maximum: text that fits comes back as one, with no empty line added.
    EXPECT_EQ(toastTextLines(QStringLiteral("short"), font, 200, 2, Qt::ElideRight), QStringList{QStringLiteral("short")});
}

TEST(ToastPanelTest, WithoutACompositorOnlyTheCardIsDrawn)
{
    auto model = std::make_shared<ToastModel>();
    Platform::Fake::FakeWindowRoles roles;
    // Set before the panel is built. Without a compositor the window has no translucency, so the
    // shadow margin has to be cut away with a mask or it would appear as a solid frame.
    roles.setCompositorPresent(false);
    auto* view = new ToastView(model, QSizeF(400, 76), place(), ToastView::Style{true, false}, {}, {});
    ToastPanel panel(view, QRect(QPoint(998, 6), panelSize), roles); // takes the view
    EXPECT_TRUE(panel.mask().contains(QPoint(230, 68)));
    EXPECT_FALSE(panel.mask().contains(shadowRoom));
    // Just one pixel inside the card's rectangle on both axes, so a mask made from the plain
    // rectangle would contain it.
    EXPECT_FALSE(panel.mask().contains(QPoint(31, 31))) << "the card's rounded corner";

    model->setPointerInside(true);
    // The mask has to follow the model: the close button reaches beyond the card and would be
    // clipped if the mask stayed as it was.
    EXPECT_TRUE(panel.mask().contains(closeCentre)) << "the close button is drawn while shown";

    // Alpha is 0 before the panel is brought to the front, so orderFront() must not map it either;
    // raising the alpha to 1 is then enough to make it visible.
    panel.setAlpha(0);
    panel.orderFront();
    EXPECT_FALSE(panel.isVisible()) << "nothing can be translucent: alpha 0 unmaps";
    panel.setAlpha(1);
    EXPECT_TRUE(panel.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
