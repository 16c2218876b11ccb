/*
 * Builds the Appearance page and keeps it in step with the defaults store. Choosing a style, a
 * colour or a unit ends in a write to the store; its changed signal then runs refresh(), which
 * reads the values back and sets the widgets. Changes made elsewhere take the same path, so the
 * store decides what the page shows. The placement picker and the auto-close card receive the
 * store themselves, and refresh() does not touch them. The static functions hold the rules for
 * reading and writing the colour, the style and the help text.
 */
#include "Settings/Pages/AppearanceSettings.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/HelpMark.h"
#include "DesignSystem/SegmentedPicker.h"
#include "Platform/DefaultsStore.h"
#include "Settings/Controls/AutoCloseCard.h"
#include "Settings/Controls/PreviewPlacementPicker.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/BackdropStyleCard.h"
#include "Settings/Pages/ColorWell.h"
#include "Settings/Pages/FormRow.h"
#include "Settings/Pages/FormSection.h"
#include "Settings/Pages/FormText.h"
#include "Settings/Pages/SettingsForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace K = PreferenceKeys;

namespace {

// A row's title with its help mark right after it.
QWidget* titled(const QString& title, HelpMark* help)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(FormText::make(title));
    layout->addWidget(help);
    layout->addStretch(1);
    return row;
}

// A section holding one column of content, padded a little above and below.
QVBoxLayout* column(FormSection& section)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(FormSection::textInset, 14, FormSection::textInset, 14);
    layout->setSpacing(12);
    section.addRow(content);
    return layout;
}

} // namespace

AppearanceSettings::AppearanceSettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment), m_placement(new PreviewPlacementPicker(*environment.defaults)),
      m_autoClose(new AutoCloseCard(*environment.defaults)), m_colorRow(new QWidget), m_well(new ColorWell),
      m_units(new SegmentedPicker({{QStringLiteral("Pixels (px)"), QStringLiteral("px")}, {QStringLiteral("Points (pt)"), QStringLiteral("pt")}}))
{
    setObjectName(QStringLiteral("appearanceSettings"));
    m_placement->setReduceMotion(m_env.reduceMotion);
    m_autoClose->setReduceMotion(m_env.reduceMotion);
    auto* form = new SettingsForm;

    QVBoxLayout* previews = column(*form->addSection());
    previews->addWidget(titled(QStringLiteral("Floating previews"),
                               new HelpMark(QStringLiteral("Tap a corner of the mini display to stack previews there after each capture."), 13)));
    previews->addWidget(m_placement, 0, Qt::AlignHCenter);
    previews->addWidget(m_autoClose, 0, Qt::AlignHCenter);
    // A widget added with an alignment gets the width of its size hint rather than the full row;
    // this minimum holds the card at its full width.
    m_autoClose->setMinimumWidth(AutoCloseCard::maximumWidth);

    QVBoxLayout* background = column(*form->addSection());
    // The row starts empty and is filled by replaceBackgroundHelp(), because its help text depends
    // on a chord that can change while the page is open.
    m_backgroundTitle = new QWidget;
    auto* titleLayout = new QHBoxLayout(m_backgroundTitle);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    background->addWidget(m_backgroundTitle);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (const WindowBackdropStyle style : allCases<WindowBackdropStyle>()) {
        auto* card = new BackdropStyleCard(style, m_env.mainWallpaper);
        // The click does not select the card itself. The selection moves when refresh() runs after
        // the store has changed, which keeps exactly the stored style selected.
        connect(card, &QAbstractButton::clicked, this, [this, style] { m_env.defaults->set(K::windowBackdropStyle, rawValue(style)); });
        // The style's number is its slot, so the styles must be numbered 0 to 3. refresh() goes
        // through all four slots without a null check, so this loop has to fill every one of them.
        m_cards[std::size_t(style)] = card;
        cards->addWidget(card);
    }
    cards->addStretch(1);
    background->addLayout(cards);
    auto* colorLayout = new QHBoxLayout(m_colorRow);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    colorLayout->addWidget(FormText::make(QStringLiteral("Background color")));
    colorLayout->addStretch(1);
    colorLayout->addWidget(m_well);
    m_well->setObjectName(QStringLiteral("backdropColor"));
    m_colorRow->setObjectName(QStringLiteral("backdropColorRow"));
    background->addWidget(m_colorRow);

    QVBoxLayout* ruler = column(*form->addSection());
    ruler->addWidget(titled(QStringLiteral("Ruler units"),
                            new HelpMark(QStringLiteral("The editor's Measure tool labels sizes in real pixels or in screen points (one "
                                                        "HiDPI point is two pixels). Press P while measuring to switch on the fly."),
                                         13)));
    m_units->setObjectName(QStringLiteral("measureUnit"));
    m_units->setFixedWidth(220);
    ruler->addWidget(m_units);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(form);

    // The chooser is optional, and a click without one does nothing. It opens on the stored
    // colour; a cancelled choice returns no colour and leaves the stored one alone.
    connect(m_well, &QAbstractButton::clicked, this, [this] {
        if (!m_env.chooseColor)
            return;
        if (const std::optional<QColor> chosen = m_env.chooseColor(backdropColor(*m_env.defaults), window()))
            setBackdropColor(*m_env.defaults, *chosen);
    });
    connect(m_units, &SegmentedPicker::activated, this, [this](const QString& tag) { m_env.defaults->set(K::measureUnit, tag); });
    // The chord of the window capture is among these keys because the background help names it.
    // Keys the page does not show are ignored.
    connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == K::windowBackdropStyle || key == K::windowBackdropColorHex || key == K::measureUnit
            || key == hotkeyDefaultsKey(HotkeyAction::window))
            refresh();
    });
    // Builds the first help mark. refresh() replaces a mark that already exists but does not
    // create one, so this call has to come first.
    replaceBackgroundHelp();
    refresh();
}

