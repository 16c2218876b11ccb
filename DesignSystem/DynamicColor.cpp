/*
 * Picks the light or dark variant afresh on each call.
 */
#include "DesignSystem/DynamicColor.h"

#include "DesignSystem/Appearance.h"

QColor DynamicColor::current() const
{
    return resolved(Appearance::isDark());
}
