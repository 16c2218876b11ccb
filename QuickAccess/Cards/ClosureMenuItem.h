#pragma once

#include <QAction>

#include <functional>
#include <optional>

// A menu item that runs a stored closure; no key equivalent. The symbol comes from the
// project's glyph set, by its system symbol name.
class ClosureMenuItem : public QAction {
    Q_OBJECT
public:
    ClosureMenuItem(const QString& title, const std::optional<QString>& systemImage, bool isEnabled,
                    std::function<void()> handler, QObject* parent);

    std::function<void()> handler;
};
