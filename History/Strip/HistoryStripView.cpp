/*
 * Shows the history strip: a header with filter chips, status text and an options menu, above a
 * stack holding either the scrolling row of cards or an empty message. Changes in the store or in
 * the history preferences queue a rebuild, which filters the entries, reuses cards by entry id and
 * swaps in a new row; choosing another filter rebuilds at once. The scroll controller does the
 * paging and signals when the arrows need updating. Visible card rectangles are reported outwards
 * after scrolling, resizing and rebuilding, while hover comes in by notification and goes out
 * through the environment's callback.
 */
#include "History/Strip/HistoryStripView.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "History/CaptureHistoryStore.h"
#include "History/Strip/HistoryStripScroller.h"
#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "QuickAccess/Cards/CardMaterial.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "Settings/PreferenceKeys.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor white(double alpha)
{
    QColor c = Qt::white;
    c.setAlphaF(float(alpha));
    return c;
}

constexpr int headerHeight = 28;

// A filter chip: the chosen one on an accent capsule, the others on a faint one.
class FilterChip : public QAbstractButton {
public:
    // The chip asks `selected` at each paint and stores no state of its own, so whoever changes
    // the answer must call update(), as updateHeader does.
    FilterChip(const QString& text, std::function<bool()> selected, QWidget* parent)
        : QAbstractButton(parent), m_selected(std::move(selected))
    {
        setText(text);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // The size is taken once, from the text given here; a later setText would not widen the
        // chip.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::Typography::callout());
        return {12 + metrics.horizontalAdvance(text()) + 12, 5 + metrics.height() + 5};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = m_selected();
        painter.setPen(Qt::NoPen);
        painter.setBrush(on ? Theme::Colors::accent().current() : white(0.08));
        const QRectF r = rect();
        // A radius of half the height turns the rectangle into a capsule.
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.setFont(Theme::Typography::callout());
        painter.setPen(on ? white(1) : white(0.6));
        painter.drawText(r, Qt::AlignCenter, text());
    }

private:
    std::function<bool()> m_selected;
};

