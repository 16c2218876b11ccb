/*
 * Asks a settings question in a modal message box and blocks until it is answered, running a
 * nested event loop meanwhile.
 */
#include "Settings/Pages/MessageBoxConfirmer.h"

#include "DesignSystem/QuestionBox.h"

#include <QMessageBox>
#include <QPushButton>

bool MessageBoxConfirmer::confirm(const Question& question, QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, question.message, question.message, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("settingsConfirmation"));
    box.setInformativeText(question.informativeText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* act = box.addButton(question.confirmTitle, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(act);
    box.setEscapeButton(cancel);
    QuestionBox::fit(box);
    box.exec();
    // Only the confirming button gives true; Cancel, Escape and closing the box all count as no.
    return box.clickedButton() == act;
}
