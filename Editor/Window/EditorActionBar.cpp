/*
 * Builds the control strip and keeps it in step with the view model. The constructor creates the
 * widgets and shortcut actions and ties the model's change signals to refresh(), which reads the
 * model afresh and sets texts, visibility and the copy shortcut. Width is handled apart from that:
 * each resize goes through applyMetrics(), which asks metricsFor() for the spacing. Copying ends
 * in the output flows and pinning in the services, whether started by a button or by a key.
 */
#include "Editor/Window/EditorActionBar.h"

#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorControlTooltip.h"
#include "Editor/Window/EditorIconButton.h"
#include "Editor/Window/EditorInfoButton.h"
#include "Editor/Window/EditorLabelButton.h"
#include "Editor/Window/EditorOutputFlows.h"
#include "Editor/Window/EditorShareButton.h"
#include "Editor/Window/EditorZoomControl.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>

namespace {

// An exclusive limit in widget width: 619 is compact, 620 is not.
constexpr int compactBelow = 620;

QString native(QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::NativeText); }

} // namespace

// The model and the flows are kept by reference, so both must outlive the bar.
EditorActionBar::EditorActionBar(EditorViewModel& model, EditorOutputFlows& flows, EditorOutputServices services,
                                 QWidget* parent)
    : QWidget(parent), m_vm(model), m_flows(flows), m_services(std::move(services)), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("actionBarControls"));
    m_zoom = new EditorZoomControl(model, this);
    m_exportSize = new QLabel(this);
    m_exportSize->setObjectName(QStringLiteral("exportSize"));
    m_exportSize->setFont(Theme::Typography::caption());
    m_exportSize->setMinimumHeight(24);
    setEditorControlTooltip(*m_exportSize, QStringLiteral("Export size in pixels"));
    m_info = new EditorInfoButton(model, this);
    m_liveText = new EditorIconButton(QStringLiteral("text.viewfinder"), 13, [this] { m_vm.toggleLiveText(); }, this);
    m_liveText->setObjectName(QStringLiteral("liveText"));
    m_crop = new EditorIconButton(QStringLiteral("crop"), 14, [this] { m_vm.chooseTool(EditorTool::crop); }, this);
    m_crop->setObjectName(QStringLiteral("crop"));
    setEditorControlTooltip(*m_crop, QStringLiteral("Crop"), QStringLiteral("K"));
    m_rotate = new EditorIconButton(QStringLiteral("rotate.right"), 14, [this] { m_vm.rotateClockwise(); }, this);
    m_rotate->setObjectName(QStringLiteral("rotate"));
    setEditorControlTooltip(*m_rotate, QStringLiteral("Rotate 90\u00B0"));

    m_copyText = new EditorLabelButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy Text"), this);
    m_copyText->setObjectName(QStringLiteral("copyText"));
    // Takes the member and not the `services` parameter, which has been moved from by now.
    m_share = new EditorShareButton(model, m_services, this);
    m_copy = new EditorLabelButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("copy"));
    setEditorControlTooltip(*m_copy, QStringLiteral("Copy & close"), native(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_pin = new EditorLabelButton(QStringLiteral("pin"), QStringLiteral("Pin"), this);
    m_pin->setObjectName(QStringLiteral("pin"));
    setEditorControlTooltip(*m_pin, QStringLiteral("Pin to screen"), native(Qt::CTRL | Qt::Key_P));

    m_row->setContentsMargins(16, 0, 16, 0);
    m_row->setSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{m_zoom, m_exportSize, m_info, m_liveText, m_crop, m_rotate})
        m_row->addWidget(w, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, holding the first group at the left edge and the
    // second at the right.
    m_row->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_copyText, m_share, m_copy, m_pin})
        m_row->addWidget(w, 0, Qt::AlignVCenter);

    connect(m_copyText, &QAbstractButton::clicked, this, [this] {
        m_vm.copyAllOCRText();
        if (m_flows.confirmCopied)
            m_flows.confirmCopied();
    });
    // A click with Alt (or Shift, since window managers take Alt-clicks) keeps the editor open.
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        copyImage(QGuiApplication::keyboardModifiers() & (Qt::AltModifier | Qt::ShiftModifier));
    });
    // Button and key share one slot, so both pin in the same way.
    connect(m_pin, &QAbstractButton::clicked, this, &EditorActionBar::pinEdit);

    // The key equivalents of Copy and Pin; Copy's only while the button is there.
    m_copyAction = new QAction(this);
    m_copyAction->setShortcutContext(Qt::WindowShortcut);
    // Only Alt is tested here: Shift belongs to the key sequence itself, so counting it would keep
    // the editor open on every use.
    connect(m_copyAction, &QAction::triggered, this,
            [this] { copyImage(QGuiApplication::keyboardModifiers() & Qt::AltModifier); });
    // An action's shortcut only works once the action is added to a widget; the window context
    // then lets it fire wherever the focus is in this window.
    addAction(m_copyAction);
    m_pinAction = new QAction(this);
    m_pinAction->setShortcutContext(Qt::WindowShortcut);
    m_pinAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_pinAction, &QAction::triggered, this, &EditorActionBar::pinEdit);
    addAction(m_pinAction);

    // A braced list needs one element type, which these two member pointers share.
    for (const auto signal : {&EditorViewModel::annotationsChanged, &EditorViewModel::ocrResultChanged})
        connect(&m_vm, signal, this, &EditorActionBar::refresh);
    connect(&m_vm, &EditorViewModel::showLiveTextChanged, this, &EditorActionBar::refresh);
    connect(&m_vm, &EditorViewModel::isExtractingTextChanged, this, &EditorActionBar::refresh);
    connect(&m_vm, &EditorViewModel::displaySizeChanged, this, &EditorActionBar::refresh);
    connect(&m_vm, &EditorViewModel::baseImageChanged, this, &EditorActionBar::refresh);
    // Both calls come last because they use the buttons, the label and the copy action created
    // above.
    refresh();
    applyMetrics();
}

