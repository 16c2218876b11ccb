/*
 * Shows the current colour and fills a popover where the user can pick another. The grid buttons
 * hold no state of their own beyond a press: hover, click, menu and drag all go to the control.
 * Hover previews a colour on the model and a click commits it. Changes to the favourites are
 * written to the defaults store, then handed to show(), which repaints the open popover or
 * rebuilds it. Screen picking closes the popover first and waits for its window to leave the
 * screen before the sampler runs.
 */
#include "Editor/Window/EditorColorSwatch.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorColorPanel.h"
#include "Editor/Window/EditorScreenColorSampler.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorSwatchFavorites.h"
#include "Platform/DefaultsStore.h"
#include "Settings/Preferences.h"
#include "Utilities/OwnDrag.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <utility>

namespace {

// One sampler serves every swatch. It is returned by reference so that setScreenSampler can
// replace it in place.
EditorColorSwatch::ScreenSampler& screenSampler()
{
    static EditorColorSwatch::ScreenSampler sampler = [](QWidget* context, std::function<void(std::optional<QColor>)> done) {
        EditorScreenColorSampler::pick(context, std::move(done));
    };
    return sampler;
}

// Runs `then` once `window` is off the screen and one frame has passed, or after a deadline when
// the window system says nothing; not at all when `context` goes first.
class UnmapWatch : public QObject {
public:
    // Being a child of `context` is what cancels the callback: when the context is destroyed the
    // watch goes too, and with it both timers, which are bound to the watch.
    UnmapWatch(QWindow& window, QObject* context, std::function<void()> then) : QObject(context), m_then(std::move(then))
    {
        window.installEventFilter(this);
        // A window may be destroyed without a last expose event, so its end counts as leaving the
        // screen.
        connect(&window, &QObject::destroyed, this, [this] { unmapped(); });
        QTimer::singleShot(deadlineMs, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Expose events come on showing as well as on hiding, so only one that finds the window no
        // longer exposed counts. The cast holds because the filter is installed on a QWindow
        // alone.
        if (event->type() == QEvent::Expose && !static_cast<QWindow*>(watched)->isExposed())
            unmapped();
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

private:
    static constexpr int deadlineMs = 500;

    void unmapped()
    {
        // Losing exposure and being destroyed can both be reported for one window. Only the first
        // starts the frame timer.
        if (m_frameStarted)
            return;
        m_frameStarted = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        // At 60 Hz the wait is ceil(16.7) + 1 = 18 ms, at 144 Hz ceil(6.9) + 1 = 8 ms. With no
        // screen, or a rate of 1 or less, 60 is assumed.
        const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
        QTimer::singleShot(int(std::ceil(1000 / rate)) + 1, this, [this] { finish(); });
    }
    void finish()
    {
        // The deadline and the frame timer both end here, so whichever comes second must find
        // nothing to do.
        if (!m_then)
            return;
        // The callback is taken out of the member before it runs, so a timer firing in an event
        // loop nested inside it returns at the check above.
        std::exchange(m_then, nullptr)();
        deleteLater();
    }

    std::function<void()> m_then;
    bool m_frameStarted = false;
};

void whenUnmapped(QWindow& window, QObject* context, std::function<void()> then) { new UnmapWatch(window, context, std::move(then)); }

void paintCircle(QPainter& p, QPointF centre, double diameter, const QColor& fill, const QColor& ring, double ringWidth)
{
    QPainterPath face;
    face.addEllipse(centre, diameter / 2, diameter / 2);
    p.fillPath(face, fill);
    QPainterPath edge;
    // A stroke lies half on each side of its path, so the radius shrinks by half the ring:
    // diameter 22 with a ring of 1 gives 10.5, and the outer edge lands on 11.
    const double r = diameter / 2 - ringWidth / 2;
    edge.addEllipse(centre, r, r);
    p.strokePath(edge, QPen(ring, ringWidth));
}

QIcon glyphIcon(const QString& name)
{
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    Glyphs::draw(p, name, QPointF(16, 16), 26, QFont::Medium, Theme::Colors::textPrimary().current());
    // The painter has to release the image before it is converted.
    p.end();
    return QIcon(QPixmap::fromImage(icon));
}

// One colour of a grid: its face, its mark and, for a favourite, the drag that arranges them.
class SwatchButton : public QWidget {
public:
    // The colour comes as a function and is asked for at each use, so a button stands for a place
    // in the grid. After a reordering, a repaint is enough to show the new colours.
    SwatchButton(EditorColorSwatch& control, std::function<QString()> hex, bool favorite, QWidget* parent)
        : QWidget(parent), m_control(control), m_hex(std::move(hex)), m_favorite(favorite)
    {
        setFixedSize(30, 30);
        setAttribute(Qt::WA_Hover);
        setAcceptDrops(favorite);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QString hex = m_hex();
        // Without a drag the optional is empty and equals no colour, so nothing fades.
        if (m_control.draggingSwatch() == hex)
            p.setOpacity(0.35);
        const QPointF c = QRectF(rect()).center();
        QColor ring = Theme::Colors::textPrimary().current();
        ring.setAlphaF(0.15f);
        paintCircle(p, c, 22, ColorHex::color(hex), ring, 1);
        if (hex.compare(m_control.markedHex(), Qt::CaseInsensitive) == 0) {
            QPainterPath mark;
            mark.addEllipse(c, 13, 13); // 28 across, inside its edge
            p.strokePath(mark, QPen(Theme::Colors::accent().current(), 2));
        }
    }
    void enterEvent(QEnterEvent*) override { m_control.hoverSwatch(m_hex()); }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the circle of radius 15 reacts; a corner of the 30-point square is about 21 from
        // the centre and does nothing.
        if (event->button() == Qt::LeftButton && hits(event->position()))
            m_pressAt = event->position();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The distance is the sum of both axes: 3 across and 1 down make 4 and start the drag.
        // Palette colours never start one.
        if (!m_favorite || !m_pressAt || (event->position() - *m_pressAt).manhattanLength() < 4)
            return;
        // Forgetting the press keeps further moves from starting a second drag and the release
        // from counting as a click.
        m_pressAt.reset();
        const QString hex = m_hex();
        // This has to precede exec(), which returns only when the drag is over, because dragOver
        // needs to know the colour. The count of favourites stays the same, so show() merely
        // repaints and this button, the drag's source, is not replaced.
        m_control.beginDrag(hex);
        auto* data = new QMimeData; // owned by the drag
        data->setText(hex);
        OwnDrag::mark(*data);
        auto* drag = new QDrag(this); // deleted by Qt when it ends
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool click = m_pressAt && event->button() == Qt::LeftButton && hits(event->position());
        // Cleared before the control is called, since choosing a colour closes the popover this
        // button sits in.
        m_pressAt.reset();
        if (click)
            m_control.chooseSwatch(m_hex());
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Copied before the menu opens, because the button's place may hold another colour by the
        // time an action is chosen.
        const QString hex = m_hex();
        QMenu menu(this);
        // The menu runs its own event loop, during which the control may be destroyed, so the
        // pointer is tested before the control is used again.
        QPointer<EditorColorSwatch> control(&m_control);
        if (m_favorite) {
            const QStringList& saved = m_control.savedSwatches();
            QAction* left = menu.addAction(QStringLiteral("Move left"));
            // value(0) gives an empty string for an empty list, whereas last() below must not be
            // called on one.
            left->setEnabled(saved.value(0) != hex);
            QAction* right = menu.addAction(QStringLiteral("Move right"));
            right->setEnabled(!saved.isEmpty() && saved.last() != hex);
            menu.addSeparator();
            QAction* remove = menu.addAction(QStringLiteral("Remove from Favorites"));
            QAction* chosen = menu.exec(event->globalPos());
            if (!control)
                return;
            if (chosen == left)
                control->moveSaved(hex, -1);
            else if (chosen == right)
                control->moveSaved(hex, 1);
            else if (chosen == remove)
                control->removeSaved(hex);
            return;
        }
        QAction* add = menu.addAction(QStringLiteral("Add to Favorites"));
        add->setEnabled(!m_control.savedSwatches().contains(hex));
        if (menu.exec(event->globalPos()) == add && control)
            control->addToSaved(hex);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!event->mimeData()->hasText())
            return;
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // Entering a favourite is what rearranges the list, so the order changes during the drag
        // and not at the drop.
        m_control.dragOver(m_hex());
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        m_control.dropOnFavorite();
    }

private:
    bool hits(QPointF at) const { return QLineF(at, QRectF(rect()).center()).length() <= 15; }

