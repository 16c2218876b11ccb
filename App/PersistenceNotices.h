#pragma once

#include "Models/CaptureResult.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CaptureHistoryStore;
class ToastInterface;

namespace Platform {
class DefaultsStore;
}

// Says through the toasts what the stores below them cannot: a write that failed (each store
// reports a spell of failures once), and a settings file or history index found unusable at
// start and set aside. Main thread only.
class PersistenceNotices : public QObject {
    Q_OBJECT
public:
    PersistenceNotices(ToastInterface& toasts, std::function<std::optional<DisplayId>()> displayUnderPointer,
                       QObject* parent = nullptr);

    void watch(CaptureHistoryStore& history, Platform::DefaultsStore& defaults);
    // The files set aside at start (empty: that one was read); one toast for both.
    void presentSetAside(const QString& settingsAside, const QString& historyAside);

private:
    void present(const QString& message, const QString& detail);

    ToastInterface& m_toasts;
    std::function<std::optional<DisplayId>()> m_displayUnderPointer;
};
