/*
 * Lays out the tool buttons in two chips, followed by a zone of style controls that suit the
 * selection or the tool. Signals from the view model, and a change of the stored redaction tool,
 * lead to refresh, which marks the current tool's button, updates the redaction slot and rebuilds
 * the style zone. The static functions decide from their arguments alone what to show, while
 * rebuildStyleZone compares that with the controls it already has and replaces only what no longer
 * fits. Clicks go to the view model, and the palette changes when the model signals back.
 */
#include "Editor/Window/EditorToolPalette.h"

#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorRoundedCornersToggle.h"
#include "Editor/Window/EditorToolButton.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace {

using Kind = EditorStyleControlKind;

// The rounded background of a run of tool buttons.
class Chip : public QWidget {
public:
    explicit Chip(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(3, 3, 3, 3);
        layout->setSpacing(0);
    }
    // The cast holds because the constructor installs a QHBoxLayout; giving a chip another kind of
    // layout would break it.
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor c = Theme::Colors::textPrimary().current();
        c.setAlphaF(0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// A faint vertical line between two groups, fading out at both ends.
class Separator : public QWidget {
public:
    explicit Separator(QWidget* parent) : QWidget(parent) { setFixedSize(10, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor base = Theme::Colors::textPrimary().current();
        QLinearGradient gradient(0, 0, 0, height());
        // Opacity climbs from 0 to 0.085 over the first 32% of the height, stays there until 68%
        // and falls back to 0. At a height of 18 the full-strength part runs from about 5.8 to
        // 12.2.
        for (const auto& [at, alpha] : {std::pair{0.0, 0.0}, {0.32, 0.085}, {0.68, 0.085}, {1.0, 0.0}}) {
            QColor c = base;
            c.setAlphaF(alpha);
            gradient.setColorAt(at, c);
        }
        painter.fillRect(QRectF(4.5, 0, 1, height()), gradient);
    }
};

// The groups of the second chip; an empty group is the redaction slot.
const QList<QList<EditorTool>>& groups()
{
    // The order here is the order on screen. The empty group must stay, since it is what creates
    // the redaction slot that refresh uses without a null test.
    static const QList<QList<EditorTool>> table{
        {EditorTool::rectangle, EditorTool::rectangleFilled, EditorTool::ellipse},
        {EditorTool::line, EditorTool::arrow, EditorTool::pen},
        {EditorTool::text},
        {},
        {EditorTool::spotlight},
        {EditorTool::step},
        {EditorTool::highlighter},
        {EditorTool::measure},
    };
    return table;
}

bool isRedaction(EditorTool tool) { return tool == EditorTool::blur || tool == EditorTool::pixelate; }

} // namespace

EditorToolPalette::EditorToolPalette(EditorViewModel& model, QWidget* parent)
    : QWidget(parent), m_vm(model), m_styleZone(new QWidget(this)), m_styleLayout(new QHBoxLayout(m_styleZone))
{
    setObjectName(QStringLiteral("toolPalette"));
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    const auto choose = [this](EditorTool tool) { m_vm.chooseTool(tool); };
    auto* first = new Chip(this);
    auto* select = new EditorToolButton(EditorTool::select, choose, first);
    first->row()->addWidget(select);
    m_buttons.append(select);
    row->addWidget(first, 0, Qt::AlignVCenter);

    auto* second = new Chip(this);
    bool firstGroup = true;
    for (const QList<EditorTool>& group : groups()) {
        if (!firstGroup)
            second->row()->addWidget(new Separator(second), 0, Qt::AlignVCenter);
        firstGroup = false;
        if (group.isEmpty()) {
            // Kept out of m_buttons because its tool changes; refresh and button() treat it
            // separately. Pixelate is only a starting value, replaced by the refresh at the end of
            // the constructor.
            m_redactSlot = new EditorToolButton(EditorTool::pixelate, choose, second);
            second->row()->addWidget(m_redactSlot);
            continue;
        }
        auto* holder = new QWidget(second);
        auto* groupRow = new QHBoxLayout(holder);
        groupRow->setContentsMargins(0, 0, 0, 0);
        groupRow->setSpacing(1); // 1.5 in whole pixels
        for (const EditorTool tool : group) {
            auto* button = new EditorToolButton(tool, choose, holder);
            groupRow->addWidget(button);
            m_buttons.append(button);
        }
        second->row()->addWidget(holder);
    }
    row->addWidget(second, 0, Qt::AlignVCenter);

    // The zone keeps its width whatever it holds, so the palette never changes width.
    m_styleZone->setObjectName(QStringLiteral("styleZone"));
    // The leading margin lies inside the fixed width, so the total is 168 + 4 = 172 and 168 remain
    // for the controls.
    m_styleZone->setFixedWidth(styleZoneWidth + styleZoneLeading);
    m_styleLayout->setContentsMargins(styleZoneLeading, 0, 0, 0);
    m_styleLayout->setSpacing(8);
    // This stretch has to remain the last item: rebuildStyleZone inserts the controls by index
    // from 0, ahead of it.
    m_styleLayout->addStretch(1);
    row->addWidget(m_styleZone);

    connect(&m_vm, &EditorViewModel::toolChanged, this, &EditorToolPalette::refresh);
    connect(&m_vm, &EditorViewModel::selectedIDsChanged, this, &EditorToolPalette::refresh);
    connect(&m_vm, &EditorViewModel::annotationsChanged, this, &EditorToolPalette::refresh);
    connect(&m_vm, &EditorViewModel::roundedCornersChanged, this, &EditorToolPalette::refresh);
    // The slot's face depends on the stored value while no redaction tool is current, so a change
    // made elsewhere has to reach it too.
    connect(&Preferences::shared().defaults(), &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == PreferenceKeys::redactTool)
            refresh();
    });
    refresh();
}