// A width of 500 gives spacing 4, padding 8 and icons only; 900 gives 12, 16 and full labels.
EditorActionBar::Metrics EditorActionBar::metricsFor(int width)
{
    if (width < compactBelow)
        return {4, 8, true};
    return {12, 16, false};
}

QString EditorActionBar::exportSizeText(QSize pixels)
{
    return QStringLiteral("%1 \u00D7 %2").arg(pixels.width()).arg(pixels.height());
}

// Both faces change together, since at most one of the two buttons is visible at a time. refresh()
// leaves the faces alone, so a model change does not end the confirmation.
void EditorActionBar::setCopiedConfirmation(bool shown)
{
    m_confirming = shown;
    const QString symbol = shown ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
    m_copyText->setFace(symbol, shown ? QStringLiteral("Copied") : QStringLiteral("Copy Text"));
    m_copy->setFace(symbol, shown ? QStringLiteral("Copied") : QStringLiteral("Copy"));
}

void EditorActionBar::copyImage(bool stayOpen)
{
    // The button is hidden and the shortcut cleared in this state, but the method is public and
    // can be called directly, so it checks for itself.
    if (m_vm.showLiveText())
        return;
    m_flows.copyImageAndConfirm(stayOpen);
}

void EditorActionBar::pinEdit()
{
    // Taken before the pin service runs, since that may change which window is active. The
    // QPointer turns null if the window is destroyed meanwhile, which the last check relies on.
    QPointer<QWidget> key = QApplication::activeWindow();
    // The plain base image stands in when flattening yields nothing.
    const QImage image = m_vm.flattened().value_or(m_vm.baseImage());
    if (m_services.pin)
        m_services.pin(image, m_vm.capturePixelScale(), key ? EditorOutputServices::displayOf(key) : std::nullopt);
    // Closed last, after the image, scale and display have been read for the pin.
    if (key)
        key->close();
}

// Derives everything from the model's present state and keeps none of its own, so it can run after
// any signal, in any order and repeatedly.
void EditorActionBar::refresh()
{
    m_exportSize->setText(exportSizeText(m_vm.exportPixelSize()));
    QPalette p = m_exportSize->palette();
    p.setColor(QPalette::WindowText, Theme::Colors::textSecondary().current());
    m_exportSize->setPalette(p);

    const bool extracting = m_vm.isExtractingText();
    m_liveText->setBusy(extracting);
    // Lit during extraction too, before there is any text to show.
    m_liveText->setActive(m_vm.showLiveText() || extracting);
    setEditorControlTooltip(*m_liveText, extracting ? QStringLiteral("Extracting text\u2026") : QStringLiteral("Show selectable text"));

    const bool textShown = m_vm.showLiveText();
    // With the text showing but no result yet, this button and Copy are both hidden.
    m_copyText->setVisible(textShown && m_vm.ocrResult().has_value());
    m_copy->setVisible(!textShown);
    // An empty sequence removes the shortcut, so the keys go dead together with the hidden button.
    const QKeySequence copyKeys = textShown ? QKeySequence() : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    // Compared first so that the many refreshes that change nothing here do not register the
    // shortcut again.
    if (m_copyAction->shortcut() != copyKeys)
        m_copyAction->setShortcut(copyKeys);
}

void EditorActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyMetrics();
}

void EditorActionBar::applyMetrics()
{
    const Metrics m = metricsFor(width());
    m_row->setSpacing(m.spacing);
    m_row->setContentsMargins(m.padding, 0, m.padding, 0);
    // The cast gives the list a single element type; without it the share button's own type would
    // stop the deduction.
    for (EditorLabelButton* b : {m_copyText, static_cast<EditorLabelButton*>(m_share), m_copy, m_pin})
        b->setIconOnly(m.iconOnly);
}
