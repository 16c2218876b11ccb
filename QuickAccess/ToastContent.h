#pragma once

#include "DesignSystem/Theme.h"

#include <QColor>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// One button of a toast: pressing it runs the handler, then the toast goes away.
struct ToastAction {
    QUuid id = QUuid::createUuid();
    QString title;
    std::function<void()> handler;
};

enum class ToastDetailStyle { compact, preview };

// What a toast shows.
struct ToastContent {
    QString message;
    std::optional<QString> detail;
    QString icon = QStringLiteral("checkmark"); // glyph name
    QColor iconTint = Theme::Colors::success().current();
    std::vector<ToastAction> actions;
    bool showsSpinner = false;
    bool copied = false;
    ToastDetailStyle detailStyle = ToastDetailStyle::compact;
    // Something failed that the user must know of. A failure that comes while another is shown
    // joins it rather than taking its place: one capture may fail twice at once.
    bool failure = false;
};
