// The questions Morvex asks in a message box: fitted to their text, transient for the window
// they belong to and out of the taskbar, answered by their buttons.

#include "DesignSystem/QuestionBox.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Services.h"
#include "Platform/WindowRoles.h"
#include "Settings/Pages/MessageBoxConfirmer.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Calls `look` with the box once it shows, then presses the button `answer` names.
void whenAsked(std::function<void(QMessageBox&)> look, QString answer)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look = std::move(look), answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        look(*box);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
    });
    poll->start(10);
}

TEST(MessageBoxConfirmerTest, AQuestionShowsItsTitleWholeBelongsToItsWindowAndStaysOutOfTheTaskbar)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Morvex Settings"));
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const Confirmer::Question question{
        QStringLiteral("Clear all capture history?"),
        QStringLiteral("This permanently deletes every capture from Morvex's history. Files you saved elsewhere are not affected."),
        QStringLiteral("Clear History")};
    bool looked = false;
    whenAsked(
        [&](QMessageBox& box) {
            looked = true;
            EXPECT_EQ(box.windowTitle(), question.message);
            QFont bold = QApplication::font();
            bold.setBold(true);
            // The title with the window manager's icon and buttons beside it.
            EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(question.message) + QuestionBox::titleButtons);
            // The explanation in a few long lines, not many short ones.
            const auto* detail = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_TRUE(detail);
            const int lines = detail->height() / QFontMetrics(detail->font()).lineSpacing();
            EXPECT_LE(lines, 3) << detail->width() << " wide";
            ASSERT_TRUE(box.windowHandle());
            EXPECT_EQ(box.windowHandle()->transientParent(), window.windowHandle());
            const auto& roles = static_cast<const Platform::Fake::FakeWindowRoles&>(Platform::services().get<Platform::WindowRoles>());
            EXPECT_TRUE(roles.isKeptOutOfTaskbar(box.windowHandle()));
        },
        QStringLiteral("Cancel"));
    MessageBoxConfirmer confirmer;
    EXPECT_FALSE(confirmer.confirm(question, &window));
    EXPECT_TRUE(looked);

    whenAsked([](QMessageBox&) {}, question.confirmTitle);
    EXPECT_TRUE(confirmer.confirm(question, &window));
}

} // namespace
