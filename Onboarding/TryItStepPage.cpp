/*
 * Builds the whole page in its constructor: a centred column of glyph, title, body text, a card
 * for the area chord and a card listing three more. The chord texts are looked up in the given
 * defaults during construction and the store isn't kept, so a later change of a chord needs a new
 * page. What the cards show is also stored as plain strings for the accessors.
 */
#include "Onboarding/TryItStepPage.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/GlowingGlyph.h"
#include "Onboarding/KeyCap.h"
#include "Onboarding/OnboardingChordTexts.h"
#include "Onboarding/OnboardingText.h"
#include "Onboarding/RoundedPanel.h"

#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

// The order here is the order of the rows on the card, and the array's size is part of its type,
// so adding a row means changing the declaration too.
const std::array<TryItStepPage::Row, 3> TryItStepPage::referenceRows{{
    {"Capture Window", HotkeyAction::window},
    {"Capture Full Screen", HotkeyAction::fullScreen},
    {"Extract Text", HotkeyAction::extractText},
}};

namespace {

// Replaces the colour's alpha outright, whatever it was before.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The card's symbol at the size of the text beside it.
GlowingGlyph* plainGlyph(const QString& symbol, double size, QWidget* parent)
{
    return new GlowingGlyph(symbol, size, QFont::Medium, Theme::Colors::accent().dark(), 0, 0, parent);
}

RoundedPanel* card(const QColor& fill, QWidget* parent)
{
    auto* panel = new RoundedPanel(fill, 10, parent);
    // The fixed width makes both cards line up, however long their chords are.
    panel->setFixedWidth(TryItStepPage::cardWidth);
    return panel;
}

} // namespace

TryItStepPage::TryItStepPage(const Platform::DefaultsStore& defaults, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the content
    // vertically centred.
    column->addStretch(1);
    column->addWidget(new GlowingGlyph(QStringLiteral("wand.and.stars"), 48, QFont::Bold, Theme::Colors::accent().dark(), 0.5, 26, this),
                      0, Qt::AlignHCenter);
    column->addWidget(OnboardingText::title(QStringLiteral("You're all set \u2014 try it!"), this), 0, Qt::AlignHCenter);
    m_body = OnboardingText::body(OnboardingChordTexts::tryItBody(defaults), this, true);
    column->addWidget(m_body, 0, Qt::AlignHCenter);

    // The area chord on its key cap.
    auto* area = card(Theme::Colors::surface().dark(), this);
    auto* areaRow = new QHBoxLayout(area);
    areaRow->setContentsMargins(12, 12, 12, 12);
    areaRow->setSpacing(8);
    areaRow->addWidget(plainGlyph(QStringLiteral("viewfinder.rectangular"), 15, area));
    auto* areaLabel = OnboardingText::label(QStringLiteral("Capture Area"), Theme::Typography::headline(), OnboardingText::primary(),
                                            cardWidth, area);
    areaRow->addWidget(areaLabel);
    // The stretch takes the spare width and pushes the key cap to the card's right edge.
    areaRow->addStretch(1);
    const auto areaChord = OnboardingChordTexts::label(HotkeyAction::area, defaults);
    auto* cap = new KeyCap(areaChord, area);
    // Taken from the cap itself, so keyCapText gives what the cap reports and not a second lookup.
    m_keyCap = cap->text();
    areaRow->addWidget(cap);
    column->addWidget(area, 0, Qt::AlignHCenter);

    // Three more chords for reference.
    auto* reference = card(withAlpha(Theme::Colors::surface().dark(), 0.55), this);
    auto* rows = new QVBoxLayout(reference);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(6);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size, so it is set to the body text's pixel size to
    // match the labels beside it.
    mono.setPixelSize(Theme::Typography::body().pixelSize());
    for (const Row& row : referenceRows) {
        const QString label = QString::fromUtf8(row.label);
        const QString chord = OnboardingChordTexts::labelOrNone(row.action, defaults);
        m_rows.append({label, chord});
        // Created without a parent; addLayout below hands it to the rows layout, which then owns
        // it.
        auto* line = new QHBoxLayout;
        line->addWidget(OnboardingText::label(label, Theme::Typography::body(), OnboardingText::primary(), cardWidth, reference));
        line->addStretch(1);
        line->addWidget(OnboardingText::label(chord, mono, OnboardingText::secondary(), cardWidth, reference));
        rows->addLayout(line);
    }
    column->addWidget(reference, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