    EditorColorSwatch& m_control;
    std::function<QString()> m_hex;
    bool m_favorite;
    std::optional<QPointF> m_pressAt;
};

// The list that holds one grid of five columns.
EditorStyleList* swatchGrid(EditorColorSwatch& control, int count, bool favorite, std::function<QString(int)> hexAt)
{
    // 172 is the popover's content width of 196 less its two margins of 12. The five columns need
    // 5 × 30 + 4 × 4 = 166 and fit inside it.
    auto* list = new EditorStyleList(control.model(), 172);
    list->setInset(0);
    auto* holder = new QWidget(list);
    // Cells fill row by row: the eighth colour, i = 7, goes to row 7 / 5 = 1, column 7 % 5 = 2.
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4); // 26-point columns 8 apart, in 30-point hit circles
    grid->setVerticalSpacing(4);
    // Five fixed columns, also when a row is short, the grid centred.
    for (int column = 0; column < 5; ++column)
        grid->setColumnMinimumWidth(column, 30);
    grid->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (int i = 0; i < count; ++i)
        grid->addWidget(new SwatchButton(control, [hexAt, i] { return hexAt(i); }, favorite, holder), i / 5, i % 5);
    list->addRow(holder);
    return list;
}

} // namespace

EditorColorSwatch::EditorColorSwatch(EditorViewModel& vm, QWidget* parent)
    : EditorStyleButton(vm, QSize(34, 30), QStringLiteral("Color"), {}, parent),
      m_saved(EditorSwatchFavorites::stored(Preferences::shared().defaults()))
{
}

