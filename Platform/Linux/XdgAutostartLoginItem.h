#pragma once

#include "Platform/LoginItemService.h"

namespace Platform::Linux {

// "$XDG_CONFIG_HOME/autostart/morvex.desktop", starting this program with the autostart flag.
// An entry the user switched off (Hidden, or the desktop's own enabled key false) counts as
// not registered and is written afresh when turned on.
class XdgAutostartLoginItem : public LoginItemService {
public:
    // `program` is the executable the entry starts.
    explicit XdgAutostartLoginItem(QString program);

    Status status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    static QString entryPath();

private:
    QString m_program;
};

} // namespace Platform::Linux
