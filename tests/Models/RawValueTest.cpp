/*
 * Pins the strings that six enums are stored as, their order in allCases and how strictly they
 * parse back. The two templates at the top rest on the generic allCases, rawValue and
 * fromRawValue, so enums of different types fit into one table. Renaming or reordering a case
 * fails here, which matters because a changed string no longer matches a value stored under the
 * old one.
 */
#include "Models/AutoCloseAction.h"
#include "Models/CaptureMode.h"
#include "Models/CaptureSound.h"
#include "Models/ImageFormat.h"
#include "Models/PreviewPosition.h"
#include "Models/WindowBackdropStyle.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Raw values of every case in allCases order; each must also parse back to its case.
template <class E>
QString casesInOrder()
{
    QStringList raws;
    for (const E value : allCases<E>()) {
        raws << rawValue(value);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_EQ(fromRawValue<E>(raws.last()), value) << qPrintable(raws.last());
    }
    return raws.join(QLatin1Char(','));
}

// Reduces the result to a bool, so that the parses of different enum types fit in one column.
template <class E>
bool parses(const char* text)
{
    return fromRawValue<E>(QString::fromUtf8(text)).has_value();
}

} // namespace

TEST(RawValue, CasesInTheirOrderWithTheirStoredValues)
{
    // The calls to casesInOrder run while this table is built, so a failed round trip is reported
    // before the joined strings are compared.
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {casesInOrder<CaptureMode>(), "area,window,fullScreen,lastArea,ocrRegion,timed"},
        {casesInOrder<ImageFormat>(), "png,jpeg,heic,tiff"},
        {casesInOrder<PreviewPosition>(), "bottomLeft,bottomRight,topLeft,topRight"},
        {casesInOrder<WindowBackdropStyle>(), "wallpaper,transparent,solidColor,trimShadow"},
        {casesInOrder<CaptureSound>(), "none,apple,pop"},
        {casesInOrder<AutoCloseAction>(), "saveAndClose,justClose"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(RawValue, ParsingIsExactAndCaseSensitive)
{
    const struct {
        const char* text;
        bool parsed;
    } cases[] = {
        {"png", parses<ImageFormat>("png")},
        {"PNG", parses<ImageFormat>("PNG")},
        {"Png", parses<ImageFormat>("Png")},
        {"jpg (an extension, not a raw value)", parses<ImageFormat>("jpg")},
        {"Area", parses<CaptureMode>("Area")},
        {"fullscreen", parses<CaptureMode>("fullscreen")},
        {"area with a space", parses<CaptureMode>("area ")},
        {"TopLeft", parses<PreviewPosition>("TopLeft")},
        {"topleft", parses<PreviewPosition>("topleft")},
        {"SolidColor", parses<WindowBackdropStyle>("SolidColor")},
        {"None", parses<CaptureSound>("None")},
        {"SaveAndClose", parses<AutoCloseAction>("SaveAndClose")},
        {"empty", parses<CaptureSound>("")},
    };
    // The expected result comes from the row's text: the row named exactly "png" must have parsed
    // and the others must not. Some texts describe the input and are not the input itself, so a
    // new row that should parse needs this condition changed.
    for (const auto& c : cases)
        EXPECT_EQ(c.parsed, std::string_view(c.text) == "png") << c.text;
}