// A symbol and a line of text, faint.
class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A plain field: assigning it schedules no repaint, so updateHeader changes it together with
    // the text.
    QString symbol;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::Typography::caption());
        // A square for the symbol as tall as the text, a gap of 4, the text and 2 spare.
        // paintEvent uses the same offsets, so change both together or the text is cut off.
        return {metrics.height() + 4 + metrics.horizontalAdvance(text()) + 2, headerHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(Theme::Typography::caption());
        const double size = metrics.height();
        Glyphs::draw(painter, symbol, QPointF(size / 2, height() / 2.0), size * 0.9, QFont::Normal, white(0.5));
        painter.setFont(Theme::Typography::caption());
        painter.setPen(white(0.5));
        painter.drawText(QRectF(size + 4, 0, width() - size - 4, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// The options menu's button: an ellipsis on a faint disc.
class OptionsButton : public QToolButton {
public:
    explicit OptionsButton(QWidget* parent) : QToolButton(parent)
    {
        setFixedSize(headerHeight, headerHeight);
        // The menu opens on press, without a separate click action.
        setPopupMode(QToolButton::InstantPopup);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QStringLiteral("Options"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(isDown() ? 0.2 : 0.12));
        painter.drawEllipse(QRectF(rect()));
        Glyphs::draw(painter, QStringLiteral("ellipsis"), QRectF(rect()).center(), 16, QFont::DemiBold, white(0.85));
    }
};

// The round arrow at either end of the row.
class PagingArrow : public QAbstractButton {
public:
    PagingArrow(QString symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(std::move(symbol))
    {
        setFixedSize(30 + 16, 30 + 16); // room for the shadow
        setFocusPolicy(Qt::NoFocus);
    }
    // The disc sits 8 in from each side of the 46-wide widget. layoutOverlays takes this margin
    // off again when it places the arrows.
    static QRectF disc() { return {8, 8, 30, 30}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        CardShadow::draw(painter, disc(), 15, Theme::Shadow::soft());
        painter.setBrush(CardMaterial::overDesktop(false));
        painter.setPen(QPen(white(0.18), 1));
        // Moving in by half the pen's width keeps the outline within the disc.
        painter.drawEllipse(disc().adjusted(0.5, 0.5, -0.5, -0.5));
        Glyphs::draw(painter, m_symbol, disc().center(), 16, QFont::Bold, white(isDown() ? 0.7 : 0.9));
    }
    // Only the 30 by 30 square around the disc takes clicks; the shadow margin does not press the
    // button.
    bool hitButton(const QPoint& pos) const override { return disc().contains(pos); }

private:
    QString m_symbol;
};

// The message in place of the row when there is nothing to show.
class EmptyStateView : public QWidget {
public:
    // `state` is called at each paint, so the message follows the filter and the history setting
    // without being told, as long as a repaint happens.
    EmptyStateView(std::function<HistoryFilters::EmptyState()> state, QWidget* parent)
        : QWidget(parent), m_state(std::move(state))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const HistoryFilters::EmptyState state = m_state();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics title(Theme::Typography::callout());
        const QFontMetrics hint(Theme::Typography::caption());
        // Height of the whole block, so that it can be centred. With a title 16 high and a hint 13
        // high it is 26 + 8 + 16 + 8 + 13 = 71, and in a view 200 high drawing starts at y = 64.5.
        // The steps added to y below must match these numbers.
        const double total = 26 + 8 + title.height() + (state.hint ? 8 + hint.height() : 0);
        double y = (height() - total) / 2;
        Glyphs::draw(painter, state.symbol, QPointF(width() / 2.0, y + 13), 26, QFont::Normal, white(0.5));
        y += 26 + 8;
        painter.setFont(Theme::Typography::callout());
        painter.setPen(white(0.6));
        painter.drawText(QRectF(0, y, width(), title.height()), Qt::AlignCenter, state.title);
        if (state.hint) {
            y += title.height() + 8;
            painter.setFont(Theme::Typography::caption());
            painter.setPen(white(0.45));
            painter.drawText(QRectF(0, y, width(), hint.height()), Qt::AlignCenter, *state.hint);
        }
    }

private:
    std::function<HistoryFilters::EmptyState()> m_state;
};

} // namespace

// The order of construction matters: the closing rebuild touches the chips, status label, scroll
// area, empty view and arrows, so all of them must exist by then.
HistoryStripView::HistoryStripView(Environment environment, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment)), m_dismiss(std::move(dismiss))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without keyboard focus the view would not get the Escape key in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Read from m_env, because `environment` has already been moved from.
    m_scroller.setReduceMotion(m_env.reduceMotion);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    column->addWidget(header);
    for (const HistoryFilter filter : HistoryFilters::allCases) {
        // The predicate reads m_filter live, so changing the filter needs only a repaint to move
        // the accent to another chip.
        auto* chip = new FilterChip(HistoryFilters::chipText(filter), [this, filter] { return m_filter == filter; }, header);
        chip->setObjectName(HistoryFilters::rawValue(filter));
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
        m_chips.append(chip);
    }
    // Takes the place of the filter chips while history is off. It is always painted as chosen,
    // has no click handler and stays out of m_chips, so updateHeader shows and hides it
    // separately.
    m_savedOnlyChip = new FilterChip(QStringLiteral("Saved"), [] { return true; }, header);
    m_status = new StatusLabel(header);
    m_options = new OptionsButton(header);
    auto* menu = new QMenu(m_options);
    menu->addAction(QStringLiteral("Open History Folder"), this, &HistoryStripView::openHistoryFolder);
    menu->addSeparator();
    // The menu has closed by the time the question comes.
    menu->addAction(QStringLiteral("Clear History\u2026"), this,
                    [this] { QTimer::singleShot(200, this, &HistoryStripView::clearHistory); });
    m_options->setMenu(menu);

    auto* body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    column->addWidget(body, 1);
    m_scrollArea = new HistoryStripScroller(m_scroller, body);
    m_emptyState = new EmptyStateView([this] { return emptyState(); }, body);
    m_stack->addWidget(m_scrollArea);
    m_stack->addWidget(m_emptyState);

    // The arrows are children of the scroll area, not of the row, so they stay put while the cards
    // move beneath them and survive the row's replacement.
    m_newerArrow = new PagingArrow(QStringLiteral("chevron.left"), m_scrollArea);
    m_newerArrow->setObjectName(QStringLiteral("newerArrow"));
    m_newerArrow->setToolTip(QStringLiteral("Newer captures (\u2190)"));
    connect(static_cast<QAbstractButton*>(m_newerArrow), &QAbstractButton::clicked, this, [this] { m_scroller.page(-1); });
    // Both arrows must exist before the event filter is installed below, since a resize then calls
    // layoutOverlays, which moves them.
    m_olderArrow = new PagingArrow(QStringLiteral("chevron.right"), m_scrollArea);
    m_olderArrow->setObjectName(QStringLiteral("olderArrow"));
    // The row gets its final width after this view has its own (on the first show, say).
    m_scrollArea->installEventFilter(this);
    m_olderArrow->setToolTip(QStringLiteral("Older captures (\u2192)"));
    connect(static_cast<QAbstractButton*>(m_olderArrow), &QAbstractButton::clicked, this, [this] { m_scroller.page(+1); });
    connect(&m_scroller, &HistoryStripScrollController::canScrollChanged, this, &HistoryStripView::updateArrows);
    connect(m_scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, &HistoryStripView::reportFrames);

    Platform::NotificationCenter& centre = Platform::NotificationCenter::shared();
    centre.observe(Platform::Notifications::historyStripReset, this, [this](const QVariant&) { reset(); });
    centre.observe(Platform::Notifications::historyStripPage, this, [this](const QVariant& info) {
        const QVariant direction = info.toMap().value(QStringLiteral("direction"));
        // A missing direction yields an invalid variant, whose type is not Int, so such a
        // notification is ignored instead of being read as 0.
        if (direction.typeId() == QMetaType::Int)
            page(direction.toInt());
    });
    centre.observe(Platform::Notifications::historyPeekHoverSync, this, [this](const QVariant& info) {
        const QVariant id = info.toMap().value(QStringLiteral("id"));
        // Anything but a UUID counts as "no card", which makes syncHover clear the hover.
        syncHover(id.typeId() == QMetaType::QUuid ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
    });
    if (m_env.store) {
        connect(m_env.store, &CaptureHistoryStore::entriesChanged, this, &HistoryStripView::rebuildSoon);
        // A card shows a plain placeholder until its thumbnail has been read.
        connect(m_env.store, &CaptureHistoryStore::thumbnailRead, this, [this](const QUuid& id) {
            // as_const keeps the loop from detaching the list, which would copy it if it were
            // shared.
            for (const QPointer<HistoryCardView>& card : std::as_const(m_cards)) {
                if (card && card->entry().id == id)
                    card->update();
            }
        });
    }
    if (m_env.defaults) {
        connect(m_env.defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
            if (key == PreferenceKeys::historyEnabled || key == PreferenceKeys::historyRetentionCount)
                rebuildSoon();
        });
    }
    rebuild();
}