EditorToolPalette::StyleContext EditorToolPalette::styleContext(std::optional<AnnotationKind> selectionKind, EditorTool tool)
{
    // The selection goes before the tool: with an arrow selected and the text tool current the
    // result is stroke. With a spotlight selected instead, the switch breaks out and the text tool
    // gives text.
    if (selectionKind) {
        switch (*selectionKind) {
        case AnnotationKind::pen:
        case AnnotationKind::arrow:
        case AnnotationKind::line:
            return StyleContext::stroke;
        case AnnotationKind::highlighter:
            return StyleContext::highlighter;
        case AnnotationKind::rectangle:
        case AnnotationKind::ellipse:
            return StyleContext::shape;
        case AnnotationKind::text:
            return StyleContext::text;
        case AnnotationKind::blur:
        case AnnotationKind::pixelate:
            return StyleContext::redact;
        case AnnotationKind::step:
            return StyleContext::step;
        case AnnotationKind::spotlight:
        case AnnotationKind::measure:
        case AnnotationKind::image:
            break; // no controls of their own: the tool decides
        }
    }
    switch (tool) {
    case EditorTool::arrow:
    case EditorTool::line:
    case EditorTool::pen:
        return StyleContext::stroke;
    case EditorTool::highlighter:
        return StyleContext::highlighter;
    case EditorTool::rectangle:
    case EditorTool::rectangleFilled:
    case EditorTool::ellipse:
        return StyleContext::shape;
    case EditorTool::step:
        return StyleContext::step;
    case EditorTool::text:
        return StyleContext::text;
    case EditorTool::blur:
    case EditorTool::pixelate:
        return StyleContext::redact;
    case EditorTool::select:
    case EditorTool::crop:
    case EditorTool::spotlight:
    case EditorTool::measure:
        return StyleContext::none;
    }
    return StyleContext::none;
}

QList<EditorStyleControlKind> EditorToolPalette::styleControls(std::optional<AnnotationKind> selectionKind, EditorTool tool,
                                                               bool hasSelection)
{
    switch (styleContext(selectionKind, tool)) {
    case StyleContext::shape: {
        QList<Kind> kinds{Kind::colour};
        // The width is left out only for the filled-rectangle tool without a shared selection
        // kind. A selected rectangle gets it even while that tool is current.
        if (selectionKind || tool != EditorTool::rectangleFilled)
            kinds.append(Kind::strokeWidth);
        const bool ellipse = selectionKind ? *selectionKind == AnnotationKind::ellipse : tool == EditorTool::ellipse;
        if (ellipse)
            kinds.append(Kind::fillStyle);
        // Without a shared kind, the toggle needs a rectangle tool and an empty selection. The
        // rectangle tool with nothing selected gives colour, stroke width and rounded corners;
        // with a mixed selection the last one is dropped.
        const bool rounded = selectionKind
                                 ? *selectionKind == AnnotationKind::rectangle
                                 : (tool == EditorTool::rectangle || tool == EditorTool::rectangleFilled) && !hasSelection;
        if (rounded)
            kinds.append(Kind::roundedCorners);
        return kinds;
    }
    case StyleContext::text:
        return {Kind::colour, Kind::fontSize, Kind::textStyle};
    case StyleContext::step:
        return {Kind::colour, Kind::stepSize};
    case StyleContext::stroke:
        return {Kind::colour, Kind::strokeWidth};
    case StyleContext::highlighter:
        return {Kind::colour};
    case StyleContext::redact:
        return {Kind::redactType};
    case StyleContext::none:
        return {};
    }
    return {};
}

