#pragma once

#include "Models/CaptureResult.h"
#include "Platform/Point.h"
#include "Platform/ScreenSpace.h"
#include "Platform/WindowServer.h"
#include "QuickAccess/Cards/CaptureCard.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class EditorWindowManagerInterface;
class QWidget;
class ToastScheduler;

namespace Platform {
class DefaultsStore;
class WindowRoles;
} // namespace Platform

// What the preview controller takes from its surroundings. system() gives what the libraries
// below it offer; the hooks of parts above it start empty and are set where it is built.
struct CardEnvironment {
    // Every delay and countdown goes through the scheduler; deadlines read the clock.
    std::shared_ptr<ToastScheduler> scheduler;
    std::function<QDateTime()> now;
    std::function<QList<Platform::DisplayInfo>()> displays;
    std::function<Platform::ScreenSpace()> screenSpace;
    // Global points.
    std::function<std::optional<Platform::Point>()> pointer;
    std::function<bool()> reduceMotion;
    // Null: the ones in the platform registry.
    std::shared_ptr<Platform::WindowRoles> windowRoles;
    Platform::DefaultsStore* defaults = nullptr;
    // Lists a panel among our own windows, so grabs leave it out.
    std::function<void(QWidget&)> registerOwnWindow;

    std::function<void()> refreshOpenCaptures;
    std::function<void(const QString& path, std::optional<DisplayId>)> showSavedToast;
    std::function<void(const QString& why, std::optional<DisplayId>)> showSaveFailedToast;
    // Called on the main thread.
    std::function<CaptureCard::SaveOutcome(const QImage&, const QDateTime&, double pixelScale)> saveToDefaultLocation;
    std::function<void(const QString& path, const QUuid& historyID)> setHistorySavedPath;

    // Set by the composition root.
    std::function<bool()> isCapturing;
    // The editor windows a card opens in; none opens without them.
    EditorWindowManagerInterface* editors = nullptr;
    std::function<void()> armPeek;
    std::function<void()> disarmPeek;
    std::function<void()> dismissPeek;

    static CardEnvironment system();
};
