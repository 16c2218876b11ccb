// The first-run window's content drawn offscreen: each step's page, its footer and its dots.

#include "OnboardingFakes.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/CornerBrackets.h"
#include "DesignSystem/HelpMark.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/AutoCloseStepPage.h"
#include "Onboarding/GlowingGlyph.h"
#include "Onboarding/MenuBarStepPage.h"
#include "Onboarding/OnboardingFooter.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/PermissionRequestView.h"
#include "Onboarding/PermissionStepPage.h"
#include "Onboarding/PlacementStepPage.h"
#include "Onboarding/StatusChip.h"
#include "Settings/Controls/AutoCloseSegments.h"
#include "Settings/Controls/PreviewPlacementPicker.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Builds real views over the fake environment and inspects them through their widgets and rendered
// pixels. Widget positions are in logical pixels and rendered images in device pixels, so a
// position is multiplied by the image's device pixel ratio before a pixel is read.
class OnboardingViewTest : public OnboardingTest {
protected:
    // The view at `step`, shown and laid out.
    std::unique_ptr<OnboardingView> viewAt(OnboardingStep step)
    {
        store().set(PreferenceKeys::onboardingStep, rawValue(step));
        // Overrides whatever the test set before. The permission step opens only without access,
        // and the later steps only with it, so a test that needs another value must set it after
        // this call.
        access = step != OnboardingStep::permission;
        // A fixed menu gives the tray page the same entries to lay out in each test.
        env.trayMenu = [] {
            return QList<TrayPicture::MenuItem>{{QStringLiteral("Capture Area"), QStringLiteral("rectangle.dashed"),
                                                 QStringLiteral("Ctrl+Shift+4"), true},
                                                {},
                                                {QStringLiteral("Quit Morvex"), QStringLiteral("xmark.square"), QStringLiteral("Ctrl+Q"), true}};
        };
        auto view = std::make_unique<OnboardingView>(env, OnboardingFlow::Hooks{});
        view->show();
        // A page has its final geometry only after the window is exposed and pending events have
        // run, so tests may measure and render as soon as this returns.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        TestSupport::runTurns(); // its layout settles
        return view;
    }

    // Kept for a look when MORVEX_RENDER_DIR names a folder.
    static QImage render(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        const QString folder = qEnvironmentVariable("MORVEX_RENDER_DIR");
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        return image;
    }
};

TEST_F(OnboardingViewTest, EachStepDrawsItsPageWithOnlyItsOwnDotInTheAccent)
{
    // The dark variant is the one to compare with, since the first-run window is drawn dark
    // whatever the desktop uses.
    const QColor accent = Theme::Colors::accent().dark();
    for (const OnboardingStep step : allOnboardingSteps) {
        SCOPED_TRACE(rawValue(step));
        auto view = viewAt(step);
        ASSERT_EQ(view->flow().step(), step);
        const QImage image = render(*view, QStringLiteral("first-run-step-%1").arg(rawValue(step)));
        // The grab is in device pixels: at a ratio of 2 the image must measure 2160 by 1280.
        ASSERT_EQ(image.size(), QSize(1080, 640) * image.devicePixelRatio());
        const QList<QColor> dots = view->footer().dotColors();
        // Dots run in step order, so the index of the accent dot is the step's raw value; on
        // placement, dot 2 and no other.
        for (int i = 0; i < dots.size(); ++i)
            EXPECT_EQ(dots[i] == accent, i == rawValue(step)) << "dot " << i;
        // The accent dot is drawn in the middle of the footer.
        const QPoint footer = view->footer().geometry().topLeft();
        // Five dots with four gaps between them. Half of what is left of the width of 1080 is the
        // left edge of the row, and each step adds one dot and one gap.
        const int total = 5 * OnboardingFooter::dotSide + 4 * OnboardingFooter::dotSpacing;
        const QPointF centre(footer.x() + (1080 - total) / 2.0 + rawValue(step) * (OnboardingFooter::dotSide + OnboardingFooter::dotSpacing) + 3.5,
                             footer.y() + view->footer().height() / 2.0 + 1);
        // Reads the drawn pixel as well as the reported colours, so a footer that reports the
        // right dot but paints it elsewhere fails.
        EXPECT_EQ(image.pixelColor((centre * image.devicePixelRatio()).toPoint()).rgb(), accent.rgb());
    }
}

