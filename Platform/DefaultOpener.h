#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// The desktop's default applications per file type, applications named by their desktop
// entry ("morvex.desktop"). Main thread only.
class DefaultOpener {
public:
    virtual ~DefaultOpener() = default;

    // Morvex's own desktop entry.
    virtual QString ownApplication() const = 0;
    // The application the desktop opens the type with now; nothing when there is none.
    virtual std::optional<QString> defaultApplication(const QString& mimeType) const = 0;
    virtual bool isInstalled(const QString& application) const = 0;
    // The desktop's own image viewer, when one is installed.
    virtual std::optional<QString> systemImageViewer() const = 0;
    // Asks to open the type with the application; `done` runs later on the main thread,
    // with why the change was refused or nothing.
    virtual void setDefaultApplication(const QString& application, const QString& mimeType,
                                       std::function<void(const std::optional<QString>& error)> done) = 0;
};

} // namespace Platform
