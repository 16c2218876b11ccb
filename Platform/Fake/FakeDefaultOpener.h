/*
 * Answers questions about default applications from public containers and holds each change back
 * as a closure until answerAll() runs it. A request is logged at once, but `defaults` changes and
 * the caller's callback runs only on answering, so a test can look at the state in between.
 */
#pragma once

#include "Platform/DefaultOpener.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace Platform::Fake {

// Defaults in memory; answers when the test calls answerAll(). `refused` types fail.
class FakeDefaultOpener : public DefaultOpener {
public:
    QString ownApplication() const override { return QStringLiteral("morvex.desktop"); }
    std::optional<QString> defaultApplication(const QString& mimeType) const override
    {
        const auto it = defaults.find(mimeType);
        return it == defaults.end() ? std::nullopt : std::optional<QString>(*it);
    }
    bool isInstalled(const QString& application) const override { return installed.contains(application); }
    std::optional<QString> systemImageViewer() const override { return imageViewer; }
    void setDefaultApplication(const QString& application, const QString& mimeType,
                               std::function<void(const std::optional<QString>&)> done) override
    {
        requests.append(mimeType + QLatin1Char('=') + application);
        pending.push_back([this, application, mimeType, done = std::move(done)] {
            // Looked up when the answer runs, not when the change is requested, so a type added to
            // `refused` in between still fails.
            if (refused.contains(mimeType)) {
                done(QStringLiteral("refused"));
                return;
            }
            defaults[mimeType] = application;
            done(std::nullopt);
        });
    }

    void answerAll()
    {
        // Taken out first because a callback may request another change; that one lands in
        // `pending` and waits for the next call.
        auto answers = std::move(pending);
        pending.clear();
        for (auto& answer : answers)
            answer();
    }

    QMap<QString, QString> defaults;
    QSet<QString> installed;
    std::optional<QString> imageViewer;
    QSet<QString> refused;
    QStringList requests;
    std::vector<std::function<void()>> pending;
};

} // namespace Platform::Fake