TEST_F(OnboardingViewTest, TheCornerBracketsKeepClearOfTheFooter)
{
    for (const OnboardingStep step : {OnboardingStep::permission, OnboardingStep::tryIt, OnboardingStep::menuBar}) {
        SCOPED_TRACE(rawValue(step));
        auto view = viewAt(step);
        const auto* brackets = view->findChild<CornerBrackets*>();
        ASSERT_TRUE(brackets);
        const QRect footer = view->footer().geometry();
        EXPECT_LE(brackets->geometry().bottom(), footer.top()) << "the lower brackets run through the footer";
        // The upper bound alone would pass for brackets far too short, so their lower edge must
        // also lie within 40 pixels of the footer.
        EXPECT_GT(brackets->geometry().bottom(), footer.top() - 40) << "but stand just above it";
        EXPECT_EQ(brackets->geometry().top(), 32);
    }
}

// Whether any pixel of `area` in the image is `color`.
bool shows(const QImage& image, const QRect& area, const QColor& color)
{
    const double ratio = image.devicePixelRatio();
    for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y) {
        for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
            // The match is exact, so edge pixels blended with the background don't count; one
            // pixel of the solid colour is enough.
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
        }
    }
    return false;
}

TEST_F(OnboardingViewTest, ThePermissionWindowsSymbolTakesTheColourOfItsStep)
{
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "asking");
        // Set before the view is built, so that it opens in the state under test.
        access = granted;
        PermissionRequestView view(env);
        view.show();
        const QImage image = render(view, granted ? QStringLiteral("permission-granted") : QStringLiteral("permission-ask"));
        // The symbol may sit inside nested widgets, so its origin is mapped to the view, which is
        // what the image shows.
        const QRect symbol(view.statusSymbol().mapTo(&view, QPoint()), view.statusSymbol().size());
        EXPECT_EQ(shows(image, symbol, Theme::Colors::success().dark()), granted);
        // Each colour must be present in its own state and absent in the other, so a symbol drawn
        // in both colours fails as well.
        EXPECT_EQ(shows(image, symbol, Theme::Colors::accent().dark()), !granted);
    }
}

TEST_F(OnboardingViewTest, ThePermissionPageKeepsItsLayoutWhenAccessArrives)
{
    // With a settings page to open, the permission page has its action button; the later check
    // that it is gone would mean little without one.
    env.screenAccessSettings = QUrl(QStringLiteral("settings://privacy/screen"));
    auto view = viewAt(OnboardingStep::permission);
    auto* page = qobject_cast<PermissionStepPage*>(view->page());
    ASSERT_TRUE(page);
    render(*view, QStringLiteral("first-run-step-0-with-button"));
    ASSERT_TRUE(page->actionButton());
    EXPECT_EQ(view->defaultButton(), page->actionButton());
    // Both places are noted as values now, because the page is fetched anew after the flow has
    // left the step and come back.
    const QPoint hint = page->hint().pos();
    const QPoint chip = page->statusChip().geometry().center();

    access = true;
    view->flow().permissionTick();
    ASSERT_EQ(view->flow().step(), OnboardingStep::tryIt) << "the same tick moves on";
    view->flow().back();
    // The flow went to try-it and back, so the pointer taken earlier may no longer be the page on
    // show.
    page = qobject_cast<PermissionStepPage*>(view->page());
    ASSERT_TRUE(page);
    TestSupport::runTurns(); // the page's layout settles
    render(*view, QStringLiteral("first-run-step-0-granted"));
    EXPECT_EQ(page->actionButton(), nullptr);
    EXPECT_EQ(view->defaultButton(), nullptr) << "Return does nothing on this page now";
    EXPECT_FALSE(page->isHintVisible());
    EXPECT_EQ(page->hint().pos(), hint) << "the hint keeps its place";
    // The centre is compared and not the whole rectangle, because the chip's text changes and its
    // width may change with it.
    EXPECT_EQ(page->statusChip().geometry().center(), chip);
    EXPECT_EQ(page->statusChip().text(), QStringLiteral("Permission granted"));
}

