#pragma once

#include "DesignSystem/ShadowStyle.h"

class QWidget;

// Gives the widget the theme's drop shadow, replacing any effect it had.
void morvexShadow(QWidget& widget, const Theme::ShadowStyle& style);