bool HistoryStripView::historyEnabled() const
{
    // With no defaults store, history counts as on, and retention falls back to 25.
    return !m_env.defaults || m_env.defaults->boolValue(PreferenceKeys::historyEnabled);
}

qint64 HistoryStripView::retention() const
{
    return m_env.defaults ? m_env.defaults->integer(PreferenceKeys::historyRetentionCount) : 25;
}

QString HistoryStripView::statusText() const
{
    return historyEnabled() ? QStringLiteral("Last ") + QString::number(retention()) : QStringLiteral("History off");
}

QString HistoryStripView::statusHelp() const
{
    if (!historyEnabled())
        return QStringLiteral("Morvex isn't recording new captures. Turn history back on in Settings \u2192 History.");
    return QStringLiteral("History keeps your ") + QString::number(retention())
        + QStringLiteral(" most recent captures \u2014 older ones are removed automatically.");
}

// Depends on the cards last built, not on the store, so it changes only when rebuild has run.
bool HistoryStripView::showsEmptyState() const { return m_cards.isEmpty(); }

HistoryFilters::EmptyState HistoryStripView::emptyState() const
{
    return HistoryFilters::emptyState(m_filter, historyEnabled());
}

bool HistoryStripView::showsFilterChips() const { return historyEnabled(); }