// On a display whose pixels cannot be read the page says why in place of asking, and neither
// the button nor the hint to switch access on shows.
TEST_F(OnboardingViewTest, ThePermissionPageSaysWhyWhereAccessCanNeverBeHad)
{
    const QString why = QStringLiteral("Screen grabs need a 24- or 32-bit display.");
    env.screenAccessSettings = QUrl(QStringLiteral("settings://privacy/screen"));
    // Captures `why` by reference. The view is declared after the string and so is destroyed
    // before it.
    env.screenAccessProblem = [&] { return std::optional<QString>(why); };
    auto view = viewAt(OnboardingStep::permission);
    auto* page = qobject_cast<PermissionStepPage*>(view->page());
    ASSERT_TRUE(page);
    QStringList texts;
    // Gathers the text of each label on the page, so the test doesn't depend on which label
    // carries the reason.
    for (const QLabel* label : page->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(why)) << qPrintable(texts.join(QStringLiteral(" | ")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Allow Morvex to capture your screen in your desktop's settings.")));
    // A settings address is set above, so it is the problem that keeps the button away and not the
    // lack of a page to open.
    EXPECT_EQ(page->actionButton(), nullptr);
    EXPECT_FALSE(page->isHintVisible());
}

TEST_F(OnboardingViewTest, AFailedRelaunchSaysWhyInFullUnderTheButton)
{
    access = true;
    // A path where no program exists makes the relaunch fail, so the test process isn't replaced
    // or doubled.
    env.relaunchTarget = [] { return Relauncher::Target{QStringLiteral("/nonexistent/morvex"), {}}; };
    PermissionRequestView view(env);
    view.show();
    view.relaunch();
    // The failure may arrive after `relaunch()` returns, so the test waits for the text and gives
    // up if it doesn't come.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !view.relaunchFailure().isEmpty(); }));
    TestSupport::runTurns(); // the layout makes room for it
    render(view, QStringLiteral("permission-relaunch-failed"));
    // Relies on the failure line being the last label among the view's children; a label added
    // after it would be picked up instead.
    const auto* line = view.findChildren<QLabel*>().constLast();
    ASSERT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Morvex could not start again")));
    // A wrapped label given too little height loses its lower lines. The height it needs depends
    // on its width, so the two are compared at the width the layout gave it.
    EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "no line of it cut off";
    EXPECT_TRUE(view.rect().contains(QRect(line->mapTo(&view, QPoint()), line->size())));
}

// The preview steps show the settings' own controls over the stored keys, drawn dark in the
// dark window even on a light desktop.
TEST_F(OnboardingViewTest, ThePreviewStepsShowTheStoredCornerAndDurationDrawnDark)
{
    // A light desktop for this test only, whatever it ends with.
    struct LightDesktop {
        // Copied before the constructor body runs, so it holds the palette as it was before the
        // light one is set.
        QPalette saved = QApplication::palette();
        LightDesktop()
        {
            QPalette light = saved;
            light.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
            QApplication::setPalette(light);
        }
        ~LightDesktop() { QApplication::setPalette(saved); }
    } desktop;
    // Checks that the light palette took effect; on a dark desktop the dark pixels checked below
    // would prove nothing.
    ASSERT_FALSE(Appearance::isDark());

    const struct {
        const char* name;
        QVariant corner;   // stored "previewPosition"; none: untouched
        QVariant duration; // stored "previewDurationSeconds"; none: untouched
        PreviewPosition shownCorner;
        // Index of the selected segment. A stored 30 seconds is segment 3 and -1, forever, is
        // segment 4; a missing or unknown duration such as 7 falls back to segment 0.
        int shownSegment;
    } cases[] = {
        {"untouched", {}, {}, PreviewPosition::bottomRight, 0},
        {"chosen", QStringLiteral("topLeft"), 30.0, PreviewPosition::topLeft, 3},
        {"forever", QStringLiteral("bottomLeft"), -1.0, PreviewPosition::bottomLeft, 4},
        {"no such choice", QStringLiteral("middle"), 7.0, PreviewPosition::bottomRight, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that leave a key untouched store an invalid variant, which the controls must treat
        // as no choice.
        store().set(PreferenceKeys::previewPosition, c.corner);
        store().set(PreferenceKeys::previewDurationSeconds, c.duration);

        auto view = viewAt(OnboardingStep::placement);
        auto* placement = qobject_cast<PlacementStepPage*>(view->page());
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->picker().chosenCorner(), c.shownCorner);
        EXPECT_FALSE(placement->picker().showsPulse()) << "reduce motion reaches the control";
        const QImage placed = render(*view, QStringLiteral("first-run-placement-%1").arg(QLatin1String(c.name)));
        // The middle of the miniature screen, mapped from the picker to the view before it is
        // scaled to device pixels.
        const QPoint face = placement->picker().mapTo(view.get(), placement->picker().screenRect().center());
        EXPECT_LT(placed.pixelColor(face * placed.devicePixelRatio()).lightnessF(), 0.5) << "the miniature screen";

        // Replaces the first view, which destroys it along with its page; `placement` must not be
        // used from here on.
        view = viewAt(OnboardingStep::autoClose);
        auto* autoClose = qobject_cast<AutoCloseStepPage*>(view->page());
        ASSERT_TRUE(autoClose);
        EXPECT_EQ(autoClose->segments().selected(), c.shownSegment);
        const QImage timed = render(*view, QStringLiteral("first-run-duration-%1").arg(QLatin1String(c.name)));
        // The chosen segment has its own fill, so an unchosen one is sampled: segment 2, or 1 if 2
        // is the chosen one. The rows here choose 0, 3 and 4, so each samples 2.
        const int other = c.shownSegment == 2 ? 1 : 2;
        const QPoint track = autoClose->segments().mapTo(view.get(), autoClose->segments().segmentRect(other).topLeft() + QPoint(4, 4));
        EXPECT_LT(timed.pixelColor(track * timed.devicePixelRatio()).lightnessF(), 0.5) << "an unchosen segment";
        // Showing the choice stores nothing.
        EXPECT_EQ(store().storedObject(PreferenceKeys::previewDurationSeconds).value_or(QVariant()), c.duration);
        // A fallback is shown but not written back: after the last row the store still holds
        // "middle" and 7. `value_or` makes a missing value and an invalid one compare alike for
        // the untouched row.
        EXPECT_EQ(store().storedObject(PreferenceKeys::previewPosition).value_or(QVariant()), c.corner);
    }
}

// Qt's complaints about painting while it lives; every other message goes on as before.
class PainterComplaints {
public:
    PainterComplaints()
    {
        s_seen.clear();
        s_previous = qInstallMessageHandler(&PainterComplaints::handle);
    }
    ~PainterComplaints() { qInstallMessageHandler(s_previous); }
    // A copy would put the earlier handler back when it died, while the first object was still
    // meant to be listening.
    PainterComplaints(const PainterComplaints&) = delete;
    PainterComplaints& operator=(const PainterComplaints&) = delete;
    const QStringList& seen() const { return s_seen; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QStringLiteral("QPainter")) || message.contains(QStringLiteral("Painter not active")))
            s_seen.append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList s_seen;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST_F(OnboardingViewTest, PagingThroughTheFirstRunPaintsWithoutPainterFaults)
{
    reduceMotion = false; // the pages fade into each other
    // Declared before the view, so it is destroyed after it and also hears complaints made while
    // the view is torn down.
    PainterComplaints complaints;
    auto view = viewAt(OnboardingStep::tryIt);
    // A frame of the fade painted at once, the others as it runs, and the page after it.
    const auto paintTheFade = [&] {
        // `repaint` paints before it returns, which catches a frame of the fade in progress;
        // `update` would only ask for one later.
        view->repaint();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !view->isFading(); }));
        view->repaint();
    };
    // Forward through every step, then back to the first, each page fading in over the last.
    view->footer().skipButton().click();
    // The click that leads to a step comes before its round: Skip leads to placement, and each
    // round then checks the arrival and clicks on. The last step is left alone, since its primary
    // button finishes the first run.
    for (const OnboardingStep expected : {OnboardingStep::placement, OnboardingStep::autoClose, OnboardingStep::menuBar}) {
        SCOPED_TRACE(rawValue(expected));
        paintTheFade();
        ASSERT_EQ(view->flow().step(), expected);
        if (expected != OnboardingStep::menuBar)
            view->footer().primaryButton().click();
    }
    access = false; // so that the permission step, once back there, stays
    // Four clicks lead from the menu bar step (4) down to the permission step (0).
    for (int back = 0; back < 4; ++back) {
        view->footer().backButton().click();
        paintTheFade();
    }
    EXPECT_EQ(view->flow().step(), OnboardingStep::permission);
    EXPECT_TRUE(complaints.seen().isEmpty()) << complaints.seen().join(QLatin1Char('\n')).toStdString();
}

