/*
 * Checks the style controls of the editor, from the popover a click opens to what a chosen row
 * leaves in the model and in the stored preferences. The fixture keeps one view model and a
 * visible host widget; controls come from the factory, and pointer movement is imitated with enter
 * and leave events. One parameterised test runs the same sequence of hover, leave, Escape and
 * click over six popovers. The other tests cover row marks, digit keys, the count of open
 * popovers, redaction, and the painted samples and glyphs.
 */
#include "EditorViewModelTestSupport.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorFillStyleControl.h"
#include "Editor/Window/EditorRedactTypeControl.h"
#include "Editor/Window/EditorSizeControl.h"
#include "Editor/Window/EditorStyleControls.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorStyleRow.h"
#include "Editor/Window/EditorTextStyleControl.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using EditorViewModelTestSupport::textAt;
using Kind = Annotation::Kind;
using Fill = Annotation::FillStyle;
using TextStyle = Annotation::TextStyle;
using Family = EditorSizeControl::Family;

// The shared preferences store, where the controls put the value of a clicked row.
Platform::DefaultsStore& store() { return Preferences::shared().defaults(); }

// Sends an enter event straight to the widget, so the test does not depend on where the real
// pointer is. The event carries the same point in widget, window and screen coordinates, and is
// handled before the call returns.
void hover(QWidget* w)
{
    QEnterEvent enter(QPointF(2, 2), w->mapTo(w->window(), QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

void unhover(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

class StyleControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        vm = std::make_unique<EditorViewModel>(capture({400, 300}), Platform::Size(400, 300), QList<Annotation>());
        host = std::make_unique<QWidget>();
        host->resize(400, 80);
        host->show();
    }
    void TearDown() override
    {
        // The controls were made with a reference to the model, so they go while it still exists.
        // Running the deferred deletes here keeps leftover widgets out of the next test.
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Two selected annotations, as if drawn and then selected.
    void selectTwo(const Annotation& a, const Annotation& b)
    {
        // The annotations have to be in the model before their IDs can be selected.
        vm->setAnnotations({a, b});
        vm->setSelectedIDs({a.id, b.id});
    }
    // Makes a control as the palette would. The kind must be one the factory has a widget for,
    // since the result is used without a null check; a widget that is no EditorStyleButton gives
    // null.
    EditorStyleButton* make(EditorStyleControlKind kind)
    {
        QWidget* w = EditorStyleControls::factory(*vm)(kind, host.get());
        // Qt keeps a child added to a visible parent hidden until it is shown.
        w->show();
        return qobject_cast<EditorStyleButton*>(w);
    }
    // Opens the popover with a click and returns its rows, or an empty list if there is no
    // popover. The list itself is entered first, as a real pointer would cross it before it
    // reaches a row.
    QList<EditorStyleRow*> open(EditorStyleButton& control)
    {
        QTest::mouseClick(&control, Qt::LeftButton);
        EXPECT_TRUE(control.showPopover());
        EditorStylePopover* popover = control.popover();
        if (!popover)
            return {};
        QApplication::processEvents();
        hover(popover->findChild<EditorStyleList*>());
        return popover->findChildren<EditorStyleRow*>();
    }
    // Leaves the rows before the list around them. Tests use this to have a preview taken back
    // while the popover stays open.
    void leaveList(EditorStyleButton& control)
    {
        auto* list = control.popover()->findChild<EditorStyleList*>();
        for (auto* row : list->findChildren<EditorStyleRow*>())
            unhover(row);
        unhover(list);
    }
    // Counts by undoing, so the model is back at its oldest state afterwards. Check the changed
    // values before calling this.
    int undoSteps() { return EditorViewModelTestSupport::undoSteps(*vm); }

    std::unique_ptr<EditorViewModel> vm;
    std::unique_ptr<QWidget> host;
};

// One popover control, from what it shows to what a row leaves behind.
struct ProtocolCase {
    const char* name;
    EditorStyleControlKind kind;
    std::function<std::pair<Annotation, Annotation>()> annotations;
    int row; // the row hovered and clicked
    // Reading the value as text lets one test compare widths, font sizes, fill styles and kinds
    // alike.
    std::function<QString(const Annotation&)> value; // what the row changes, as text
    QString before;
    QString after;
    QString storedKey;
    // May differ from the value in the annotation: for text the stored width is 18 while the font
    // size becomes 90, five times as much.
    QString stored;
};

// Gives whole numbers without decimals, 6 and not 6.0, to match the texts in the table.
QString number(double v) { return QString::number(v); }

class StylePopoverProtocol : public StyleControlTest, public testing::WithParamInterface<ProtocolCase> {};

// Goes through one popover three times: hover and leave, hover and Escape, hover and click. The
// first two must leave no trace in the model, the history or the preferences, so that the single
// undo step at the end can come from the click alone.
TEST_P(StylePopoverProtocol, HoverPreviewsLeavingRevertsEscapeKeepsAllAndAClickIsOneUndoStep)
{
    const ProtocolCase& c = GetParam();
    const auto [a, b] = c.annotations();
    selectTwo(a, b);
    EditorStyleButton* control = make(c.kind);
    ASSERT_NE(control, nullptr);
    // Reads the model afresh at each call; both selected annotations must change together, hence
    // the two equal entries expected.
    const auto values = [&] {
        QStringList v;
        for (const Annotation& x : vm->annotations())
            v << c.value(x);
        return v;
    };
    ASSERT_EQ(values(), QStringList({c.before, c.before}));

    // Hover, then leave the list: shown at once, then back, with no undo step.
    QList<EditorStyleRow*> rows = open(*control);
    // Guards the index used below, since reading past the end of the list would stop the whole
    // test program.
    ASSERT_GT(rows.size(), c.row);
    EXPECT_EQ(vm->stylePopoverCount(), 1);
    hover(rows[c.row]);
    EXPECT_EQ(values(), QStringList({c.after, c.after}));
    EXPECT_FALSE(rows[c.row]->isActive()) << "the mark stays on the value from before the preview";
    leaveList(*control);
    EXPECT_EQ(values(), QStringList({c.before, c.before}));

    // Hover again and close with Escape: nothing kept.
    hover(control->popover()->findChild<EditorStyleList*>());
    hover(rows[c.row]);
    QTest::keyClick(control->popover(), Qt::Key_Escape);
    EXPECT_FALSE(control->showPopover());
    EXPECT_EQ(vm->stylePopoverCount(), 0);
    EXPECT_EQ(values(), QStringList({c.before, c.before}));
    EXPECT_FALSE(vm->canUndo());
    // This relies on the key being unset when the test starts, so a preview that wrote to the
    // store would show here.
    EXPECT_FALSE(store().isStored(c.storedKey));

    // A click keeps it as one undo step, stores it and closes the popover.
    rows = open(*control);
    hover(rows[c.row]);
    QTest::mouseClick(rows[c.row], Qt::LeftButton);
    EXPECT_FALSE(control->showPopover());
    EXPECT_EQ(vm->stylePopoverCount(), 0);
    EXPECT_EQ(values(), QStringList({c.after, c.after}));
    EXPECT_EQ(store().object(c.storedKey).toString(), c.stored);
    // The hover before the click has already changed the annotations, so this also shows that
    // preview and click do not add a step each.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(values(), QStringList({c.before, c.before})) << "undo goes back to before the popover opened";
}

Annotation arrow(double width) { return spanning(Kind::arrow, {10, 10}, {90, 60}, width); }

// Rows count from 0, so row 5 is the sixth. The annotations are made by functions, and so when the
// test runs and not while the table is set up. Each name becomes part of a test name, for which
// GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryPopover, StylePopoverProtocol,
    testing::Values(
        ProtocolCase{"StrokeWidth", EditorStyleControlKind::strokeWidth, [] { return std::pair{arrow(6), arrow(6)}; }, 5,
                     [](const Annotation& a) { return number(a.lineWidth); }, "6", "18",
                     PreferenceKeys::toolStrokeWidthPrefix + "arrow", "18"},
        ProtocolCase{"StepSize", EditorStyleControlKind::stepSize,
                     [] {
                         return std::pair{spanning(Kind::step, {40, 40}, {40, 40}, 4), spanning(Kind::step, {80, 40}, {80, 40}, 4)};
                     },
                     0, [](const Annotation& a) { return number(a.lineWidth); }, "4", "2",
                     PreferenceKeys::toolStrokeWidthPrefix + "step", "2"},
        ProtocolCase{"FontSize", EditorStyleControlKind::fontSize, [] { return std::pair{textAt({20, 200}), textAt({20, 100})}; }, 6,
                     [](const Annotation& a) { return number(a.fontSize); }, "20", "90",
                     PreferenceKeys::toolStrokeWidthPrefix + "text", "18"},
        ProtocolCase{"FillStyle", EditorStyleControlKind::fillStyle,
                     [] {
                         return std::pair{spanning(Kind::ellipse, {10, 10}, {60, 60}), spanning(Kind::ellipse, {100, 10}, {160, 60})};
                     },
                     3, [](const Annotation& a) { return rawValue(a.fillStyle); }, "outline", "filled",
                     PreferenceKeys::toolFillStylePrefix + "ellipse", "filled"},
        ProtocolCase{"TextStyle", EditorStyleControlKind::textStyle, [] { return std::pair{textAt({20, 200}), textAt({20, 100})}; }, 1,
                     [](const Annotation& a) { return rawValue(a.textStyle); }, "plain", "stroke", PreferenceKeys::annotationTextStyle,
                     "stroke"},
        ProtocolCase{"RedactType", EditorStyleControlKind::redactType,
                     [] {
                         return std::pair{spanning(Kind::pixelate, {10, 10}, {60, 60}), spanning(Kind::pixelate, {100, 10}, {160, 60})};
                     },
                     1, [](const Annotation& a) { return rawValue(a.kind); }, "pixelate", "blur", PreferenceKeys::redactTool, "blur"}),
    [](const testing::TestParamInfo<ProtocolCase>& info) { return std::string(info.param.name); });

// A width half a point away is already too far: 4.49 marks stroke row 1 and 4.5 marks none. The
// families have rows of their own, so 4.8 marks row 2 for text and nothing for strokes.
TEST_F(StyleControlTest, TheSizeControlsMarkTheRowWithinHalfAPointAndDrawTheirFaces)
{
    struct Case {
        Family family;
        double width;
        std::optional<int> active;
    };
    const Case cases[] = {
        {Family::strokeWidth, 6, 2},    {Family::strokeWidth, 4.5, std::nullopt}, {Family::strokeWidth, 4.49, 1},
        {Family::stepSize, 18, 5},      {Family::strokeWidth, 4.8, std::nullopt}, {Family::fontSize, 4.8, 2},
        {Family::fontSize, 18, 6},
    };
    for (const Case& c : cases) {
        // The control takes its mark from the model's width, so the width is set before the
        // control is made.
        vm->setLineWidth(c.width);
        EditorSizeControl control(c.family, *vm);
        EXPECT_EQ(control.activeRow(), c.active) << int(c.family) << " at " << c.width;
    }
    EXPECT_EQ(EditorSizeControl::faceNumber(24.5), "25");
    EXPECT_EQ(EditorSizeControl::faceNumber(24.4), "24");
    // The sizes grow with the width up to a limit. A badge face agrees with half the width plus 4,
    // at most 12: width 6 gives 7, and 18 would give 13 but stays at 12. A badge row agrees with
    // the width plus 4, at most 20. A stroke face stays between 2 and 10, a stroke row at 12 or
    // less.
    const std::pair<double, std::array<double, 4>> drawn[] = {
        // width: stroke face, badge face, stroke row, badge row
        {1, {2, 4.5, 1, 5}}, {6, {6, 7, 6, 10}}, {13, {10, 10.5, 12, 17}}, {18, {10, 12, 12, 20}}, {20, {10, 12, 12, 20}},
    };
    for (const auto& [w, sizes] : drawn) {
        EXPECT_EQ(EditorSizeControl::strokeFaceHeight(w), sizes[0]) << w;
        EXPECT_EQ(EditorSizeControl::badgeFaceDiameter(w), sizes[1]) << w;
        EXPECT_EQ(EditorSizeControl::strokeRowHeight(w), sizes[2]) << w;
        EXPECT_EQ(EditorSizeControl::badgeRowDiameter(w), sizes[3]) << w;
    }
}

// Digits count from 1, so 5 chooses the fifth stroke row, width 13. With six rows, 7 does nothing
// and the popover stays open. The choice must work with no row hovered, which is why the list is
// left first.
TEST_F(StyleControlTest, DigitsChooseStrokeRowsEvenAfterThePointerLeftButNotInTheOtherSizePopovers)
{
    selectTwo(arrow(6), arrow(6));
    auto* stroke = make(EditorStyleControlKind::strokeWidth);
    open(*stroke);
    leaveList(*stroke); // the preview has been reverted
    QTest::keyClick(stroke->popover(), Qt::Key_7);
    EXPECT_TRUE(stroke->showPopover()) << "7 chooses no row";
    QTest::keyClick(stroke->popover(), Qt::Key_5);
    EXPECT_FALSE(stroke->showPopover());
    EXPECT_EQ(vm->annotations()[0].lineWidth, 13);
    EXPECT_EQ(undoSteps(), 1);

    auto* badge = make(EditorStyleControlKind::stepSize);
    open(*badge);
    QTest::keyClick(badge->popover(), Qt::Key_2);
    EXPECT_TRUE(badge->showPopover());
    // Still the width chosen with 5: undo changed the annotations back but not the model's current
    // width, and the digit 2 was ignored.
    EXPECT_EQ(vm->lineWidth(), 13);
}

// Switching the tool sets the count to 0 although this popover is still open. When it closes
// later, its own decrement must not take the count to -1.
TEST_F(StyleControlTest, OpenPopoversAreCountedAndAToolSwitchResetsTheCountForGood)
{
    auto* fill = make(EditorStyleControlKind::fillStyle);
    open(*fill);
    EXPECT_EQ(vm->stylePopoverCount(), 1);
    vm->chooseTool(EditorTool::rectangle);
    EXPECT_EQ(vm->stylePopoverCount(), 0);
    fill->setShowPopover(false);
    EXPECT_EQ(vm->stylePopoverCount(), 0) << "never below zero";

    // A control that goes away with its popover open closes it the ordinary way.
    selectTwo(arrow(6), arrow(6));
    auto* stroke = make(EditorStyleControlKind::strokeWidth);
    hover(open(*stroke)[5]);
    EXPECT_EQ(vm->annotations()[0].lineWidth, 18);
    stroke->deleteLater(); // as the palette drops the controls of another context
    // Runs the delete now, since no event loop would do it within the test. Destroying the control
    // has to take back the previewed 18 and lower the count from 1 to 0, without an undo step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vm->stylePopoverCount(), 0);
    EXPECT_EQ(vm->annotations()[0].lineWidth, 6);
    EXPECT_FALSE(vm->canUndo());
}

// The same row does two things. With nothing selected it switches the drawing tool to blur; with a
// selected area it changes the kind of that area and leaves the select tool on. Both ways store
// the choice.
TEST_F(StyleControlTest, RedactionRowsWithoutTargetsSwitchTheToolAndWithTargetsKeepTheSelectTool)
{
    vm->chooseTool(EditorTool::pixelate);
    auto* redact = make(EditorStyleControlKind::redactType);
    auto rows = open(*redact);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0]->isActive());
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(vm->tool(), EditorTool::blur);
    EXPECT_EQ(store().object(PreferenceKeys::redactTool).toString(), "blur");
    EXPECT_EQ(vm->stylePopoverCount(), 0);

    vm->chooseTool(EditorTool::select);
    const Annotation area = spanning(Kind::pixelate, {10, 10}, {60, 60});
    vm->setAnnotations({area});
    vm->setSelectedIDs({area.id});
    // Set back to pixelate, because the first half already stored blur and the check below would
    // otherwise pass without a new write.
    store().set(PreferenceKeys::redactTool, QStringLiteral("pixelate"));
    rows = open(*redact);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(vm->annotations()[0].kind, Kind::blur);
    EXPECT_EQ(vm->tool(), EditorTool::select);
    EXPECT_EQ(store().object(PreferenceKeys::redactTool).toString(), "blur");
    EXPECT_EQ(undoSteps(), 1);
}

