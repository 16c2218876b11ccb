#pragma once

#include "Platform/DefaultOpener.h"

namespace Platform::Linux {

// xdg-mime (an argument list, never a shell) over the user's mimeapps.list; applications are
// looked up in the desktop-entry folders. The system image viewer is the system-wide default
// for PNG files, else the first application that declares them.
class XdgMimeDefaultOpener : public DefaultOpener {
public:
    QString ownApplication() const override;
    std::optional<QString> defaultApplication(const QString& mimeType) const override;
    bool isInstalled(const QString& application) const override;
    std::optional<QString> systemImageViewer() const override;
    void setDefaultApplication(const QString& application, const QString& mimeType,
                               std::function<void(const std::optional<QString>& error)> done) override;
};

} // namespace Platform::Linux
