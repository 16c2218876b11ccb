/*
 * Checks where the controls on a card lie, which one a point hits, what they are called, and what
 * pressing the QR pill does. Layout is a function of card size, chrome scale and the card's state,
 * and its result is what the hit test takes, so both can be checked without showing a window.
 * QRPill::perform() gets its clipboard and toast as functions, which lets the tests record the
 * calls and their order or make the copy fail. The order is copy, then toast, then close, and a
 * failed copy ends with the toast.
 */
#include "ColumnTestSupport.h"

#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "QuickAccess/Cards/CardCornerControls.h"
#include "QuickAccess/Cards/QRPill.h"

#include <gtest/gtest.h>

namespace {

using Control = CardCornerControls::Control;

TEST(CardCornerControls, TheDiscsKeepTheirSquaresThePillsGrowWithTheChrome)
{
    for (const double c : {1.0, 1.25}) {
        SCOPED_TRACE(testing::Message() << "chrome " << c);
        ColumnRig rig;
        auto card = rig.card();
        const QSizeF size(200 * c, 142 * c);
        const auto g = CardCornerControls::layout(size, c, *card);
        // The click squares are 36 points at every scale; the discs sit 18.5 × chrome in.
        EXPECT_EQ(g.closeSquare, QRectF(0, 0, 36, 36));
        EXPECT_EQ(g.pinSquare, QRectF(size.width() - 36, 0, 36, 36));
        EXPECT_EQ(g.editSquare, QRectF(0, size.height() - 36, 36, 36));
        // At chrome 1.25 the disc is centred at 23.125 and is 23.75 wide, so it runs from 11.25 to
        // 35 and still fits inside the fixed 36-point square.
        EXPECT_DOUBLE_EQ(g.closeDisc.center().x(), 18.5 * c);
        EXPECT_DOUBLE_EQ(g.closeDisc.width(), 19 * c);
        EXPECT_DOUBLE_EQ(g.pinDisc.center().x(), size.width() - 18.5 * c);
        EXPECT_DOUBLE_EQ(g.editDisc.center().y(), size.height() - 18.5 * c);
        // Copy over Save, 7 × chrome apart, centred on the card, never narrower than 46 × chrome.
        EXPECT_DOUBLE_EQ(g.copyPill.height(), 24 * c);
        EXPECT_DOUBLE_EQ(g.savePill.top() - g.copyPill.bottom(), 7 * c);
        // The two pills are centred as a pair. At chrome 1 they take 24 + 7 + 24 = 55 points, from
        // 43.5 to 98.5 on a card 142 high.
        EXPECT_DOUBLE_EQ((g.copyPill.top() + g.savePill.bottom()) / 2, size.height() / 2);
        EXPECT_DOUBLE_EQ(g.copyPill.center().x(), size.width() / 2);
        EXPECT_GE(g.copyPill.width(), 46 * c);
        EXPECT_FALSE(g.qrPill) << "no QR codes, no QR pill";

        card->copiedFlash = true; // the checkmark: still at least 46 wide
        // The checkmark needs less room than the word, so the width falls back to the minimum, 46
        // at chrome 1 and 57.5 at 1.25.
        EXPECT_DOUBLE_EQ(CardCornerControls::layout(size, c, *card).copyPill.width(), 46 * c);
        card->qrPayloads = {QStringLiteral("a")};
        const auto withQR = CardCornerControls::layout(size, c, *card);
        ASSERT_TRUE(withQR.qrPill);
        // At chrome 1 the QR pill runs from 112 to 132, which leaves 13.5 points below the Save
        // pill that ends at 98.5.
        EXPECT_DOUBLE_EQ(withQR.qrPill->bottom(), size.height() - 10 * c);
        EXPECT_DOUBLE_EQ(withQR.qrPill->height(), 20 * c);
        EXPECT_DOUBLE_EQ(withQR.qrPill->center().x(), size.width() / 2);
    }
}

TEST(CardCornerControls, FindsTheControlUnderThePointerAndSaysWhatItDoes)
{
    ColumnRig rig;
    auto card = rig.card();
    card->qrPayloads = {QStringLiteral("one"), QStringLiteral("two")};
    const auto g = CardCornerControls::layout(QSizeF(200, 142), 1, *card);
    // These three points lie on the edges of their squares, and an edge counts as inside: 200 − 36
    // = 164 for the pin and 142 − 36 = 106 for the edit square.
    EXPECT_EQ(CardCornerControls::controlAt(g, {36, 36}), Control::close);
    EXPECT_EQ(CardCornerControls::controlAt(g, {164, 0}), Control::pin);
    EXPECT_EQ(CardCornerControls::controlAt(g, {0, 106}), Control::edit);
    EXPECT_EQ(CardCornerControls::controlAt(g, {199, 141}), std::nullopt) << "the bottom-right corner is the countdown's";
    EXPECT_EQ(CardCornerControls::controlAt(g, g.copyPill.center()), Control::copy);
    EXPECT_EQ(CardCornerControls::controlAt(g, g.savePill.center()), Control::save);
    EXPECT_EQ(CardCornerControls::controlAt(g, g.qrPill->center()), Control::qr);
    // The corner is inside the pill's rectangle but outside its rounded end, so testing the
    // rectangle alone would give the wrong answer.
    EXPECT_EQ(CardCornerControls::controlAt(g, g.copyPill.topLeft()), std::nullopt) << "outside the capsule's curve";

    EXPECT_EQ(CardCornerControls::saveTitle(*card), QStringLiteral("Save"));
    EXPECT_EQ(CardCornerControls::help(Control::save, *card), QStringLiteral("Save"));
    // A saved file turns the same control from saving into showing the file, so title and help
    // must change together.
    card->savedURL = QStringLiteral("/saves/a.png");
    EXPECT_EQ(CardCornerControls::saveTitle(*card), QStringLiteral("Saved"));
    EXPECT_EQ(CardCornerControls::help(Control::save, *card), QStringLiteral("Saved — show in folder"));
    EXPECT_EQ(CardCornerControls::help(Control::pin, *card), QStringLiteral("Pin to screen"));
    EXPECT_EQ(CardCornerControls::help(Control::qr, *card), QStringLiteral("Copy 2 QR codes"));
}

TEST(QRPill, SaysHowManyCodes)
{
    EXPECT_EQ(QRPill::text(1), QStringLiteral("QR code"));
    EXPECT_EQ(QRPill::text(3), QStringLiteral("3 QR codes"));
    EXPECT_EQ(QRPill::helpText({}), QStringLiteral("Copy QR code"));
    const QString longOne(300, QLatin1Char('x'));
    EXPECT_EQ(QRPill::helpText({longOne}), longOne) << "one payload is its own tooltip, however long";
    EXPECT_EQ(QRPill::helpText({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("Copy 2 QR codes"));
    EXPECT_GT(QRPill::size(2, 1.25).width(), QRPill::size(2, 1).width());
}

struct QRCase {
    const char* what;
    QStringList payloads;
    // The payloads joined by line feeds, in their own order. A line feed within a payload is not
    // escaped.
    QString clipboard;
    QString message;
    // Shows the first web address, or the first payload if there is none, and counts the others:
    // two payloads give "(+1 more)".
    QString detail;
    // The address that the toast's button opens; empty when the toast must have no button.
    std::optional<QString> opens;
};

TEST(QRPill, CopiesEveryPayloadConfirmsOnceAndClosesTheCard)
{
    const QRCase cases[] = {
        {"one web address", {"https://a.example/x"}, "https://a.example/x", "QR code copied", "https://a.example/x",
         QStringLiteral("https://a.example/x")},
        {"text, then an address in capitals: the detail shows the payload the link opens",
         {"hello", "HTTPS://b.example"}, "hello\nHTTPS://b.example", "2 QR codes copied", "HTTPS://b.example  (+1 more)",
         QStringLiteral("https://b.example")},
        {"no web address: no link", {"mailto:x@y.example", "plain"}, "mailto:x@y.example\nplain", "2 QR codes copied",
         "mailto:x@y.example  (+1 more)", std::nullopt},
        {"line feeds inside a payload stay", {"a\nb", "c"}, "a\nb\nc", "2 QR codes copied", "a\nb  (+1 more)", std::nullopt},
    };
    for (const QRCase& c : cases) {
        SCOPED_TRACE(c.what);
        ColumnRig rig;
        int closed = 0;
        CaptureCard::Actions a;
        a.onClose = [&] { ++closed; };
        auto card = rig.card(Qt::red, a);
        std::vector<QString> copied;
        std::vector<ToastContent> toasts;
        QRPill::Services services;
        services.copyText = [&](const QString& text) {
            copied.push_back(text);
            // True reports that the clipboard was written, and the confirmation and the closing
            // both depend on it.
            return true;
        };
        services.presentToast = [&](const ToastContent& content, std::optional<DisplayId>, bool sound) {
            EXPECT_TRUE(sound);
            EXPECT_EQ(closed, 0) << "the toast comes before the card closes";
            toasts.push_back(content);
        };
        QRPill::perform(*card, c.payloads, services);
        ASSERT_EQ(copied.size(), 1u);
        EXPECT_EQ(copied[0], c.clipboard);
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].message, c.message);
        EXPECT_EQ(toasts[0].detail, c.detail);
        EXPECT_EQ(toasts[0].icon, QStringLiteral("qrcode"));
        EXPECT_TRUE(toasts[0].copied);
        EXPECT_EQ(closed, 1);
        if (!c.opens) {
            EXPECT_TRUE(toasts[0].actions.empty());
            // Without a web address there is no handler to run, so the rest of the round does not
            // apply.
            continue;
        }
        ASSERT_EQ(toasts[0].actions.size(), 1u);
        EXPECT_EQ(toasts[0].actions[0].title, QStringLiteral("Open link"));
        // Runs the button's handler directly, in place of a click on the toast.
        toasts[0].actions[0].handler();
        const auto opened = Platform::services().get<Platform::Fake::FakeWorkspace>().openedUrls();
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.back().toString(), *c.opens);
    }
}

TEST(QRPill, AClipboardThatCannotBeWrittenIsNotConfirmedAndTheCardStays)
{
    ColumnRig rig;
    int closed = 0;
    CaptureCard::Actions a;
    a.onClose = [&] { ++closed; };
    auto card = rig.card(Qt::red, a);
    std::vector<ToastContent> toasts;
    QRPill::Services services;
    // Stands for a clipboard that refuses the text.
    services.copyText = [](const QString&) { return false; };
    services.presentToast = [&](const ToastContent& content, std::optional<DisplayId>, bool) { toasts.push_back(content); };
    QRPill::perform(*card, {QStringLiteral("https://a.example")}, services);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, QStringLiteral("QR code not copied"));
    EXPECT_FALSE(toasts[0].copied);
    EXPECT_TRUE(toasts[0].actions.empty());
    // The card has to stay, because it is where the user can try the copy again.
    EXPECT_EQ(closed, 0);
}

} // namespace