// By the usual sRGB formula yellow #FFDC2C has a luminance of about 0.73 and gets dark letters,
// while orange #FF9500 comes to about 0.43 and gets white ones. Text that is no colour is treated
// as dark and gets white letters.
TEST_F(StyleControlTest, TextSamplesUseTheCanvasInkOnEveryColour)
{
    // The canvas draws dark letters only on colours whose relative luminance passes 0.6.
    const std::pair<const char*, bool> cases[] = {
        {"#FFDC2C", true}, {"#FFFFFF", true}, {"#FF3B30", false}, {"#000000", false},
        {"#FF9500", false}, {"#34C759", false}, {"not a colour", false},
    };
    for (const auto& [hex, light] : cases) {
        EXPECT_EQ(EditorTextStyleControl::isLight(QString::fromLatin1(hex)), light) << hex;
        EXPECT_EQ(EditorTextStyleControl::contrast(QString::fromLatin1(hex)),
                  light ? QColor::fromRgbF(0.08f, 0.08f, 0.08f) : QColor(Qt::white))
            << hex;
    }

    // The chip sample of orange has white letters, as the canvas draws them.
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which could otherwise be counted as letters.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        EditorTextStyleControl::paintThumbnail(p, image.rect(), TextStyle::background, 26, QStringLiteral("#FF9500"));
    }
    // Only opaque pixels count, which leaves out soft edges. The dark ink, 0.08 of 255, has a
    // lightness near 20 and falls under 40; the orange itself is near 127 and counts as neither.
    // The low limit of 10 leaves room for different fonts.
    int white = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.lightness() > 240)
                ++white;
            if (c.alpha() == 255 && c.lightness() < 40)
                ++dark;
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_EQ(dark, 0);
}

