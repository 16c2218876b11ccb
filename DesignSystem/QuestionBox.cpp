/*
 * Measures a message box's title, text and icon, then forces the resulting width through the box's
 * own layout. For a box with a parent, fit() also creates the native window early so that the
 * window roles service can act on it.
 */
#include "DesignSystem/QuestionBox.h"

#include "Platform/Services.h"
#include "Platform/WindowRoles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace QuestionBox {

int contentWidth(const QMessageBox& box)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + titleButtons;
    const QFontMetrics body(box.font());
    const int text = std::max(body.horizontalAdvance(box.text()), body.horizontalAdvance(box.informativeText()));
    const int icon = box.iconPixmap().isNull() ? 0 : int(box.iconPixmap().deviceIndependentSize().width()) + 24;
    // Text 900 wide beside a 48-wide icon needs 48 + 24 + 420 = 492; a title needing 350 then
    // changes nothing.
    int width = std::max(title, icon + std::min(text, lineWidth));
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 80);
    return width;
}

void fit(QMessageBox& box)
{
    // The box sizes itself to its layout's least width when shown: a row that wide holds it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(contentWidth(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    if (!box.parentWidget())
        return; // a window of its own, with its entry
    // windowHandle() is null until a native window exists; asking for the id creates it.
    box.winId();
    if (const auto roles = Platform::services().find<Platform::WindowRoles>(); roles && box.windowHandle())
        roles->keepOutOfTaskbar(*box.windowHandle());
}

} // namespace QuestionBox