// The last line of a wrapped label as it lays its text out.
QString lastLine(const QLabel& label)
{
    // A label doesn't tell where its lines break, so its text is laid out again in a document with
    // the same font, format and width.
    QTextDocument document;
    document.setDefaultFont(label.font());
    // A document has a margin by default, which would narrow the lines and move the breaks.
    document.setDocumentMargin(0);
    if (label.textFormat() == Qt::RichText)
        document.setHtml(label.text());
    else
        document.setPlainText(label.text());
    document.setTextWidth(label.contentsRect().width());
    // Asking for the size makes the document do its layout; before that the block may have no
    // lines to read.
    document.size(); // laid out
    const QTextBlock block = document.lastBlock();
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {};
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    // A line's start and length count within its block, so they are applied to the block's text.
    // The trim removes the space left at a break, which would otherwise pass for a gap between
    // words.
    return block.text().mid(line.textStart(), line.textLength()).trimmed();
}

TEST_F(OnboardingViewTest, NoWrappedTextOfTheFirstRunEndsOnAWordAlone)
{
    int wrapped = 0;
    for (const OnboardingStep step : allOnboardingSteps) {
        SCOPED_TRACE(rawValue(step));
        auto view = viewAt(step);
        QList<QLabel*> labels = view->findChildren<QLabel*>();
        // The help marks' explanations, as their popovers show them.
        for (HelpMark* mark : view->findChildren<HelpMark*>()) {
            // Opens the explanation, whose labels belong to the popover and are added to the list
            // apart from the view's own.
            mark->click();
            ASSERT_TRUE(mark->popover());
            labels += mark->popover()->findChildren<QLabel*>();
        }
        for (const QLabel* label : labels) {
            // Asks about visibility within the label's own window, as the labels come from the
            // view and from popovers. Labels that are hidden or don't wrap have no last line to
            // judge.
            if (!label->wordWrap() || !label->isVisibleTo(label->window()))
                continue;
            ++wrapped;
            const QString last = lastLine(*label);
            // A space within the trimmed line means at least two words: "your screen" passes and
            // "screen" fails. A non-breaking space counts too, since it joins two words that stay
            // on one line.
            EXPECT_TRUE(last.contains(QLatin1Char(' ')) || last.contains(QChar(0x00A0)))
                << "\"" << label->text().toStdString() << "\" ends on \"" << last.toStdString() << '"';
        }
        for (HelpMark* mark : view->findChildren<HelpMark*>())
            mark->click();
    }
    // Guards against a test that passes because it found no wrapped text to look at.
    EXPECT_GE(wrapped, 3);
}