// The controller refreshes its flags a turn after a new row is set, so they may still describe the
// previous row; the empty check hides the arrows regardless.
bool HistoryStripView::showsLeftArrow() const { return !showsEmptyState() && m_scroller.canScrollLeft(); }

bool HistoryStripView::showsRightArrow() const { return !showsEmptyState() && m_scroller.canScrollRight(); }

void HistoryStripView::setFilter(HistoryFilter filter)
{
    // Clicking the chip already chosen neither rebuilds nor scrolls back to the start.
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
    // Must follow rebuild, which puts the previous scroll position back.
    m_scroller.scrollTo(0);
}

void HistoryStripView::reset()
{
    // The cards are rebuilt only if another filter was chosen, but the row goes back to its start
    // in either case.
    if (m_filter != HistoryFilter::all) {
        m_filter = HistoryFilter::all;
        rebuild();
    }
    m_scroller.scrollTo(0);
}

void HistoryStripView::page(int direction)
{
    // The arrow keys do nothing while the message shows.
    if (!showsEmptyState())
        m_scroller.page(direction);
}

void HistoryStripView::rebuildSoon()
{
    // Later: a card's own button may be what changed the entries.
    if (m_rebuildQueued)
        return;
    // Several changes within one turn of the event loop thus cost a single rebuild.
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so a change announced during the rebuild queues another one
        // instead of being lost.
        m_rebuildQueued = false;
        rebuild();
    });
}

// Makes a new row each time and moves the cards that are still wanted into it, then swaps the rows
// and restores the scroll position. Cards left behind remain children of the old row and are
// deleted with it.
void HistoryStripView::rebuild()
{
    const std::vector<HistoryEntry> entries = m_env.store ? m_env.store->entries() : std::vector<HistoryEntry>();
    const std::vector<HistoryEntry> visible = HistoryFilters::visibleEntries(entries, m_filter, historyEnabled());

    // Cards keep their state while their entry stays as it was.
    QHash<QUuid, HistoryCardView*> kept;
    for (const QPointer<HistoryCardView>& card : m_cards) {
        if (card)
            kept.insert(card->entry().id, card);
    }
    // Created without a parent; the scroll area takes ownership in setContent.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 8, 2, 8);
    // This gap is part of the controller's cardSlot (232 + 12 = 244). Changing it here alone would
    // make pages drift away from the card edges.
    layout->setSpacing(12);
    // Holds the row at its layout's size hint, so it grows with its cards and is not squeezed into
    // the viewport.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QList<QPointer<HistoryCardView>> cards;
    for (const HistoryEntry& entry : visible) {
        // take gives null for an unknown id and removes a known one, so no card can be put into
        // the row twice.
        HistoryCardView* card = kept.take(entry.id);
        if (!card) {
            card = new HistoryCardView(entry, m_env.cards, m_dismiss, row);
            connect(card, &HistoryCardView::hoverChanged, this, [this](const QUuid& id, bool inside) {
                if (m_env.cardHover)
                    m_env.cardHover(id, inside);
            });
        } else {
            // Moving the card to the new row also saves it from being deleted with the old one.
            card->setParent(row); // which hides it
            card->setEntry(entry);
            card->show();
        }
        layout->addWidget(card);
        cards.append(card);
    }
    // Read before the swap, as a new row changes the bar's range and may move its value.
    const int wasAt = m_scrollArea->horizontalScrollBar()->value();
    // Set before setContent, because the swap can move the scroll bar and so call reportFrames,
    // which reads this list.
    m_cards = cards;
    m_scrollArea->setContent(row); // the old row and the cards not kept go with it, later
    // The bar's range follows the row's size, so the size must be final before the old position is
    // restored. If the row has become shorter, setValue clamps to its new end.
    row->adjustSize();
    m_scrollArea->horizontalScrollBar()->setValue(wasAt);
    m_stack->setCurrentWidget(m_cards.isEmpty() ? m_emptyState : static_cast<QWidget*>(m_scrollArea));
    updateHeader();
    updateArrows();
    layoutOverlays();
    // Left for the next turn, when the pending layout has given the cards their places.
    QTimer::singleShot(0, this, &HistoryStripView::reportFrames);
}

