/*
 * Tests the settings window through AppHomeWindowController: one window at a time, the dock icon
 * claim, the remembered position, the page, the closing keys, the updated notice and the drawn
 * pixels. show() builds the window or brings the present one forward; closing deletes it later
 * through the event loop, so closeWindow() waits for that before a test goes on. The palette
 * belongs to the whole application, so TearDown puts the original back.
 */
#include "App/AppHomeWindowController.h"

#include "App/AppHomeWindow.h"
#include "App/TitlebarBrand.h"
#include "DesignSystem/AppIcon.h"
#include "DesignSystem/Theme.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class AppHomeWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // claims counts what is held at the moment, 1 while the window is open and 0 after;
        // releases only grows.
        controller.setDockIconClaim([this] { ++claims; }, [this] { --claims; ++releases; });
    }
    void TearDown() override { QApplication::setPalette(originalPalette); }

    // Closes the window as its close button does, and lets the deferred deletion run.
    void closeWindow()
    {
        // A QPointer turns null once the window is really deleted, which the wait below relies on.
        QPointer<AppHomeWindow> window = controller.window();
        ASSERT_TRUE(window);
        window->close();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return window.isNull(); }));
    }

    // Grabs the central widget, without the window frame, so image coordinates are those of the
    // content. RGB32 drops alpha, which keeps it out of the colour comparisons.
    static QImage render(AppHomeWindow& window)
    {
        QWidget* content = window.centralWidget();
        return content->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static QPalette darkPalette()
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, QColor(30, 30, 32));
        palette.setColor(QPalette::WindowText, Qt::white);
        return palette;
    }

    const QPalette originalPalette = QApplication::palette();
    AppHomeWindowController controller;
    int claims = 0;
    int releases = 0;
};

TEST_F(AppHomeWindowTest, SecondShowBringsTheSameWindowForwardWithOneClaim)
{
    controller.show();
    AppHomeWindow* first = controller.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Morvex Settings");

    // A minimised window is restored, not replaced, and takes no second claim.
    first->showMinimized();
    controller.show();
    EXPECT_EQ(controller.window(), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(claims, 1);
    closeWindow();
}

TEST_F(AppHomeWindowTest, ClosingGivesBackTheClaimAndReopensWhereTheUserLeftIt)
{
    controller.show();
    controller.window()->move(137, 91);
    // Read back instead of assumed, as the window system may place the window elsewhere.
    const QRect moved = controller.window()->geometry();
    EXPECT_EQ(controller.lastFrame(), moved);

    closeWindow();
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(claims, 0);
    EXPECT_EQ(releases, 1);
    // The controller keeps the frame after the window is gone.
    EXPECT_EQ(controller.lastFrame(), moved);

    controller.show();
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.window()->geometry().topLeft(), moved.topLeft());
    EXPECT_EQ(claims, 1);
    // A window built a second time still carries the brand once.
    EXPECT_EQ(controller.window()->titleStrip().findChildren<QWidget*>(AppHomeWindowController::brandIdentifier).size(), 1);
    closeWindow();
    EXPECT_EQ(releases, 2);
}

TEST_F(AppHomeWindowTest, IsNotResizableAndItsContentIs1080Wide)
{
    controller.show();
    AppHomeWindow& window = *controller.window();
    EXPECT_EQ(window.centralWidget()->width(), 1080);
    // The page reaches under the title strip, 640 below it.
    EXPECT_EQ(window.page().size(), QSize(1080, 28 + 640));
    EXPECT_EQ(window.titleStrip().geometry(), QRect(0, 0, 1080, 28));
    // Equal minimum and maximum sizes are what forbid resizing; the maximise button is left out as
    // well.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    closeWindow();
}

TEST_F(AppHomeWindowTest, ShowsTheGivenPageOrAnEmptyOne)
{
    controller.show();
    EXPECT_TRUE(controller.window()->page().children().isEmpty());
    closeWindow();

    // Set while no window is open; the next show() builds its page with it.
    controller.setPageFactory([] { return new QLabel(QStringLiteral("settings pages")); });
    controller.show();
    auto* label = qobject_cast<QLabel*>(&controller.window()->page());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "settings pages");
    closeWindow();
}

