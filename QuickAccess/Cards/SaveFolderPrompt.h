#pragma once

#include <QString>

#include <functional>
#include <optional>

// Asks where captures are saved, the first time a card is saved before any folder was chosen.
// It does not block: `done` gets the chosen folder, or nothing when the user cancelled.
class SaveFolderPrompt {
public:
    virtual ~SaveFolderPrompt() = default;
    virtual void ask(const QString& startFolder, std::function<void(const std::optional<QString>&)> done) = 0;

    static inline const QString acceptLabel = QStringLiteral("Save Here");
    static inline const QString message = QStringLiteral("Where should Morvex save your screenshots?");
};