void HistoryStripView::updateHeader()
{
    const bool enabled = historyEnabled();
    for (QWidget* chip : m_chips) {
        chip->setVisible(enabled);
        chip->update();
    }
    m_savedOnlyChip->setVisible(!enabled);
    auto* status = static_cast<StatusLabel*>(m_status);
    status->symbol = enabled ? QStringLiteral("clock") : QStringLiteral("pause.circle");
    status->setText(statusText());
    status->setToolTip(statusHelp());
    // The new status text may need another width, which layoutOverlays takes from the label's size
    // hint.
    layoutOverlays();
    update();
}

void HistoryStripView::updateArrows()
{
    m_newerArrow->setVisible(showsLeftArrow());
    m_olderArrow->setVisible(showsRightArrow());
    // Raising keeps the arrows above the viewport, their sibling inside the scroll area.
    m_newerArrow->raise();
    m_olderArrow->raise();
}

// Places by hand what no layout manages: the header's children and the two arrows. It has to run
// again whenever the header, the scroll area or the status text changes size.
void HistoryStripView::layoutOverlays()
{
    QWidget* header = m_status->parentWidget();
    const int width = header->width();
    int chipsWidth = 0;
    for (QWidget* chip : m_chips)
        chipsWidth += chip->width();
    // There is one gap fewer than there are chips. Three chips of 50, 60 and 70 take 180 + 12 =
    // 192, so in a header 600 wide they start at 204, 260 and 326.
    chipsWidth += 6 * (int(m_chips.size()) - 1);
    int x = (width - chipsWidth) / 2;
    for (QWidget* chip : m_chips) {
        chip->move(x, (headerHeight - chip->height()) / 2);
        x += chip->width() + 6;
    }
    m_savedOnlyChip->move((width - m_savedOnlyChip->width()) / 2, (headerHeight - m_savedOnlyChip->height()) / 2);
    m_status->setGeometry(0, 0, m_status->sizeHint().width(), headerHeight);
    m_options->move(width - m_options->width(), 0);

    const int middle = m_scrollArea->height() / 2 - m_newerArrow->height() / 2;
    // At x = -2 the disc, 8 further in, shows 6 from the left edge. The right arrow mirrors this:
    // in an area 800 wide it goes to 756, so its disc spans 764 to 794.
    m_newerArrow->move(6 - 8, middle);
    m_olderArrow->move(m_scrollArea->width() - 6 - m_olderArrow->width() + 8, middle);
}

// Gives the visible part of each thumbnail in this view's coordinates, keyed by entry id. Cards
// entirely out of sight are left out, and the empty state gives an empty hash.
QHash<QUuid, QRectF> HistoryStripView::cardFrames() const
{
    // Only what shows: a card scrolled under the strip's edge is not under the pointer.
    const QRect viewport(m_scrollArea->viewport()->mapTo(this, QPoint(0, 0)), m_scrollArea->viewport()->size());
    QHash<QUuid, QRectF> frames;
    if (showsEmptyState())
        return frames;
    for (const QPointer<HistoryCardView>& card : m_cards) {
        // mapTo requires this view to be an ancestor of the card, which does not hold while its
        // row has yet to be set.
        if (!card || !isAncestorOf(card))
            continue; // a row being put in place
        const QRect frame(card->mapTo(this, QPoint(0, 0)), HistoryCardView::thumbnailRect().size());
        // A thumbnail spanning -100 to 132 under a viewport that starts at 16 is reported from 16
        // with a width of 116.
        const QRect shown = frame.intersected(viewport);
        if (!shown.isEmpty())
            frames.insert(card->entry().id, QRectF(shown));
    }
    return frames;
}

