/*
 * Toggles the image-information popover from one button. toggle() either closes it or calls
 * show(), which refreshes the loader, builds the popover once, fills it and places it. Later
 * results reach the popover through the loader's infoChanged.
 */
#include "Editor/Window/EditorInfoButton.h"

#include "DesignSystem/Theme.h"
#include "Editor/Window/EditorControlTooltip.h"
#include "Editor/Window/EditorInfoLoader.h"
#include "Editor/Window/EditorInfoPopover.h"

#include <QScreen>

EditorInfoButton::EditorInfoButton(EditorViewModel& model, QWidget* parent)
    : EditorIconButton(QStringLiteral("info.circle"), 14, [this] { toggle(); }, parent),
      m_vm(model),
      m_loader(new EditorInfoLoader(this))
{
    setObjectName(QStringLiteral("imageInfoButton"));
    setEditorControlTooltip(*this, QStringLiteral("Image info"));
    connect(m_loader, &EditorInfoLoader::infoChanged, this, [this] {
        if (m_popover && m_loader->info())
            m_popover->setInfo(*m_loader->info());
    });
}

bool EditorInfoButton::isPopoverShown() const { return m_popover && m_popover->isVisible(); }

void EditorInfoButton::toggle()
{
    if (isPopoverShown()) {
        m_popover->close();
        return;
    }
    // A popup closes on the mouse press, before the click arrives, so it already counts as hidden
    // here. A release 80 ms after the closing is under 200 and ignored; before the first closing
    // the timer is invalid and the test is skipped.
    if (m_closedAt.isValid() && m_closedAt.elapsed() < 200)
        return;
    show();
}

void EditorInfoButton::show()
{
    m_loader->refresh(m_vm);
    if (!m_popover) {
        m_popover = new EditorInfoPopover(this);
        connect(m_popover, &EditorInfoPopover::closed, this, [this] {
            m_closedAt.start();
            setTint(std::nullopt);
        });
    }
    // The first refresh signals before the popover exists, so it is filled here; this also sets
    // the height that the placing below needs.
    if (m_loader->info())
        m_popover->setInfo(*m_loader->info());
    // Above the button, its middle over the button's.
    const QPoint top = mapToGlobal(QPoint(width() / 2, 0));
    QPoint at(top.x() - m_popover->width() / 2, top.y() - m_popover->height() - 6);
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, as std::clamp
        // requires.
        at.setX(std::clamp(at.x(), room.left() + 6, std::max(room.left() + 6, room.right() - m_popover->width() - 6)));
        at.setY(std::max(at.y(), room.top()));
    }
    m_popover->move(at);
    m_popover->show();
    setTint(Theme::Colors::accent().current());
}
