#include "DesignSystem/ColorHex.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct HexCase {
    const char16_t* text;
    QColor viewColor;
    QColor color;
};

struct ToHexCase {
    QColor color;
    const char* hex;
};

const QColor opaqueBlack(0, 0, 0);

void PrintTo(const HexCase& c, std::ostream* os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

void PrintTo(const ToHexCase& c, std::ostream* os)
{
    *os << c.color.name(QColor::HexArgb).toStdString() << " -> " << c.hex;
}

class ColorHexParse : public testing::TestWithParam<HexCase> {};

TEST_P(ColorHexParse, ReadsTheLayoutPickedByTheCharacterCount)
{
    const HexCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(ColorHex::viewColor(text).rgba(), c.viewColor.rgba()) << text.toStdString();
    EXPECT_EQ(ColorHex::color(text).rgba(), c.color.rgba()) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ColorHexParse, testing::Values(
    HexCase{u"#1E90FF", QColor(30, 144, 255), QColor(30, 144, 255)},
    HexCase{u" 1e90ff\n", QColor(30, 144, 255), QColor(30, 144, 255)},
    HexCase{u"##1E90FF;", QColor(30, 144, 255), QColor(30, 144, 255)},
    HexCase{u"\u00A01E90FF\u3000", QColor(30, 144, 255), QColor(30, 144, 255)},
    // Eight characters are alpha first.
    HexCase{u"80FF0000", QColor(255, 0, 0, 128), QColor(255, 0, 0, 128)},
    // Three digits double each digit, for the view parser only.
    HexCase{u"#FFF", QColor(255, 255, 255), opaqueBlack},
    HexCase{u"#a1C", QColor(0xAA, 0x11, 0xCC), opaqueBlack},
    // A 0x prefix counts as characters but not as digits.
    HexCase{u"0x00FF00", QColor(0, 255, 0, 0), QColor(0, 255, 0, 0)},
    // Digits are read from the start up to the first non-digit; the count still decides.
    HexCase{u"12GG34", QColor(0, 0, 0x12), QColor(0, 0, 0x12)},
    HexCase{u"#GG0000", opaqueBlack, opaqueBlack},
    // A letter outside the BMP is one character and is not trimmed.
    HexCase{u"1E90F\U0001D400", QColor(0x01, 0xE9, 0x0F), QColor(0x01, 0xE9, 0x0F)},
    // So is a letter with a combining mark.
    HexCase{u"1E90Fe\u0301", QColor(0x1E, 0x90, 0xFE), QColor(0x1E, 0x90, 0xFE)},
    // Inner blanks stay and change the count.
    HexCase{u"1E 90FF", opaqueBlack, opaqueBlack},
    HexCase{u"12345", opaqueBlack, opaqueBlack},
    HexCase{u"1234567890", opaqueBlack, opaqueBlack},
    HexCase{u"", opaqueBlack, opaqueBlack},
    HexCase{u"#", opaqueBlack, opaqueBlack}));

class ColorHexFormat : public testing::TestWithParam<ToHexCase> {};

TEST_P(ColorHexFormat, WritesSixUpperCaseDigitsWithoutAlpha)
{
    EXPECT_EQ(ColorHex::toHex(GetParam().color), QLatin1String(GetParam().hex));
}

INSTANTIATE_TEST_SUITE_P(Table, ColorHexFormat, testing::Values(
    ToHexCase{QColor::fromRgbF(0.5F, 0.25F, 1.0F), "#8040FF"},
    ToHexCase{QColor::fromRgbF(0.5F, 0.25F, 1.0F, 0.4F), "#8040FF"},
    ToHexCase{QColor(30, 144, 255), "#1E90FF"},
    ToHexCase{QColor(10, 11, 12, 0), "#0A0B0C"},
    ToHexCase{QColor::fromHsv(0, 255, 255), "#FF0000"},
    ToHexCase{QColor::fromCmyk(0, 255, 255, 0), "#FF0000"},
    ToHexCase{QColor::fromRgbF(1.5F, -0.5F, 0.0F), "#FF0000"},
    ToHexCase{QColor(), "#000000"}));

TEST(ColorHex, FormattedTextParsesBackToTheOpaqueColour)
{
    const QColor translucent(0x12, 0xAB, 0xEF, 0x40);
    EXPECT_EQ(ColorHex::viewColor(ColorHex::toHex(translucent)).rgba(), QColor(0x12, 0xAB, 0xEF).rgba());
}

} // namespace
