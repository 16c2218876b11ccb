#pragma once

#include "DesignSystem/DynamicColor.h"
#include "DesignSystem/MotionStyle.h"
#include "DesignSystem/ShadowStyle.h"

#include <QFont>
#include <QString>

// The design values every window shares. Each is made once, on first use, and then shared.
namespace Theme {

namespace Colors {
const DynamicColor& accent();
const DynamicColor& canvas();
const DynamicColor& surface();
const DynamicColor& surfaceRaised();
const DynamicColor& toolbar();
const DynamicColor& textPrimary();
const DynamicColor& textSecondary();
const DynamicColor& separator();
const DynamicColor& success();
const DynamicColor& warning();
const DynamicColor& error();
} // namespace Colors

// Fixed pixel sizes: they keep to the layouts' metrics whatever the desktop's text size is.
// Need a QGuiApplication.
namespace Typography {
const QFont& largeTitle();
const QFont& title();
const QFont& headline();
const QFont& body();
const QFont& callout();
const QFont& caption();

// The rounded family of the titles: the first installed of a few rounded families, else
// the desktop's sans family.
const QString& roundedFamily();
// The desktop's sans family, used by the other styles.
const QString& standardFamily();
} // namespace Typography

namespace Shadow {
const ShadowStyle& soft();
const ShadowStyle& banner();
const ShadowStyle& liftedEdge();
const ShadowStyle& liftedPool();
} // namespace Shadow

namespace Motion {
// Short transitions: 160 ms, ease-out.
const MotionStyle& quick();
} // namespace Motion

} // namespace Theme