TEST_F(StyleControlTest, FillGlyphsHatchAcrossTheWholeRectangleAndFilledHasNoBorder)
{
    const auto lines = [](QSizeF size) {
        // Each line is two path elements, a move and a line, hence the division by 2.
        return EditorFillStyleControl::diagonalHatch(size, 3.5).elementCount() / 2;
    };
    EXPECT_EQ(lines({18, 18 * 0.78}), 10);
    EXPECT_EQ(lines({22, 22 * 0.78}), 12);
    EXPECT_EQ(EditorFillStyleControl::diagonalHatch({18, 10}, 0).elementCount(), 0);

    // Outline leaves the middle clear; filled paints its edge in the plain ink, with no border.
    const auto paint = [](Fill style) {
        QImage image(22, 18, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        EditorFillStyleControl::paintGlyph(p, QRectF(0, 0, 22, 22 * 0.78), style, QColor(255, 0, 0));
        return image;
    };
    // Pixel (11, 8) lies in the middle of a glyph 22 wide and 17.16 high; (11, 0) further down
    // lies on its top edge, where a border would show.
    EXPECT_EQ(paint(Fill::outline).pixelColor(11, 8).alpha(), 0);
    // The tolerance covers rounding to 8 bits, where a quarter becomes 64 of 255.
    EXPECT_NEAR(paint(Fill::translucent).pixelColor(11, 8).alphaF(), 0.25, 0.02);
    EXPECT_EQ(paint(Fill::filled).pixelColor(11, 8), QColor(255, 0, 0));
    EXPECT_EQ(paint(Fill::filled).pixelColor(11, 0), QColor(255, 0, 0));
}

TEST_F(StyleControlTest, TheFactoryMakesEveryKindButTheRoundedCornersToggle)
{
    const auto factory = EditorStyleControls::factory(*vm);
    const std::pair<EditorStyleControlKind, QString> kinds[] = {
        {EditorStyleControlKind::colour, "Color"},          {EditorStyleControlKind::strokeWidth, "Stroke size"},
        {EditorStyleControlKind::fillStyle, "Fill style"},  {EditorStyleControlKind::fontSize, "Text size"},
        {EditorStyleControlKind::textStyle, "Text style"},  {EditorStyleControlKind::stepSize, "Badge size"},
        {EditorStyleControlKind::redactType, "Pixelate or Blur"},
    };
    for (const auto& [kind, tooltip] : kinds) {
        QWidget* w = factory(kind, host.get());
        ASSERT_NE(w, nullptr);
        // The host as parent owns the widget, so the controls made here need no delete of their
        // own.
        EXPECT_EQ(w->parent(), host.get());
        EXPECT_EQ(w->toolTip(), tooltip);
    }
    // The hint matches the digits the stroke popover takes: 1 to 6 choose a row and 7 does not.
    EXPECT_EQ(factory(EditorStyleControlKind::strokeWidth, host.get())->property("morvexShortcut").toString(), "1–6");
    // A kind without a widget gives null, so a caller has to check the result before using it.
    EXPECT_EQ(factory(EditorStyleControlKind::roundedCorners, host.get()), nullptr);
}

} // namespace