const std::array<QString, 10>& EditorColorSwatch::palette()
{
    // The array's size is fixed, so leaving out an entry would still compile and give an empty
    // string in its place.
    static const std::array<QString, 10> colors{
        QStringLiteral("#FF0C01"), QStringLiteral("#FF9500"), QStringLiteral("#FFDC2C"), QStringLiteral("#34C759"),
        QStringLiteral("#00A490"), QStringLiteral("#00AFEE"), QStringLiteral("#7758EF"), QStringLiteral("#FA3C63"),
        QStringLiteral("#1C2B41"), QStringLiteral("#F7F4E7"),
    };
    return colors;
}

void EditorColorSwatch::setScreenSampler(ScreenSampler sampler)
{
    // An empty function brings back the default sampler, so the stored one can always be called.
    screenSampler() = sampler ? std::move(sampler) : ScreenSampler([](QWidget* context, std::function<void(std::optional<QColor>)> done) {
        EditorScreenColorSampler::pick(context, std::move(done));
    });
}

QString EditorColorSwatch::markedHex() const
{
    const auto& marked = model().markedStyleBaseline();
    return marked ? marked->colorHex : model().displayColorHex();
}

// A colour that is already a favourite or in the palette can't be added. Both comparisons are
// exact, unlike the one that draws the mark, so letter case matters here.
bool EditorColorSwatch::favoriteButtonEnabled() const
{
    const QString hex = model().displayColorHex();
    return !m_saved.contains(hex) && std::find(palette().begin(), palette().end(), hex) == palette().end();
}

