#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace Platform {

// In-process notifications by name, as the parts of the system announce things to each other.
// Posting and observing happen on the main thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name, const QVariant& object = {});

    // Calls `handler` for every post of `name` until `context` is destroyed (or the returned
    // connection is disconnected).
    QMetaObject::Connection observe(const QString& name, QObject* context,
                                    std::function<void(const QVariant& object)> handler);

signals:
    void posted(const QString& name, const QVariant& object);
};

// The names in use, exactly as they are posted.
namespace Notifications {
inline const QString captureFinished = QStringLiteral("com.morvex.captureFinished");
inline const QString defaultEditorChanged = QStringLiteral("com.morvex.defaultEditorChanged");
inline const QString loginItemChanged = QStringLiteral("com.morvex.loginItemChanged");
inline const QString editorDismissTooltips = QStringLiteral("MorvexEditorDismissTooltips");
inline const QString historyStripPage = QStringLiteral("MorvexHistoryStripPage");
inline const QString historyStripReset = QStringLiteral("MorvexHistoryStripReset");
inline const QString historyPeekHoverSync = QStringLiteral("MorvexHistoryPeekHoverSync");
inline const QString cancelShortcutRecording = QStringLiteral("MorvexCancelShortcutRecording");
inline const QString shortcutRecorderDidBegin = QStringLiteral("MorvexShortcutRecorderDidBegin");
} // namespace Notifications

} // namespace Platform
