/*
 * Builds a message box for each updater answer, adds the buttons that fit it and shows it without
 * blocking. alert() makes the box, the caller adds buttons, and present() fits and shows it last,
 * when text and buttons are complete.
 */
#include "App/Services/UpdateAlerts.h"

#include "DesignSystem/QuestionBox.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox* alert(QMessageBox::Icon icon, const QString& text, const QString& detail)
{
    auto* box = new QMessageBox(icon, QStringLiteral("Software Update"), text); // deletes itself on close
    box->setObjectName(QStringLiteral("updateAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(detail);
    return box;
}

// show() returns at once, unlike exec(), so the updater's call does not wait for the user. The box
// has no parent and frees itself when closed.
void present(QMessageBox* box)
{
    QuestionBox::fit(*box);
    box->show();
}

} // namespace

void UpdateAlerts::showUpdateFound(const QString& displayVersion, const QUrl& page)
{
    QMessageBox* box = alert(QMessageBox::Information, QStringLiteral("Morvex ") + displayVersion + QStringLiteral(" is available"),
                             QStringLiteral("Install it with your package manager."));
    // Without a valid page the box offers only Later.
    if (page.isValid()) {
        QPushButton* open = box->addButton(QStringLiteral("Open Release Page"), QMessageBox::AcceptRole);
        // The page is captured by value because the reference parameter is gone by the time of the
        // click.
        connect(open, &QPushButton::clicked, box, [page] { Platform::services().get<Platform::Workspace>().openUrl(page); });
    }
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    present(box);
}

void UpdateAlerts::showUpToDate()
{
    QMessageBox* box = alert(QMessageBox::Information, QStringLiteral("You're up to date!"),
                             QStringLiteral("This is the newest version of Morvex."));
    box->addButton(QMessageBox::Ok);
    present(box);
}

void UpdateAlerts::showUpdateError(const QString& message)
{
    QMessageBox* box = alert(QMessageBox::Warning, QStringLiteral("Morvex couldn't check for updates"), message);
    box->addButton(QMessageBox::Ok);
    present(box);
}
