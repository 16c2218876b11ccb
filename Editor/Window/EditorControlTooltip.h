#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

// The editor's hover tooltips: the label as the widget's tooltip, the chord it names (shown,
// not bound) in the "morvexShortcut" property, for the editor's tooltip controller to draw.
inline void setEditorControlTooltip(QWidget& widget, const QString& label, const QString& shortcut = {})
{
    widget.setToolTip(label);
    widget.setProperty("morvexShortcut", shortcut);
}
