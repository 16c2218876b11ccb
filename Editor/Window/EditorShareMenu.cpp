/*
 * Builds a menu of what can be done with a file and pops it up beside an anchor widget. The
 * workspace service decides which applications are listed and whether mail is offered; copying and
 * revealing are listed in any case. Actions look the service up again when triggered instead of
 * keeping the pointer from build, and do nothing if it is gone.
 */
#include "Editor/Window/EditorShareMenu.h"

#include "Platform/Services.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace {

std::shared_ptr<Platform::Workspace> workspace() { return Platform::services().find<Platform::Workspace>(); }

} // namespace

QMenu* EditorShareMenu::build(const QString& filePath, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("shareMenu"));
    const auto desktop = workspace();
    // The type is judged by the file name alone, without reading the content.
    const QString type = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension).name();
    const QList<Platform::Workspace::Application> apps = desktop ? desktop->applicationsFor(type) : QList<Platform::Workspace::Application>{};
    for (const Platform::Workspace::Application& app : apps) {
        QAction* action = menu->addAction(QIcon::fromTheme(app.iconName), app.name);
        // The id and the path are copied, as the action fires after the loop and build have ended.
        // With the menu as context, the connection goes when the menu does.
        QObject::connect(action, &QAction::triggered, menu, [id = app.id, filePath] {
            if (const auto d = workspace())
                d->openWith(id, filePath);
        });
    }
    // Without applications above it, the separator would be the menu's first entry.
    if (!apps.isEmpty())
        menu->addSeparator();
    if (desktop && desktop->canComposeMailWithAttachment()) {
        QAction* mail = menu->addAction(QStringLiteral("Email\u2026"));
        QObject::connect(mail, &QAction::triggered, menu, [filePath] {
            if (const auto d = workspace())
                d->composeMailWithAttachment(filePath);
        });
    }
    QAction* copy = menu->addAction(QStringLiteral("Copy File"));
    QObject::connect(copy, &QAction::triggered, menu, [filePath] {
        auto* data = new QMimeData; // the clipboard takes it
        // The clipboard gets the file's URL, not its pixels, so the file must still exist when it
        // is pasted.
        data->setUrls({QUrl::fromLocalFile(filePath)});
        QApplication::clipboard()->setMimeData(data);
    });
    QAction* reveal = menu->addAction(QStringLiteral("Show in Folder"));
    QObject::connect(reveal, &QAction::triggered, menu, [filePath] {
        if (const auto d = workspace())
            d->revealInFileManager(filePath);
    });
    return menu;
}

void EditorShareMenu::present(const QString& filePath, QWidget& anchor)
{
    QMenu* menu = build(filePath, &anchor);
    // Each call builds a new menu; without this they would pile up as children of the anchor.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Above the button, as its top edge is the preferred one; below when the screen has no room.
    const QPoint top = anchor.mapToGlobal(QPoint(0, 0));
    // The menu has not been laid out yet, so its height has to come from the size hint.
    const QSize size = menu->sizeHint();
    QPoint at(top.x(), top.y() - size.height());
    // With the anchor's top at 120, a menu 200 high would start at -80. On a screen whose usable
    // area begins at 0 it moves below instead, to 150 for an anchor 30 high.
    if (const QScreen* screen = anchor.screen(); screen && at.y() < screen->availableGeometry().top())
        at.setY(top.y() + anchor.height());
    menu->popup(at);
}