QColor AppearanceSettings::backdropColor(const Platform::DefaultsStore& defaults)
{
    // A missing key counts as white, unlike text that is present but cannot be parsed.
    return ColorHex::viewColor(defaults.string(K::windowBackdropColorHex).value_or(QStringLiteral("#FFFFFF")));
}

void AppearanceSettings::setBackdropColor(Platform::DefaultsStore& defaults, const QColor& color)
{
    defaults.set(K::windowBackdropColorHex, ColorHex::toHex(color));
}

WindowBackdropStyle AppearanceSettings::backdropStyle(const Platform::DefaultsStore& defaults)
{
    // Two fallbacks meet here: a missing value becomes an empty string, and text that names no
    // style gives no result, which turns into the wallpaper.
    return fromRawValue<WindowBackdropStyle>(defaults.string(K::windowBackdropStyle).value_or(QString()))
        .value_or(WindowBackdropStyle::wallpaper);
}

QString AppearanceSettings::backgroundHelp(const Platform::DefaultsStore& defaults)
{
    const auto chord = hotkeyCombo(HotkeyAction::window, defaults);
    return QStringLiteral("Styles window captures (") + (chord ? chord->displayLabel() : QStringLiteral("no shortcut set"))
        + QStringLiteral("): the window is padded and placed over your wallpaper, transparency, or a solid color — or kept as-is "
                         "with Trim Shadow.");
}

BackdropStyleCard& AppearanceSettings::card(WindowBackdropStyle style) const
{
    return *m_cards[std::size_t(style)];
}

void AppearanceSettings::replaceBackgroundHelp()
{
    // A help mark's text is fixed: a new chord gets a new mark.
    QLayout* layout = m_backgroundTitle->layout();
    // Item 0 is taken until the row is empty, which also removes the trailing stretch, an item
    // without a widget. deleteLater() puts off destroying the widgets until control is back in the
    // event loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // takeAt() hands the item over to the caller, and deleting a layout item does not delete
        // the widget it held.
        delete item;
    }
    m_backgroundHelp = new HelpMark(backgroundHelp(*m_env.defaults), 13);
    m_backgroundHelp->setObjectName(QStringLiteral("backgroundHelp"));
    auto* row = static_cast<QHBoxLayout*>(layout);
    row->setSpacing(4);
    row->addWidget(FormText::make(QStringLiteral("Window screenshot background")));
    row->addWidget(m_backgroundHelp);
    row->addStretch(1);
}

void AppearanceSettings::refresh()
{
    // Comparing the texts keeps the present mark through changes of colour, style or unit; a new
    // one is built only when the chord's wording differs.
    if (m_backgroundHelp && m_backgroundHelp->explanation() != backgroundHelp(*m_env.defaults))
        replaceBackgroundHelp();
    const WindowBackdropStyle style = backdropStyle(*m_env.defaults);
    const QColor color = backdropColor(*m_env.defaults);
    for (BackdropStyleCard* card : m_cards) {
        // Comparing each card with the one stored style also clears the card that was selected
        // before.
        card->setSelected(card->style() == style);
        // All cards get the colour, though only the solid-colour card paints with it, so that one
        // is up to date whenever it is drawn.
        card->setSolidColor(color);
    }
    m_well->setColor(color);
    m_colorRow->setVisible(style == WindowBackdropStyle::solidColor);
    m_units->setCurrent(m_env.defaults->string(K::measureUnit).value_or(QStringLiteral("px")));
}