TEST_F(OnboardingViewTest, TheTrayPagesArrowPointsToTheEdgeTheTrayIsOn)
{
    const QColor accent = Theme::Colors::accent().dark();
    // Accent ink in rows [from, to) of the arrow's box.
    const auto inkIn = [&](const QImage& image, const QRectF& arrow, double from, double to) {
        const double ratio = image.devicePixelRatio();
        int ink = 0;
        for (int y = int(arrow.top() + from * arrow.height()); y < int(arrow.top() + to * arrow.height()); ++y) {
            for (int x = int(arrow.left()); x < int(arrow.right()); ++x) {
                const QColor p = image.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
                // Adds one for a pixel whose three channel differences sum to less than 90, so
                // slightly blended edges count as ink: 20, 30 and 30 make 80 and count, while 40,
                // 30 and 30 make 100 and don't.
                ink += std::abs(p.red() - accent.red()) + std::abs(p.green() - accent.green()) + std::abs(p.blue() - accent.blue()) < 90;
            }
        }
        return ink;
    };
    for (const Qt::Edge edge : {Qt::TopEdge, Qt::BottomEdge}) {
        const bool bottom = edge == Qt::BottomEdge;
        SCOPED_TRACE(bottom ? "tray at the bottom" : "tray at the top");
        // The edge is captured by value, because the hook stays in `env` after this round of the
        // loop has ended.
        env.trayEdge = [edge] { return edge; };
        auto view = viewAt(OnboardingStep::menuBar);
        const auto* page = qobject_cast<MenuBarStepPage*>(view->page());
        ASSERT_TRUE(page);
        const TrayPicture& picture = page->picture();
        const TrayPicture::Layout l = picture.layout();
        EXPECT_EQ(picture.arrowSymbol(), bottom ? "arrow.down" : "arrow.up");
        // The arrow lies beyond the strip on the tray's side; the menu opens on the other.
        EXPECT_EQ(l.arrow.top() > l.strip.bottom(), bottom);
        // Each comparison is matched against `bottom`, so both rounds share the checks: with the
        // tray at the bottom the menu must end above the strip, and with it at the top it must
        // not.
        EXPECT_EQ(l.menu.bottom() < l.strip.top(), bottom);
        EXPECT_EQ(l.menu.top() > l.strip.bottom(), !bottom);
        const QRectF drawing(QPointF(0, 0), l.size);
        EXPECT_TRUE(drawing.contains(l.menu) && drawing.contains(l.arrow) && drawing.contains(l.strip));
        // Drawn so: the head, wide, at the end that points.
        const QImage image = render(const_cast<TrayPicture&>(picture), bottom ? QStringLiteral("tray-bottom") : QStringLiteral("tray-top"));
        // The arrow's box is split into the two fifths at the pointing end and the two at the
        // other, and the middle fifth is left out. For a tray at the bottom the head is in rows 60
        // to 100 percent and the tail in 0 to 40.
        const int head = inkIn(image, l.arrow, bottom ? 0.6 : 0.0, bottom ? 1.0 : 0.4);
        const int tail = inkIn(image, l.arrow, bottom ? 0.0 : 0.6, bottom ? 0.4 : 1.0);
        // The head must lead by more than four pixels, so small differences in edge smoothing
        // can't decide the result.
        EXPECT_GT(head, tail + 4) << "head " << head << ", tail " << tail;
    }
}