// An unchanged count needs only a repaint, because the buttons look up their colours by position.
// Another count needs new grids: going from five favourites to six adds a row.
void EditorColorSwatch::show(const QStringList& list)
{
    const bool countChanged = list.size() != m_saved.size();
    m_saved = list;
    // Sent after m_saved is set, because the Favorite button answers by reading the new list
    // through favoriteButtonEnabled().
    emit favoritesChanged();
    if (!countChanged) {
        if (EditorStylePopover* open = popover()) {
            for (QWidget* w : open->findChildren<QWidget*>())
                w->update();
        }
        return;
    }
    // The grids change shape: built afresh once the menu that asked has gone.
    QPointer<EditorColorSwatch> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->popover())
            return;
        EditorStylePopover* open = self->popover();
        // Only the direct children are removed; whatever is nested in them goes with its parent.
        for (QWidget* child : open->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Deletion waits for the event loop, so the old content is hidden now to keep it from
            // showing along with the new.
            child->hide();
            child->deleteLater();
        }
        self->fillPopover(*open);
        open->adjustSize();
    });
}

void EditorColorSwatch::addToSaved(const QString& hex)
{
    // When the store answers with no list, m_saved and the popover stay as they are.
    if (const auto list = EditorSwatchFavorites::add(Preferences::shared().defaults(), hex))
        show(*list);
}

void EditorColorSwatch::removeSaved(const QString& hex) { show(EditorSwatchFavorites::remove(Preferences::shared().defaults(), hex)); }

void EditorColorSwatch::moveSaved(const QString& hex, int by)
{
    if (const auto list = EditorSwatchFavorites::move(Preferences::shared().defaults(), m_saved, hex, by))
        show(*list);
}

void EditorColorSwatch::beginDrag(const QString& hex)
{
    m_dragging = hex;
    // Passing the same list back changes neither order nor count; it repaints the buttons so that
    // the dragged one fades.
    show(m_saved);
}

void EditorColorSwatch::dragOver(const QString& hex)
{
    // A drag that did not begin on one of this control's favourites leaves the order alone.
    if (!m_dragging)
        return;
    // Each step starts from the order the previous one left. The dragged favourite is known by its
    // colour, not by its index, so it is still found after it has moved.
    if (const auto list = EditorSwatchFavorites::reordered(m_saved, *m_dragging, hex)) {
        EditorSwatchFavorites::write(Preferences::shared().defaults(), *list);
        show(*list);
    }
}

void EditorColorSwatch::dropOnFavorite()
{
    EditorSwatchFavorites::write(Preferences::shared().defaults(), m_saved);
    m_dragging.reset();
    show(m_saved);
}

// Shows the colour as a preview only; chooseSwatch() makes it last.
void EditorColorSwatch::hoverSwatch(const QString& hex)
{
    model().beginStylePreview();
    model().previewColor(hex);
}

void EditorColorSwatch::chooseSwatch(const QString& hex)
{
    // Relies on the preview that hovering began. The colour is set again so that the one committed
    // is the one clicked, whatever was previewed last.
    model().previewColor(hex);
    model().commitStylePreview();
    setShowPopover(false);
}

void EditorColorSwatch::sampleScreenColor()
{
    // The still of the screen is taken once the popover has left it: after the window system
    // has unmapped its window (or the window is gone), and one frame more for a compositor.
    QPointer<QWindow> shown = popover() ? popover()->windowHandle() : nullptr;
    // A window already off the screen would report no further change, and the watch would sit out
    // its whole deadline.
    if (shown && !shown->isExposed())
        shown = nullptr;
    // The window handle is taken before this call because the popover may no longer be reachable
    // afterwards.
    setShowPopover(false);
    // Sampling happens later, so the callback holds guarded pointers to the model and the window
    // and does not touch the control.
    QPointer<EditorViewModel> vm(&model());
    QPointer<QWidget> context(window());
    const auto sample = [vm, context] {
        screenSampler()(context, [vm](std::optional<QColor> color) {
            if (!color)
                return;
            // The sampler may answer from elsewhere: the colour is applied on the main thread.
            QTimer::singleShot(0, vm, [vm, hex = ColorHex::toHex(*color)] {
                if (vm)
                    vm->applyColor(hex);
            });
        });
    };
    if (!shown) {
        sample();
        return;
    }
    // If the window's unmapping was reported before the watch is installed, the 500 ms deadline
    // still starts the sampling. If the control is destroyed first, nothing is sampled.
    whenUnmapped(*shown, this, sample);
}

