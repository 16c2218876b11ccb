/*
 * An icon button that switches the selectable text through the view model and shows the model's
 * state: the tooltip follows the extraction, the colours follow whether the text is shown. It
 * keeps no copy of that state, so the model's signals are what trigger a repaint.
 */
#include "Editor/Window/LiveTextButtonStandIn.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"

#include <QPainter>
#include <QPainterPath>

LiveTextButtonStandIn::LiveTextButtonStandIn(EditorViewModel& model, QWidget* parent)
    : HoverButton([&model] { model.toggleLiveText(); }, parent), m_vm(model)
{
    setObjectName(QStringLiteral("selectableTextButton"));
    setFixedSize(28, 28);
    connect(&model, &EditorViewModel::isExtractingTextChanged, this, &LiveTextButtonStandIn::retitle);
    connect(&model, &EditorViewModel::showLiveTextChanged, this, [this] { update(); });
    // The signals report changes only, so the first tooltip is set directly.
    retitle();
}

void LiveTextButtonStandIn::retitle()
{
    setToolTip(m_vm.isExtractingText() ? QStringLiteral("Extracting text\u2026") : QStringLiteral("Show selectable text"));
    update();
}

void LiveTextButtonStandIn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (highlight() > 0 || m_vm.showLiveText()) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 6, 6);
        QColor tint = Theme::Colors::textPrimary().current();
        // While the text is shown the tint stays at 14 %, hovered or not; otherwise it follows
        // highlight(), where 0.5 gives 4 %.
        tint.setAlphaF(float(m_vm.showLiveText() ? 0.14 : 0.08 * highlight()));
        p.fillPath(back, tint);
    }
    const QColor colour = m_vm.showLiveText() ? Theme::Colors::accent().current() : Theme::Colors::textPrimary().current();
    Glyphs::draw(p, QStringLiteral("text.viewfinder"), QRectF(rect()).center(), 13, QFont::Medium, colour);
}