// A pick on either step is the setting at once, and moving through the steps keeps it.
TEST_F(OnboardingViewTest, APickOnAPreviewStepIsStoredAndKeptThroughTheFlow)
{
    auto view = viewAt(OnboardingStep::placement);
    auto* placement = qobject_cast<PlacementStepPage*>(view->page());
    ASSERT_TRUE(placement);
    // Zones and segments are found by object name, so renaming those objects breaks this test.
    auto* zone = placement->findChild<QAbstractButton*>(QStringLiteral("zone.topRight"));
    ASSERT_TRUE(zone);
    QTest::mouseClick(zone, Qt::LeftButton);
    // Read before any button of the footer is pressed, so it is the pick itself that stores the
    // corner.
    EXPECT_EQ(store().string(PreferenceKeys::previewPosition), QStringLiteral("topRight"));

    view->footer().primaryButton().click();
    ASSERT_EQ(view->flow().step(), OnboardingStep::autoClose);
    auto* autoClose = qobject_cast<AutoCloseStepPage*>(view->page());
    ASSERT_TRUE(autoClose);
    auto* segment = autoClose->findChild<QAbstractButton*>(QStringLiteral("segment.15s"));
    ASSERT_TRUE(segment);
    QTest::mouseClick(segment, Qt::LeftButton);
    EXPECT_EQ(store().doubleValue(PreferenceKeys::previewDurationSeconds), 15.0);

    view->footer().backButton().click();
    // Going back shows a page that has to be fetched again; its picker must take the chosen corner
    // from the store.
    placement = qobject_cast<PlacementStepPage*>(view->page());
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->picker().chosenCorner(), PreviewPosition::topRight);
    view->footer().primaryButton().click();
    // The first click leads from placement to duration and this one on to the menu bar step,
    // passing both choices without touching them.
    view->footer().primaryButton().click();
    ASSERT_EQ(view->flow().step(), OnboardingStep::menuBar);
    // Destroys the view before the last checks, so a write made while it closes would show up in
    // them.
    view.reset();
    EXPECT_EQ(store().string(PreferenceKeys::previewPosition), QStringLiteral("topRight"));
    EXPECT_EQ(store().doubleValue(PreferenceKeys::previewDurationSeconds), 15.0);
}

} // namespace