TEST_F(AppHomeWindowTest, CtrlWClosesItAndEscTooUnlessATextFieldIsBeingEdited)
{
    // Each close deletes the page with its field, and the factory fills this in again for the next
    // window, so the pointer has to notice the deletion.
    QPointer<QLineEdit> field;
    controller.setPageFactory([&field] {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(field = new QLineEdit(page));
        column->addWidget(new QLabel(QStringLiteral("settings pages"), page));
        return page;
    });
    // Focus and shortcuts need an active window, so each row reopens the window if needed and
    // waits until it is active.
    const auto showActive = [&] {
        controller.show();
        QWidget* window = controller.window();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    };
    // The Morvex menu offers it with its keys.
    ASSERT_TRUE(showActive());
    QAction* item = controller.window()->findChild<QAction*>(QStringLiteral("closeWindow"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Close Window");
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));

    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inField;
        bool closes;
    } cases[] = {
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, false, true},
        {"Ctrl+W in a text field", Qt::Key_W, Qt::ControlModifier, true, true},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false, true},
        {"Esc in a text field", Qt::Key_Escape, Qt::NoModifier, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(showActive());
        QPointer<AppHomeWindow> window = controller.window();
        ASSERT_TRUE(field);
        if (c.inField)
            field->setFocus();
        else
            window->centralWidget()->setFocus();
        // The key goes to the focused widget, as in real typing, so the line edit gets Esc first.
        // Without a focused widget the window takes it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.data(), c.key, c.modifiers);
        if (c.closes) {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return window.isNull(); })) << "the window stayed";
            EXPECT_EQ(claims, 0);
        } else {
            // Gives a wrongly queued close the chance to happen before the check.
            QCoreApplication::processEvents();
            EXPECT_TRUE(window && window->isVisible()) << "Esc while editing closed the window";
        }
    }
    // The last row leaves its window open.
    if (controller.window())
        closeWindow();
}

TEST_F(AppHomeWindowTest, UpdatedNoticeOpensTheWindowAndNamesTheVersion)
{
    // No show() before: the notice opens the window itself and so takes the claim.
    controller.presentUpdatedNotice(QStringLiteral("2.1"));
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(claims, 1);
    auto* notice = controller.window()->findChild<QMessageBox*>(QStringLiteral("updatedNotice"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), "Morvex has been updated");
    EXPECT_EQ(notice->informativeText(), "You're now running version 2.1.");
    EXPECT_EQ(notice->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(notice->windowModality(), Qt::WindowModal);

    // The notice is deleted after OK, so the raw pointer must not be used past the click.
    QPointer<QMessageBox> guard(notice);
    notice->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return guard.isNull(); }));
    EXPECT_TRUE(controller.window()); // OK closes only the notice
    closeWindow();
}

TEST_F(AppHomeWindowTest, DrawsTheBrandOnTheCanvasOfEachAppearance)
{
    const struct {
        const char* name;
        bool dark;
    } cases[] = {{"light", false}, {"dark", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before show(), so the window is built under the appearance being tested. It is
        // closed at the end of the row, so the next one starts with a new window.
        QApplication::setPalette(c.dark ? darkPalette() : originalPalette);
        controller.show();
        AppHomeWindow& window = *controller.window();
        const QImage image = render(window);
        const QColor canvas = Theme::Colors::canvas().resolved(c.dark);
        EXPECT_EQ(canvas, QColor(c.dark ? "#0E0E10" : "#F7F7F8"));

        // The page and the empty part of the title strip show the canvas.
        for (const QPoint p : {QPoint(540, 400), QPoint(1070, 660), QPoint(1000, 14)})
            EXPECT_EQ(image.pixelColor(p), canvas) << p.x() << "," << p.y();

        auto* brand = window.titleStrip().findChild<TitlebarBrand*>(AppHomeWindowController::brandIdentifier);
        ASSERT_TRUE(brand);
        // The brand's rectangles are in its own coordinates; shifted by this origin they match the
        // grabbed image.
        const QPoint origin = brand->mapTo(window.centralWidget(), QPoint(0, 0));
        const QRect icon = brand->iconRect().translated(origin);
        EXPECT_EQ(icon.left(), 8);
        EXPECT_EQ(icon.size(), QSize(18, 18));
        EXPECT_LE(icon.bottom(), 28);
        // The icon's fill, just inside its left edge, half-way down.
        EXPECT_EQ(image.pixelColor(icon.left() + 2, icon.center().y()).rgb(), AppIcon::applicationFill().rgb());

        // The name is drawn in the primary text colour, right of the icon.
        const QColor text = Theme::Colors::textPrimary().resolved(c.dark);
        const QRect name = brand->nameRect().translated(origin);
        // A left margin of 8, the icon's width of 18 and a gap of 4 put the name at x = 30.
        EXPECT_EQ(name.left(), 8 + 18 + 4);
        // One pixel within 24 of the text colour on each channel is enough: smoothed glyph edges
        // blend into the canvas, so many pixels of the name lie in between.
        bool inked = false;
        for (int x = name.left(); x <= name.right() && !inked; ++x) {
            for (int y = name.top(); y <= name.bottom() && !inked; ++y) {
                const QColor p = image.pixelColor(x, y);
                inked = std::abs(p.red() - text.red()) < 24 && std::abs(p.green() - text.green()) < 24
                    && std::abs(p.blue() - text.blue()) < 24;
            }
        }
        EXPECT_TRUE(inked);
        closeWindow();
    }
}

} // namespace
