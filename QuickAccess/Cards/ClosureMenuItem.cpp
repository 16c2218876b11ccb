#include "QuickAccess/Cards/ClosureMenuItem.h"

#include "DesignSystem/MenuGlyph.h"

ClosureMenuItem::ClosureMenuItem(const QString& title, const std::optional<QString>& systemImage, bool isEnabled,
                                 std::function<void()> run, QObject* parent)
    // Plain text: an ampersand in an application's name is not a mnemonic.
    : QAction(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), parent), handler(std::move(run))
{
    setEnabled(isEnabled);
    if (systemImage)
        setIcon(MenuGlyph::icon(*systemImage));
    connect(this, &QAction::triggered, this, [this] {
        if (handler)
            handler();
    });
}
