/*
 * Checks that the last blank between words becomes a no-break space, so that a wrapped text does
 * not end in a line with a single word. Trailing blanks stay as they are, and a text without two
 * words comes back unchanged.
 */
#include "DesignSystem/LastLine.h"

#include <gtest/gtest.h>

namespace {

TEST(LastLine, TheBlankBeforeTheLastWordNoLongerBreaks)
{
    // U+00A0 looks like an ordinary space, but line layout does not break at it.
    const QString keep = QString(QChar(0x00A0));
    const struct {
        const char* name;
        QString text;
        // When set, the text is markup and blanks inside a tag do not separate words: the one in
        // class="x y" stays untouched.
        bool rich;
        QString kept;
    } cases[] = {
        {"a sentence", QStringLiteral("Morvex moves on once it lands."), false, QStringLiteral("Morvex moves on once it") + keep + QStringLiteral("lands.")},
        {"blanks at its end", QStringLiteral("the last one that closed.  "), false,
         QStringLiteral("the last one that") + keep + QStringLiteral("closed.  ")},
        {"one word", QStringLiteral("Finish"), false, QStringLiteral("Finish")},
        {"nothing", QString(), false, QString()},
        {"a chord in bold", QStringLiteral("Press <b>Ctrl+Shift+4</b> now"), true, QStringLiteral("Press <b>Ctrl+Shift+4</b>") + keep + QStringLiteral("now")},
        {"a tag with blanks at the end", QStringLiteral("switch <span style=\"font-weight: 600\">Morvex on</span>"), true,
         QStringLiteral("switch <span style=\"font-weight: 600\">Morvex") + keep + QStringLiteral("on</span>")},
        {"blanks inside a tag only", QStringLiteral("<b class=\"x y\">Morvex</b>"), true, QStringLiteral("<b class=\"x y\">Morvex</b>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LastLine::keepLastWordsTogether(c.text, c.rich), c.kept);
    }
}

} // namespace
