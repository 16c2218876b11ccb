/*
 * Fills a widget palette from the theme's colours for the appearance the caller asks for, whatever
 * the current one is.
 */
#include "DesignSystem/ThemePalette.h"

#include "DesignSystem/Theme.h"

#include <QPalette>

QPalette ThemePalette::forAppearance(bool dark)
{
    namespace C = Theme::Colors;
    const QColor primary = C::textPrimary().resolved(dark);
    const QColor secondary = C::textSecondary().resolved(dark);
    // Starts from the application's default palette, so the roles not set below keep the values
    // they have there.
    QPalette palette;
    // All three groups are set, so a window looks the same whether or not it is active. The
    // disabled group differs only in its three text roles, which take the secondary colour;
    // tooltip text stays primary even there.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        QColor text = disabled ? secondary : primary;
        palette.setColor(group, QPalette::Window, C::canvas().resolved(dark));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, secondary);
        palette.setColor(group, QPalette::Base, C::surface().resolved(dark));
        palette.setColor(group, QPalette::AlternateBase, C::surfaceRaised().resolved(dark));
        palette.setColor(group, QPalette::Button, C::surfaceRaised().resolved(dark));
        palette.setColor(group, QPalette::Mid, C::separator().resolved(dark));
        palette.setColor(group, QPalette::Highlight, C::accent().resolved(dark));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, C::accent().resolved(dark));
        palette.setColor(group, QPalette::BrightText, C::warning().resolved(dark));
        palette.setColor(group, QPalette::ToolTipBase, C::surfaceRaised().resolved(dark));
        palette.setColor(group, QPalette::ToolTipText, primary);
    }
    return palette;
}