EditorTool EditorToolPalette::redactFace(EditorTool current, const std::optional<QString>& stored)
{
    if (isRedaction(current))
        return current;
    // An absent value compares unequal to "blur", so it gives pixelate, as does any other stored
    // text.
    return stored == QLatin1String("blur") ? EditorTool::blur : EditorTool::pixelate;
}

void EditorToolPalette::setStyleControlFactory(EditorStyleControlFactory factory)
{
    m_factory = std::move(factory);
    // An empty optional equals no context, so rebuildStyleZone keeps none of the present controls.
    m_shownContext.reset(); // every control is made again by the new factory
    rebuildStyleZone();
}

EditorToolButton* EditorToolPalette::button(EditorTool tool) const
{
    // Tested before the search because the slot is not in m_buttons, and because it answers for
    // both redaction tools whichever one it shows.
    if (isRedaction(tool))
        return m_redactSlot;
    for (EditorToolButton* b : m_buttons) {
        if (b->tool() == tool)
            return b;
    }
    return nullptr;
}

void EditorToolPalette::refresh()
{
    const EditorTool tool = m_vm.tool();
    // A tool without a button, such as crop, leaves every one of these unselected.
    for (EditorToolButton* b : m_buttons)
        b->setSelected(b->tool() == tool);
    // Runs on each refresh, so choosing blur changes the face at once, and leaving for another
    // tool falls back to the stored choice.
    m_redactSlot->setTool(redactFace(tool, Preferences::shared().defaults().string(PreferenceKeys::redactTool)));
    m_redactSlot->setSelected(isRedaction(tool));
    rebuildStyleZone();
}

QWidget* EditorToolPalette::makeControl(EditorStyleControlKind kind)
{
    // The toggle is made here rather than by the factory, and m_rounded is a second pointer to the
    // widget that m_controls also holds. Any other kind gives null when no factory is set.
    if (kind == Kind::roundedCorners) {
        m_rounded = new EditorRoundedCornersToggle([this](bool on) { m_vm.applyRounded(on); }, m_styleZone);
        return m_rounded;
    }
    return m_factory ? m_factory(kind, m_styleZone) : nullptr;
}

void EditorToolPalette::rebuildStyleZone()
{
    // The kind is read once and passed to both functions, so the context and the list of controls
    // describe the same selection.
    const auto selectionKind = m_vm.selectionKind();
    const StyleContext context = styleContext(selectionKind, m_vm.tool());
    const QList<Kind> kinds = styleControls(selectionKind, m_vm.tool(), !m_vm.selectedIDs().isEmpty());
    // Controls of another context are other controls: the old ones go with any popover open.
    const bool sameContext = m_shownContext == context;
    for (auto it = m_controls.begin(); it != m_controls.end();) {
        // A control survives only if the context is unchanged and it still applies. Going from the
        // rectangle tool to the ellipse tool with nothing selected stays in the shape context:
        // colour and stroke width are kept, rounded corners goes and fill style is added.
        if (sameContext && kinds.contains(it.key())) {
            ++it;
            continue;
        }
        // Cleared before the widget is deleted, since the setOn call further down tests this
        // pointer and would otherwise reach a dead toggle.
        if (it.value() == m_rounded)
            m_rounded = nullptr;
        if (it.value()) {
            // Deletion waits for the event loop, so the widget is hidden now to keep it from
            // showing beside its replacements. Deferring also matters when the change began in a
            // signal from this very control.
            it.value()->hide();
            it.value()->deleteLater();
        }
        // Erasing returns the next position, which is why the loop header does not advance the
        // iterator.
        it = m_controls.erase(it);
    }
    for (const Kind kind : kinds) {
        // A null control is stored as well, so the factory is not asked for that kind again until
        // the entry is dropped.
        if (!m_controls.contains(kind))
            m_controls.insert(kind, makeControl(kind));
    }
    // In their order, ahead of the stretch that holds them to the leading edge.
    int at = 0;
    for (const Kind kind : kinds) {
        if (QWidget* w = m_controls.value(kind)) {
            // Kept controls are taken out and put back, so old and new ones end up in the order of
            // the list. The index advances only for real widgets, so a null control leaves no gap.
            m_styleLayout->removeWidget(w);
            m_styleLayout->insertWidget(at++, w, 0, Qt::AlignVCenter);
            w->show();
        }
    }
    // Done for a kept toggle too, because the model's value can change while the set of controls
    // stays the same.
    if (m_rounded)
        m_rounded->setOn(m_vm.displayRounded());
    m_shownContext = context;
    m_shownKinds = kinds;
}
