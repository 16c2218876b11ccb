/*
 * Drives a MeasureHintPresenter through a real view model and an 800 by 600 widget: choosing the
 * measure tool must bring up the hint card, and dismissing it must store the flag that keeps it
 * away afterwards. The view model and the area are built before the presenter, which takes
 * references to both. Each test opens the card through showCard(), then checks its layout, the
 * stored flag or the presenter's card pointer.
 */
#include "EditorViewModelTestSupport.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/MeasureHintCard.h"
#include "Editor/Window/MeasureHintPresenter.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using EditorViewModelTestSupport::capture;

Platform::DefaultsStore& store() { return Preferences::shared().defaults(); }

class MeasureHintTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        vm = std::make_unique<EditorViewModel>(capture({400, 300}), Platform::Size(400, 300), QList<Annotation>());
        area = std::make_unique<QWidget>();
        area->resize(800, 600);
        area->show();
        presenter = std::make_unique<MeasureHintPresenter>(*vm, *area);
    }
    void TearDown() override
    {
        // The presenter was built on the area and the view model, so it goes before either; vm is
        // left to the fixture's own destruction.
        presenter.reset();
        area.reset();
        // Carries out deletions queued with deleteLater() now, so that none is left over for a
        // later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MeasureHintCard* showCard()
    {
        vm->chooseTool(EditorTool::measure);
        // Lets whatever the tool change queued run before the presenter is asked; the result is
        // null when it shows no card.
        QApplication::processEvents();
        return presenter->card();
    }

    std::unique_ptr<EditorViewModel> vm;
    std::unique_ptr<QWidget> area;
    std::unique_ptr<MeasureHintPresenter> presenter;
};

TEST_F(MeasureHintTest, ShowsWithTheMeasureToolUntilSeenAndReturnOrTheScrimDismissesIt)
{
    enum class Way { returnKey, scrimClick, gotIt };
    for (const Way way : {Way::returnKey, Way::scrimClick, Way::gotIt}) {
        store().set(PreferenceKeys::measureHintSeen, false);
        // Leaving the measure tool first makes the choice in showCard() a real change of tool in
        // every round.
        vm->chooseTool(EditorTool::arrow);
        EXPECT_EQ(presenter->card(), nullptr);
        MeasureHintCard* card = showCard();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->geometry(), area->rect()) << "the scrim covers the whole area";
        EXPECT_EQ(card->card().width(), MeasureHintCard::cardWidth);
        EXPECT_EQ(card->card().geometry().center(), area->rect().center());

        switch (way) {
        case Way::returnKey:
            QTest::keyClick(card, Qt::Key_Return);
            break;
        case Way::scrimClick:
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
            break;
        case Way::gotIt:
            QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("gotIt")), Qt::LeftButton);
            break;
        }
        EXPECT_TRUE(store().boolValue(PreferenceKeys::measureHintSeen)) << int(way);
        EXPECT_EQ(presenter->card(), nullptr);
    }
    // Seen: the measure tool comes without it.
    vm->chooseTool(EditorTool::arrow);
    EXPECT_EQ(showCard(), nullptr);
}

TEST_F(MeasureHintTest, AClickOnTheCardItselfDoesNothing)
{
    MeasureHintCard* card = showCard();
    ASSERT_NE(card, nullptr);
    QWidget& inner = card->card();
    // Near the top left corner, in the upper middle and 3 pixels in from the bottom right: clicks
    // sent to the inner card must not count as clicks on the scrim around it.
    for (const QPoint at : {QPoint(4, 4), QPoint(inner.width() / 2, 30), QPoint(inner.width() - 3, inner.height() - 3)})
        QTest::mouseClick(&inner, Qt::LeftButton, {}, at);
    EXPECT_FALSE(store().boolValue(PreferenceKeys::measureHintSeen));
    EXPECT_EQ(presenter->card(), card);
}

TEST_F(MeasureHintTest, TheLongTextsWrapInsideTheCardAndTheIllustrationKeepsItsHeight)
{
    MeasureHintCard* card = showCard();
    ASSERT_NE(card, nullptr);
    for (QWidget* w : card->card().findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        EXPECT_LE(w->geometry().right(), MeasureHintCard::cardWidth - 24) << w->metaObject()->className();
        EXPECT_LE(w->geometry().bottom(), card->card().height()) << w->metaObject()->className();
    }
    // Matches the exact height, so an illustration squeezed by the long texts gives 0 and fails
    // the check.
    const auto heights = [&] {
        QList<int> h;
        for (QWidget* w : card->card().findChildren<QWidget*>())
            if (w->height() == 56)
                h << w->height();
        return h;
    };
    EXPECT_EQ(heights().size(), 1) << "the ruler illustration is 56 high";
}

} // namespace
