/*
 * Converts between hex text and QColor. Parsing trims both ends down to letters, marks and digits,
 * scans the leading hex digits into one integer, and then picks the channel layout from the number
 * of characters left after trimming. Formatting converts to RGB first and rounds each channel to a
 * byte.
 */
#include "DesignSystem/ColorHex.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Letters, marks and digits of any script: what survives at either end of hex text.
bool isAlphanumeric(char32_t ucs4)
{
    switch (QChar::category(ucs4)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// A surrogate pair is tested and dropped as one unit, so trimming cannot split it. "#FF8800"
// becomes "FF8800", and text with nothing to keep becomes empty. The result is a view into the
// caller's text and must not outlive it.
QStringView trimmedToAlphanumerics(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const bool pair = begin + 1 < end && text[begin].isHighSurrogate() && text[begin + 1].isLowSurrogate();
        const char32_t ucs4 = pair ? QChar::surrogateToUcs4(text[begin], text[begin + 1]) : text[begin].unicode();
        if (isAlphanumeric(ucs4))
            break;
        begin += pair ? 2 : 1;
    }
    while (end > begin) {
        const bool pair = end - 2 >= begin && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate();
        const char32_t ucs4 = pair ? QChar::surrogateToUcs4(text[end - 2], text[end - 1]) : text[end - 1].unicode();
        if (isAlphanumeric(ucs4))
            break;
        end -= pair ? 2 : 1;
    }
    return text.mid(begin, end - begin);
}

// User-perceived characters, so an accented letter counts once however it is encoded.
qsizetype characterCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    // The finder starts at position 0, so each boundary it reaches closes one character.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// An optional 0x prefix, then hex digits up to the first other character; 0 when none.
// Saturates rather than wrapping on overflow.
std::uint64_t scanHex(QStringView text)
{
    qsizetype i = 0;
    // The prefix is skipped only when a hex digit follows it; otherwise the scan reads the 0 and
    // stops at the x.
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2]) >= 0)
        i = 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        // Tested before the shift: once any of the top four bits is set, another digit would push
        // it out.
        if (value > (UINT64_MAX >> 4))
            return UINT64_MAX;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

int channel(std::uint64_t value, int shift)
{
    return static_cast<int>((value >> shift) & 0xFF);
}

QColor parse(const QString& hex, bool acceptThreeDigits)
{
    const QStringView trimmed = trimmedToAlphanumerics(hex);
    const std::uint64_t value = scanHex(trimmed);
    switch (characterCount(trimmed)) {
    case 8:
        // The top byte is alpha: "80FF0000" gives alpha 128, red 255 and no green or blue.
        return QColor(channel(value, 16), channel(value, 8), channel(value, 0),
                      static_cast<int>(std::min<std::uint64_t>(value >> 24, 255)));
    case 6:
        return QColor(static_cast<int>(std::min<std::uint64_t>(value >> 16, 255)), channel(value, 8),
                      channel(value, 0));
    case 3:
        // Multiplying by 17 doubles a hex digit: 0x8 becomes 136, which is 0x88, and 0xF becomes
        // 255. Without the flag, three characters fall through to black.
        if (acceptThreeDigits)
            return QColor(static_cast<int>((value >> 8) & 0xF) * 17, static_cast<int>((value >> 4) & 0xF) * 17,
                          static_cast<int>(value & 0xF) * 17);
        break;
    default:
        break;
    }
    return QColor(0, 0, 0);
}

int toByte(float component)
{
    // Clamped first, as a colour's float components can lie outside 0 to 1 and would need more
    // than two hex digits.
    return static_cast<int>(std::lround(std::clamp(component, 0.0F, 1.0F) * 255.0F));
}

} // namespace

QColor ColorHex::color(const QString& hex)
{
    return parse(hex, false);
}

QColor ColorHex::viewColor(const QString& hex)
{
    return parse(hex, true);
}

QString ColorHex::toHex(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("#000000");
    const QColor rgb = color.toRgb();
    return QString::asprintf("#%02X%02X%02X", toByte(rgb.redF()), toByte(rgb.greenF()), toByte(rgb.blueF()));
}