void EditorColorSwatch::paintGlyph(QPainter& p, const QRectF& glyph)
{
    paintCircle(p, glyph.center(), 18, ColorHex::color(model().displayColorHex()), QColor(255, 255, 255, int(255 * 0.35)), 1);
}

void EditorColorSwatch::fillPopover(EditorStylePopover& popover)
{
    // Read again at each filling, since another swatch control may have changed the stored list in
    // the meantime.
    m_saved = EditorSwatchFavorites::stored(Preferences::shared().defaults());
    m_dragging.reset();

    auto* content = new QWidget;
    content->setFixedWidth(196);
    content->setCursor(Qt::ArrowCursor);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    stack->addWidget(swatchGrid(*this, int(palette().size()), false, [](int i) { return palette()[std::size_t(i)]; }));
    if (!m_saved.isEmpty()) {
        auto* caption = new QLabel(QStringLiteral("Favorites — drag to arrange"), content);
        caption->setFont(Theme::Typography::caption());
        QPalette colours = caption->palette();
        colours.setColor(QPalette::WindowText, Theme::Colors::textSecondary().current());
        caption->setPalette(colours);
        stack->addWidget(caption);
        QPointer<EditorColorSwatch> self(this);
        // After a removal the old grid lives on until the rebuild, with one button too many.
        // value() then gives that button an empty string instead of reading past the end.
        stack->addWidget(swatchGrid(*this, int(m_saved.size()), true, [self](int i) {
            return self ? self->savedSwatches().value(i) : QString();
        }));
    }
    auto* divider = new QWidget(content);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Theme::Colors::separator().current());
    divider->setPalette(line);
    stack->addWidget(divider);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* well = new QPushButton(content);
    well->setObjectName(QStringLiteral("colorWell"));
    well->setFixedSize(38, 24);
    // Going through a colour and back puts the value in toHex's form for the style sheet. It is
    // set once per filling and does not follow later changes.
    well->setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorHex::toHex(ColorHex::color(model().displayColorHex()))));
    QPointer<EditorViewModel> vm(&model());
    QWidget* owner = window();
    connect(well, &QPushButton::clicked, this, [vm, owner, this] {
        setShowPopover(false);
        if (vm)
            EditorColorPanel::open(*vm, owner);
    });
    auto* picker = new QPushButton(content);
    picker->setObjectName(QStringLiteral("screenPicker"));
    picker->setIcon(glyphIcon(QStringLiteral("eyedropper")));
    picker->setToolTip(QStringLiteral("Pick a color from the screen"));
    connect(picker, &QPushButton::clicked, this, [this] { sampleScreenColor(); });
    auto* favorite = new QPushButton(QStringLiteral("Favorite"), content);
    favorite->setObjectName(QStringLiteral("favoriteButton"));
    favorite->setIcon(glyphIcon(QStringLiteral("star")));
    favorite->setToolTip(QStringLiteral("Keep the current color in Favorites"));
    favorite->setEnabled(favoriteButtonEnabled());
    // The colour is read at the click, not when the popover was filled.
    connect(favorite, &QPushButton::clicked, this, [this] { addToSaved(model().displayColorHex()); });
    // The button is the receiver, so the connection ends when a rebuild deletes it. Bound to the
    // control, it would go on calling a button that is gone.
    connect(this, &EditorColorSwatch::favoritesChanged, favorite, [this, favorite] { favorite->setEnabled(favoriteButtonEnabled()); });
    row->addWidget(well);
    row->addWidget(picker);
    row->addWidget(favorite);
    row->addStretch(1);
    stack->addLayout(row);
    popover.setContent(content);
}
