#pragma once

#include "Platform/SoftwareUpdater.h"

#include <QObject>

// The updater's own user interface: one message box per answer to a check the user asked
// for. An update is never installed from here; its button opens the release page.
class UpdateAlerts : public QObject, public Platform::SoftwareUpdater::UserDriver {
    Q_OBJECT
public:
    using QObject::QObject;

    void showUpdateFound(const QString& displayVersion, const QUrl& page) override;
    void showUpToDate() override;
    void showUpdateError(const QString& message) override;
};
