#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The feedback message: a new mail to the product's support address in the user's mail
// application, with the program's version and the system's in the body. Nothing is sent here.
class FeedbackComposer {
public:
    FeedbackComposer() = delete;

    static constexpr const char* builtInAddress = "support@morvex.app";
    static constexpr const char* subject = "Morvex Feedback";

    struct SystemVersion {
        QString name;
        int major = 0;
        int minor = 0;
        int patch = 0;
    };

    // Opens the message through the workspace; a message that cannot be formed is dropped.
    static void open();

    // Three empty lines, then "Morvex <version> (<build>) · <system> <major>.<minor>.<patch>";
    // a missing version reads 1.0, a missing build 0.
    static QString body(const std::optional<QString>& version, const std::optional<QString>& build,
                        const SystemVersion& system);

    // mailto:<address>?subject=...&body=...; an invalid URL when none can be formed.
    static QUrl mailURL(const QString& address, const QString& body);

    // The one stored under "supportEmailAddress" when it reads as a single address, else
    // the built-in one.
    static QString supportAddress(const std::optional<QString>& stored);

    // The running system's name and version from os-release, else the kernel's.
    static SystemVersion systemVersion();
    // NAME and VERSION_ID of an os-release text; nothing without a NAME.
    static std::optional<SystemVersion> fromOsRelease(const QString& text);
};
