/*
 * Resolves the colour for the appearance in force at the call.
 */
#include "Utilities/DynamicColor.h"

#include "Utilities/Appearance.h"

QColor DynamicColor::current() const
{
    return resolved(Appearance::isDark());
}
