/*
 * Each action begins with a card id and turns it into a file on disk before calling on the
 * desktop. A saved file that still exists comes first; otherwise opening and mailing use the
 * card's drag file, while revealing waits for a pending save or writes a new file. The id is
 * resolved again when a menu entry or a finished save calls back, as the card may have been
 * rebuilt or removed by then.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/FutureWatch.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "QuickAccess/Cards/ClosureMenuItem.h"
#include "QuickAccess/Cards/OpenWithChoices.h"
#include "QuickAccess/Cards/PileHost.h"

#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMimeDatabase>

// A card's file handed to the rest of the desktop: shown in the file manager, opened in
// another application, attached to a new mail. Every failure here is silent.

namespace {

QIcon applicationIcon(const QString& name)
{
    // An absolute path is loaded as a file, while a bare name such as "text-editor" is looked up
    // in the icon theme.
    if (name.isEmpty())
        return {};
    return QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
}

// Checked on disk at each call, because a saved file can be moved or deleted while its card is
// showing. A directory does not count.
bool fileExists(const std::optional<QString>& path) { return path && QFileInfo(*path).isFile(); }

} // namespace

// A workspace given in the environment takes precedence over the registered service. The result
// can be null, so callers test it.
Platform::Workspace* QuickAccessController::workspace() const
{
    return m_env.workspace ? m_env.workspace.get() : Platform::services().find<Platform::Workspace>().get();
}

std::optional<QString> QuickAccessController::cardFileURL(const CaptureCard& card) const
{
    if (fileExists(card.savedURL))
        return card.savedURL;
    return card.actions.dragFileURL();
}

void QuickAccessController::revealCardInFolder(const QUuid& cardID)
{
    QPointer<QuickAccessController> self(this);
    if (const auto pending = m_pendingCaptureSaves.constFind(cardID); pending != m_pendingCaptureSaves.cend()) {
        // The capture's own save is the file to show, once it is there.
        Platform::whenFinished<std::optional<QString>>(*pending, this, [self, cardID](const std::optional<std::optional<QString>>& r) {
            // The entry is removed before anything else: if the save gave no file, the call below
            // then takes the ordinary route instead of waiting on the same finished save again.
            if (!self)
                return;
            self->m_pendingCaptureSaves.remove(cardID);
            // A missing result and a result without a path both become "no file".
            const std::optional<QString> file = r ? *r : std::nullopt;
            if (!file) {
                self->revealCardInFolder(cardID);
                return;
            }
            // The card may have left its pile while the save ran; the file is shown all the same.
            if (const HostPtr host = self->hostHolding(cardID))
                host->pile().setSavedURL(file, cardID);
            if (self->m_env.reveal)
                self->m_env.reveal(*file);
        });
        return;
    }
    const HostPtr host = hostHolding(cardID);
    const auto card = host ? host->pile().card(cardID) : nullptr;
    if (!card)
        return;
    if (fileExists(card->savedURL)) {
        if (m_env.reveal)
            m_env.reveal(*card->savedURL);
        return;
    }
    // No file in the save folder (or it was moved away): one is written, quietly.
    const CaptureCard::SaveOutcome saved = card->actions.silentSave();
    if (!saved.file)
        return;
    // Recording the path makes the next reveal find this file instead of writing another. The host
    // is looked up again, so the path is stored only if a pile still holds the card after the
    // save.
    if (const HostPtr h = hostHolding(cardID))
        h->pile().setSavedURL(saved.file, cardID);
    if (m_env.reveal)
        m_env.reveal(*saved.file);
}

// Tries three sources in turn: the saved file's extension as one of our formats, the MIME
// database, then the format resolved from the image's size and transparency. Without a resolver
// that last step gives PNG.
QString QuickAccessController::cardContentType(const CaptureCard& card) const
{
    if (fileExists(card.savedURL)) {
        // Our own formats by their extension, without needing the desktop's MIME database.
        if (const auto format = imageFormatFromFileExtension(QFileInfo(*card.savedURL).suffix()))
            return QStringLiteral("image/") + rawValue(*format);
        // MatchExtension goes by the name alone and does not read the file. The default type means
        // that nothing matched, so the format below is used instead.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(*card.savedURL, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            return type.name();
    }
    const ImageFormat format = m_env.resolvedFormat ? m_env.resolvedFormat(card.image.size(), card.visiblyTransparent) : ImageFormat::png;
    return QStringLiteral("image/") + rawValue(format);
}

// The submenu belongs to the given menu, and the returned action to the submenu. The action is
// disabled when there is no workspace or no application to offer.
QAction* QuickAccessController::openWithMenuItem(const QUuid& cardID, const CaptureCard& card, QMenu& menu)
{
    auto* submenu = new QMenu(tr("Open With"), &menu);
    QAction* item = submenu->menuAction();
    Platform::Workspace* ws = workspace();
    if (!ws) {
        item->setEnabled(false);
        return item;
    }
    const QString type = cardContentType(card);
    const OpenWithChoices choices = OpenWithChoices::make(ws->applicationsFor(type), m_env.ownApplicationId);
    QPointer<QuickAccessController> self(this);
    const auto add = [&](const OpenWithChoices::Application& app, const QString& title) {
        // The application's id is copied into the closure because choices is gone once this method
        // returns.
        auto* entry = new ClosureMenuItem(title, std::nullopt, true,
                                          [self, cardID, id = app.id] {
                                              if (self)
                                                  self->openCard(cardID, id);
                                          },
                                          submenu);
        entry->setIcon(applicationIcon(app.iconName));
        submenu->addAction(entry);
    };
    if (choices.defaultApplication) {
        add(*choices.defaultApplication, choices.defaultApplication->name + tr(" (default)"));
        // The separator appears only between two groups; a default application on its own gets
        // none.
        if (!choices.others.empty())
            submenu->addSeparator();
    }
    for (const auto& app : choices.others)
        add(app, app.name);
    item->setEnabled(!choices.isEmpty());
    return item;
}

std::optional<QString> QuickAccessController::cardFileURL(const QUuid& cardID) const
{
    const HostPtr host = hostHolding(cardID);
    const auto card = host ? host->pile().card(cardID) : nullptr;
    return card ? cardFileURL(*card) : std::nullopt;
}

// Does nothing if the card has left its pile, no file can be had or there is no workspace.
void QuickAccessController::openCard(const QUuid& cardID, const QString& applicationId)
{
    const std::optional<QString> file = cardFileURL(cardID);
    if (!file)
        return;
    if (Platform::Workspace* ws = workspace())
        ws->openWith(applicationId, *file);
}

void QuickAccessController::openCardInMail(const QUuid& cardID)
{
    const std::optional<QString> file = cardFileURL(cardID);
    if (!file)
        return;
    Platform::Workspace* ws = workspace();
    if (ws && ws->canComposeMailWithAttachment())
        ws->composeMailWithAttachment(*file);
}
