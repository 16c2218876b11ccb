/*
 * Judges a palette dark or light by the lightness of its active window colour, on each call.
 */
#include "DesignSystem/Appearance.h"

#include <QGuiApplication>
#include <QPalette>

bool Appearance::isDark(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5F;
}

bool Appearance::isDark()
{
    if (!QGuiApplication::instance())
        return false;
    return isDark(QGuiApplication::palette());
}
