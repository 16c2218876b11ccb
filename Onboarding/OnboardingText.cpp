/*
 * Makes the labels, fonts and palette for windows that draw dark. title and body only choose the
 * font, colour and width limit and hand over to label, which measures the text and fixes the
 * label's width, and its height too when it wraps. The colours are the theme's dark variants, read
 * at each call, so a label already made keeps the colour it was given.
 */
#include "Onboarding/OnboardingText.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/LastLine.h"
#include "DesignSystem/Theme.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QTextDocument>

#include <cmath>

QLabel* OnboardingText::label(const QString& text, const QFont& font, const QColor& color, int maxWidth, QWidget* parent,
                              bool rich)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Changes the text colour alone on a copy of the label's palette, so the other roles stay as
    // they are.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);

    // The size is fixed for the text passed in: a caller that changes the text later has to set
    // the size again.
    int natural = 0;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(font);
        // The document's default margin would otherwise be counted in the width and make the label
        // wider than its text.
        document.setDocumentMargin(0);
        document.setHtml(text);
        natural = int(std::ceil(document.idealWidth()));
    } else {
        natural = QFontMetrics(font).horizontalAdvance(text);
    }
    // A pixel to spare, so rounding never wraps a line that fits.
    if (natural + 1 <= maxWidth) {
        // With a limit of 400, text 399 wide gets a label of 400 on one line; text 400 wide goes
        // to the branch below and wraps.
        label->setFixedWidth(natural + 1);
    } else {
        // Wrapped, it ends on two words at least, never on one left alone.
        label->setText(LastLine::keepLastWordsTogether(text, rich));
        label->setWordWrap(true);
        label->setFixedWidth(maxWidth);
        // Layouts that centre a label give it no more than its one-line height otherwise.
        label->setFixedHeight(label->heightForWidth(maxWidth));
    }
    return label;
}

QFont OnboardingText::titleFont(int pixelSize)
{
    QFont font(Theme::Typography::roundedFamily());
    // Set in pixels, not points, so the size does not depend on the screen's dots per inch.
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

QColor OnboardingText::primary() { return Theme::Colors::textPrimary().dark(); }

QColor OnboardingText::secondary() { return Theme::Colors::textSecondary().dark(); }

QLabel* OnboardingText::title(const QString& text, QWidget* parent)
{
    // The limit of 1000 stays inside the view's content area, which is 1080 less 32 on either
    // side, or 1016.
    return label(text, titleFont(28), primary(), 1000, parent);
}

QLabel* OnboardingText::body(const QString& text, QWidget* parent, bool rich)
{
    return label(text, Theme::Typography::body(), secondary(), bodyWidth, parent, rich);
}

QPalette OnboardingText::darkPalette()
{
    const QColor window = ColorHex::color(QStringLiteral("#0B0B12"));
    const QColor text = primary();
    const QColor dim = secondary();
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Theme::Colors::surface().dark());
    p.setColor(QPalette::AlternateBase, Theme::Colors::surfaceRaised().dark());
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, ColorHex::color(QStringLiteral("#2A2A30")));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, ColorHex::color(QStringLiteral("#3A3A42")));
    p.setColor(QPalette::Midlight, ColorHex::color(QStringLiteral("#32323A")));
    p.setColor(QPalette::Mid, ColorHex::color(QStringLiteral("#222228")));
    p.setColor(QPalette::Dark, ColorHex::color(QStringLiteral("#141418")));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, Theme::Colors::accent().dark());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, ColorHex::color(QStringLiteral("#6E98FF")));
    p.setColor(QPalette::ToolTipBase, Theme::Colors::surfaceRaised().dark());
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dim);
    // This loop has to come last: setColor without a group writes the disabled group as well and
    // would undo it.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Theme::Colors::textSecondary().light());
    return p;
}