void HistoryStripView::reportFrames()
{
    QHash<QUuid, QRectF> frames = cardFrames();
    // Scrolling, resizing and rebuilding may all lead here for the same layout; the callback hears
    // of it once.
    if (frames == m_reportedFrames)
        return;
    // Stored before the callback runs, so a nested call with the same frames stops at the
    // comparison above.
    m_reportedFrames = std::move(frames);
    if (m_env.cardFramesChanged)
        m_env.cardFramesChanged(m_reportedFrames);
}

void HistoryStripView::syncHover(const std::optional<QUuid>& id)
{
    for (const QPointer<HistoryCardView>& card : m_cards) {
        // Only a card whose state differs is toggled. With no id the right side is false, so a
        // hovering card is switched off and the others are left alone.
        if (card && card->isHovering() != (id && card->entry().id == *id))
            card->setHovering(!card->isHovering());
    }
}

void HistoryStripView::clearHistory()
{
    if (!m_env.store)
        return;
    // Only what the question was about: a capture recorded while it was open stays.
    QSet<QUuid> counted;
    // Takes the store's entries whatever filter is chosen, so cards not shown at the moment are
    // cleared as well.
    for (const HistoryEntry& entry : m_env.store->entries())
        counted.insert(entry.id);
    // The view may be destroyed while the question is open. `self` then turns null and is tested
    // before any member is read again.
    const QPointer<HistoryStripView> self(this);
    if (m_env.confirmClear && !m_env.confirmClear(window()))
        return;
    if (self && m_env.store)
        m_env.store->deleteCaptures(counted);
}

void HistoryStripView::openHistoryFolder()
{
    if (m_env.store && m_env.openFolder)
        m_env.openFolder(m_env.store->directory());
}

void HistoryStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    constexpr double radius = 14;
    QPainterPath sheet;
    // Only the top corners are rounded. The path's lower edge lies below the widget, so no outline
    // shows along the bottom.
    sheet.moveTo(r.left(), r.bottom() + 1);
    sheet.lineTo(r.left(), r.top() + radius);
    // Angles count anticlockwise from three o'clock: this arc starts at 180, the left side, and
    // sweeps 90 clockwise to the top. The second one goes from the top to the right side.
    sheet.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    sheet.lineTo(r.right() + 1 - radius, r.top());
    sheet.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    sheet.lineTo(r.right() + 1, r.bottom() + 1);
    sheet.closeSubpath();
    painter.fillPath(sheet, CardMaterial::overDesktop(m_env.translucent));
    painter.setPen(QPen(white(0.08), 1));
    // The half-point shift centres the 1-wide pen on pixels, which keeps straight edges sharp.
    painter.drawPath(sheet.translated(0.5, 0.5));
}

void HistoryStripView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
    // Waits a turn so that the scroll area and its row have taken their new sizes before the cards
    // are measured.
    QTimer::singleShot(0, this, &HistoryStripView::reportFrames);
}

bool HistoryStripView::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event is passed on, so the scroll area still handles its own resize.
    if (watched == m_scrollArea && event->type() == QEvent::Resize)
        layoutOverlays();
    return QWidget::eventFilter(watched, event);
}

void HistoryStripView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // m_dismiss is called without a check, so the constructor must be given a callable.
        // Nothing of the view is used after the call, as it may take the view down.
        m_dismiss();
        return;
    }
    // The base class ignores the key, which lets a parent widget handle it.
    QWidget::keyPressEvent(event);
}
