/*
 * Creates, warms up, places and moves the panels that hold the card piles. hostFor gives a display
 * its host from the map, else the waiting spare, else a new build, and then schedules the next
 * spare. Placing runs one way: sizeAndPlace sets the panel's frame, and refreshPanel derives the
 * card rectangles and pointer region from that frame; a change in a pile enters at refreshPanel.
 * Display changes go through rehomingPass, a new corner through repositionForPreferenceChange. All
 * of them share m_hosts, whose key has to match each host's displayID. Delayed work tests a
 * QPointer before it touches the controller.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Capture/DisplayHelpers.h"
#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/FloatingTooltip.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/WindowRoles.h"
#include "QuickAccess/SpacePeekPresenter.h"
#include "QuickAccess/Cards/CardViewContext.h"
#include "QuickAccess/Cards/QuickAccessColumnView.h"
#include "QuickAccess/Cards/CloseAllBarView.h"
#include "QuickAccess/Cards/EdgeScrollView.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Cards/QRPill.h"
#include "QuickAccess/Toasts/ToastScheduler.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using Platform::Rect;

namespace {

constexpr double spareSettleFirst = 0.25;
constexpr double spareSettleDone = 0.9;
// Also the opacity of a spare while it waits. hostFor replaces it with 1, or with 0 during a
// capture.
constexpr double spareAlpha = 0.001;
// The cards a spare is sized for while it waits.
constexpr int spareCards = 2;

} // namespace

// The last three initialisers read settings through m_defaults, so m_env and m_defaults must stay
// declared before them in the class.
QuickAccessController::QuickAccessController(CardEnvironment environment, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_defaults(m_env.defaults ? m_env.defaults : &Platform::services().get<Platform::DefaultsStore>()),
      m_lastPlacedPosition(corner()),
      m_lastDuration(duration()),
      m_lastAutoCloseAction(autoCloseAction())
{
    // The handler does not learn which setting changed, so all three steps run for every change;
    // repositionForPreferenceChange returns at once when the corner is still the same.
    connect(m_defaults, &Platform::DefaultsStore::changed, this, [this] {
        refreshMouseMonitors();
        repositionForPreferenceChange();
        refreshTimersForPreferenceChange();
    });
    // The cast gives null without an application object or with a plain QCoreApplication; then no
    // screen is watched and nothing is retired at quit.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto watch = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, &QuickAccessController::screenParametersChanged);
            connect(screen, &QScreen::availableGeometryChanged, this, &QuickAccessController::screenParametersChanged);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        // The loop above reaches just the screens present now, so a screen plugged in later has to
        // be watched here or its later geometry changes would go unnoticed.
        connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
            watch(screen);
            screenParametersChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &QuickAccessController::screenParametersChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &QuickAccessController::screenParametersChanged);
        connect(app, &QCoreApplication::aboutToQuit, this, &QuickAccessController::retireAllNow);
    }
    QPointer<QuickAccessController> self(this);
    m_env.scheduler->after(prewarmDelay, [self] {
        if (self)
            self->prewarmSpareHost();
    });
}

// Countdowns are cancelled while their hosts still exist, and the map is emptied before the
// pointer watch is refreshed, since that refresh goes by the piles that are left.
QuickAccessController::~QuickAccessController()
{
    for (const auto& [id, host] : m_hosts)
        cancelAllTimers(*host);
    m_hosts.clear();
    refreshMouseMonitors(); // no pile is left: the pointer goes unwatched
    if (m_env.peek)
        m_env.peek->forget(*this);
}

// --- settings ---

Platform::DefaultsStore& QuickAccessController::defaults() const { return *m_defaults; }

PreviewPosition QuickAccessController::corner() const { return QuickAccessLayout::corner(defaults()); }

PreviewDuration QuickAccessController::duration() const
{
    return PreviewDuration::fromStored(defaults().doubleValue(PreferenceKeys::previewDurationSeconds));
}

AutoCloseAction QuickAccessController::autoCloseAction() const { return Preferences(defaults()).autoCloseAction(); }

bool QuickAccessController::followsMouse() const { return defaults().boolValue(PreferenceKeys::previewsFollowMouse); }

// Without a callback in the environment, motion counts as allowed.
bool QuickAccessController::reduceMotion() const { return m_env.reduceMotion && m_env.reduceMotion(); }

Platform::WindowRoles& QuickAccessController::windowRoles() const
{
    return m_env.windowRoles ? *m_env.windowRoles : Platform::services().get<Platform::WindowRoles>();
}

// --- displays ---

QList<QuickAccessController::Display> QuickAccessController::displays() const
{
    return m_env.displays ? m_env.displays() : QList<Display>();
}

std::optional<QuickAccessController::Display> QuickAccessController::display(DisplayId id) const
{
    for (const Display& d : displays()) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

// Falls back to the first display when none is marked primary, so the result is empty only when
// there are no displays at all.
std::optional<QuickAccessController::Display> QuickAccessController::primaryDisplay() const
{
    const QList<Display> all = displays();
    for (const Display& d : all) {
        if (d.primary)
            return d;
    }
    return all.isEmpty() ? std::nullopt : std::optional(all.front());
}

// An unknown pointer position, or one outside every display's frame, gives the primary display.
std::optional<QuickAccessController::Display> QuickAccessController::displayUnderPointer() const
{
    if (const auto p = pointerLocation()) {
        for (const Display& d : displays()) {
            if (DisplayHelpers::mouseInRect(*p, d.frame))
                return d;
        }
    }
    return primaryDisplay();
}

std::optional<QuickAccessController::Display> QuickAccessController::displayOf(const PileHost& host) const
{
    if (const auto own = display(host.displayID))
        return own;
    return primaryDisplay();
}

// A display with id 0 is filed under the primary display's id, so both share one pile: with a
// primary of id 7, ids 0 and 7 both lead to host 7. The result is 0 only if there is no display or
// the primary's own id is 0.
DisplayId QuickAccessController::idOf(const Display& d) const
{
    if (d.id != 0)
        return d.id;
    const auto main = primaryDisplay();
    return main ? main->id : 0;
}

// --- hosts ---

PileHost* QuickAccessController::host(DisplayId display) const
{
    const auto it = m_hosts.find(display);
    return it == m_hosts.end() ? nullptr : it->second.get();
}

// Searches just the hosts in m_hosts, so the blank cards of a spare being warmed up are never
// found. The shared pointer keeps the host alive for the caller; the raw one from hostForCard does
// not.
QuickAccessController::HostPtr QuickAccessController::hostHolding(const QUuid& cardID) const
{
    for (const auto& [id, host] : m_hosts) {
        if (host->pile().contains(cardID))
            return host;
    }
    return nullptr;
}

PileHost* QuickAccessController::hostForCard(const QUuid& cardID) const { return hostHolding(cardID).get(); }

QuickAccessController::HostPtr QuickAccessController::hostFor(const Display& d)
{
    const DisplayId id = idOf(d);
    if (const auto it = m_hosts.find(id); it != m_hosts.end())
        return it->second;
    // The exchange empties m_spareHost, which lets the prewarm scheduled below build a
    // replacement; prewarmSpareHost does nothing while a spare is held.
    HostPtr host = m_spareHost ? std::exchange(m_spareHost, nullptr) : buildColumnHost();
    // A spare arrives almost clear and deaf to the pointer, so both properties are set again here.
    // During a capture the panel stays invisible and lets the pointer through.
    host->panel().setAlpha(m_hiddenForCapture ? 0 : 1);
    host->panel().setIgnoresMouseEvents(m_hiddenForCapture);
    host->displayID = id;
    applyScale(*host, d);
    host->pile().softCap = maxVisibleCards(d);
    wire(host);
    m_hosts[id] = host;
    refreshMouseMonitors();
    QPointer<QuickAccessController> self(this);
    m_env.scheduler->after(prewarmAfterUse, [self] {
        if (self)
            self->prewarmSpareHost();
    });
    return host;
}

QuickAccessController::HostPtr QuickAccessController::buildColumnHost()
{
    Platform::WindowRoles& roles = windowRoles();
    // The panel is built around a reference to the pile, so the pile comes first; the host then
    // takes ownership of both.
    auto pile = std::make_unique<QuickAccessPile>(m_env.scheduler);
    auto panel = std::make_unique<PilePanel>(roles, *pile, viewContext());
    if (m_env.registerOwnWindow)
        m_env.registerOwnWindow(*panel);
    auto host = std::make_shared<PileHost>(std::move(panel), std::move(pile));
    // Entries of hosts that have gone are dropped before each addition, which keeps the list from
    // growing with every spare built.
    std::erase_if(m_builtHosts, [](const std::weak_ptr<PileHost>& h) { return h.expired(); });
    m_builtHosts.push_back(host);
    // The host owns the pile, so the host outlives every call of this connection.
    PileHost* raw = host.get();
    QPointer<QuickAccessController> self(this);
    host->panel().content().onTrigger = [self] {
        if (self)
            self->hideColumns();
    };
    connect(&host->pile(), &QuickAccessPile::changed, &host->pile(), [self, raw] {
        if (self)
            self->refreshPanel(*raw);
    });
    return host;
}

// Builds a host ahead of need and runs two blank cards through it, so that the first real card
// meets a panel that has already been shown and laid out. The result reaches m_spareHost through
// stashSpare once the pile is empty again.
void QuickAccessController::prewarmSpareHost()
{
    // One spare at a time, also while it is still warming up.
    if (m_spareHost || m_warmingSpare)
        return;
    QPointer<QuickAccessController> self(this);
    const auto first = primaryDisplay();
    // An empty value means that the pointer lies in the panel frame of every corner. Without a
    // display there is nothing to test, so the chosen corner stands in and the build goes on
    // unplaced.
    const std::optional<PreviewPosition> at = first ? spareCorner(*first) : std::optional(corner());
    // During a capture, or with no free corner, nothing is built; the same check runs again after
    // prewarmDelay, for as long as it takes.
    if ((m_env.isCapturing && m_env.isCapturing()) || !at) {
        m_env.scheduler->after(prewarmDelay, [self] {
            if (self)
                self->prewarmSpareHost();
        });
        return;
    }
    HostPtr host = buildColumnHost();
    if (first) {
        applyScale(*host, *first);
        host->pile().softCap = maxVisibleCards(*first);
        sizeAndPlace(*host, spareCards, *first, *at);
    }
    // A QImage is null when its memory cannot be allocated. The host then becomes the spare
    // without a warm-up and without being shown.
    QImage blank(64, 64, QImage::Format_ARGB32_Premultiplied);
    if (blank.isNull()) {
        m_spareHost = host;
        return;
    }
    // A new QImage has uninitialised pixels, so it must be filled before a card shows it.
    blank.fill(Qt::transparent);
    // Until the last step below, m_spareHost stays null and this flag alone stops a second
    // prewarm. A capture arriving in that time gets a newly built host.
    m_warmingSpare = true;
    host->panel().setAlpha(spareAlpha);
    host->panel().setIgnoresMouseEvents(true);
    host->panel().orderFront();
    // Run later too, perhaps after the controller has gone: it holds nothing of it.
    const auto dummy = [now = m_env.now, blank] {
        return std::make_shared<CaptureCard>(QUuid::createUuid(), blank, 2.0, now(), true, false,
                                             CaptureCard::Actions{});
    };
    host->pile().add(dummy());
    m_env.scheduler->after(spareSettleFirst, [host, dummy] { host->pile().add(dummy()); });
    // The captured pointer keeps the host alive through the warm-up. The pile is cleared before
    // the controller is tested, so the blank cards go even if the controller has gone, and
    // stashSpare accepts only an empty pile.
    m_env.scheduler->after(spareSettleDone, [self, host] {
        host->pile().clear();
        if (!self)
            return;
        self->m_warmingSpare = false;
        self->stashSpare(host);
    });
}

// Takes a host as the spare only if there is none yet and this one has no cards and no timers. A
// refused host lives on only while something else holds it.
void QuickAccessController::stashSpare(const HostPtr& host)
{
    if (m_spareHost || !host->pile().cards().empty() || !host->timers.isEmpty())
        return;
    host->hovering = false;
    host->panel().setAlpha(spareAlpha);
    host->panel().setIgnoresMouseEvents(true);
    // Stored before a corner is sought, so the host is ready for hostFor even when the pointer
    // leaves it no corner to be shown in.
    m_spareHost = host;
    const auto d = displayOf(*host);
    const std::optional<PreviewPosition> at = d ? spareCorner(*d) : std::optional(corner());
    if (!at) {
        host->panel().orderOut(); // it waits unmapped, still built
        return;
    }
    if (d)
        sizeAndPlace(*host, spareCards, *d, *at);
    host->panel().orderFront();
}

std::optional<PreviewPosition> QuickAccessController::spareCorner(const Display& d) const
{
    // A spare maps all but clear with an empty input shape, but a window manager frames it and
    // gives the frame that shape only once it has mapped: a frame mapped under the pointer takes
    // it for that moment, from the card the user rests on. So it maps where the pointer is not,
    // in the piles' own corner if it can; it is placed in that corner when used.
    const auto pointer = pointerLocation();
    const PreviewPosition own = corner();
    // The own corner comes up a second time in the list, which merely fails again. With
    // bottomRight as the own corner and the pointer inside that frame, bottomLeft is the next real
    // candidate. An unknown pointer, or a corner without a frame, is accepted at once.
    for (const PreviewPosition at : {own, PreviewPosition::bottomRight, PreviewPosition::bottomLeft,
                                     PreviewPosition::topRight, PreviewPosition::topLeft}) {
        const auto frame = QuickAccessLayout::panelFrame(spareCards, at, d.visibleFrame, QuickAccessLayout::scale(d));
        if (!frame || !pointer || !DisplayHelpers::mouseInRect(*pointer, *frame))
            return at;
    }
    return std::nullopt;
}

void QuickAccessController::retireAllNow()
{
    // Delayed work may hold a host past the application; its panel must go while widgets can.
    for (const std::weak_ptr<PileHost>& weak : m_builtHosts) {
        if (const HostPtr host = weak.lock())
            host->retireNow();
    }
    m_builtHosts.clear();
    m_hosts.clear();
    m_spareHost.reset();
    m_restorePills.clear();
}

FloatingTooltip& QuickAccessController::tooltips()
{
    // The tooltip is a child of the controller. Should it be deleted earlier, the QPointer turns
    // null and the next call makes a new one.
    if (!m_tooltips) {
        m_tooltips = new FloatingTooltip(EditorTooltipController::shared(), windowRoles(),
                                         m_env.registerOwnWindow, this);
    }
    return *m_tooltips;
}

CardViewContext QuickAccessController::viewContext()
{
    QPointer<QuickAccessController> self(this);
    CardViewContext context;
    context.tooltips = &tooltips();
    context.now = m_env.now;
    context.reduceMotion = m_env.reduceMotion;
    // A view can outlive the controller, so each callback copes with its absence: this one answers
    // bottomRight, and the QR callback does nothing.
    context.position = [self] { return self ? self->corner() : PreviewPosition::bottomRight; };
    context.performQR = [self](const CaptureCard& card, const QStringList& payloads) {
        if (!self)
            return;
        QRPill::Services services;
        services.copyText = self->m_env.copyText;
        services.presentToast = self->m_env.presentToast;
        services.displayUnderPointer = [self]() -> std::optional<DisplayId> {
            const auto d = self ? self->displayUnderPointer() : std::nullopt;
            return d ? std::optional(d->id) : std::nullopt;
        };
        QRPill::perform(card, payloads, services);
    };
    return context;
}

// --- geometry ---

void QuickAccessController::applyScale(PileHost& host, const Display& d)
{
    const double s = QuickAccessLayout::scale(d);
    if (host.pile().scale() != s)
        host.pile().setScale(s);
}

int QuickAccessController::maxVisibleCards(const Display& d)
{
    return QuickAccessLayout::maxVisibleCards(d.visibleFrame.height(), QuickAccessLayout::scale(d));
}

void QuickAccessController::sizeAndPlace(PileHost& host, int count, const Display& d)
{
    sizeAndPlace(host, count, d, corner());
}

void QuickAccessController::sizeAndPlace(PileHost& host, int count, const Display& d, PreviewPosition at)
{
    // The glide stops even if no frame comes out below; the panel then stays where the glide had
    // brought it.
    stopCornerGlide(host.panel()); // this frame is the newer word
    const auto frame = QuickAccessLayout::panelFrame(count, at, d.visibleFrame, QuickAccessLayout::scale(d));
    if (!frame)
        return;
    const double s = QuickAccessLayout::scale(d);
    const Platform::ScreenSpace space = m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF());
    // toAlignedRect rounds outwards to whole pixels, so the display is fully covered: a span from
    // 0.4 to 100.2 becomes 0 to 101. Without a screen space the panel gets no display frame.
    host.panel().setDisplayFrame(m_env.screenSpace ? std::optional<QRect>(space.toRoot(d.frame).toAlignedRect()) : std::nullopt);
    host.panel().setFrame(*frame, space, QuickAccessLayout::closeAllBarFrame(frame->width(), s).height());
    // Card rectangles and pointer region are computed from the panel's frame, so they have to be
    // renewed after the frame is set.
    refreshPanel(host);
}

std::vector<Rect> QuickAccessController::cardRects(const PileHost& host) const
{
    if (!host.panel().hasFrame())
        return {};
    return QuickAccessLayout::cardRects(int(host.pile().cards().size()), corner(), host.panel().frame(), host.pile().scale());
}

std::vector<std::shared_ptr<CaptureCard>> QuickAccessController::inSlotOrder(const QuickAccessPile& pile, PreviewPosition position)
{
    // Highest first: the newest is nearest the corner.
    std::vector<QuickAccessPile::CardPtr> cards = pile.cards();
    // The pile lists its cards oldest first. For A, B, C with C the newest, a bottom corner keeps
    // A, B, C from the top down, while a top corner needs C, B, A. Only the local copy is
    // reversed.
    if (isTop(position))
        std::reverse(cards.begin(), cards.end());
    return cards;
}

std::vector<Rect> QuickAccessController::solidRegion(const PileHost& host) const
{
    QuickAccessLayout::SolidRegionInput in;
    in.position = corner();
    in.cardSlots = cardRects(host);
    // Each flag belongs to the slot of the same index, so the cards must be walked highest first,
    // as cardRects lists them; in pile order the flags would fall on the wrong cards in a top
    // corner.
    for (const auto& card : inSlotOrder(host.pile(), in.position))
        in.flashing.push_back(card->copiedFlash || card->savedFlash);
    in.hovering = host.hovering;
    in.panelFrame = host.panel().frame();
    in.closeAllPill = host.closeAllPillRect;
    in.scale = host.pile().scale();
    return QuickAccessLayout::solidRegion(in);
}

void QuickAccessController::refreshPanel(PileHost& host)
{
    PilePanel& panel = host.panel();
    if (!panel.hasFrame())
        return;
    // The column lays its cards out by the same function from the same frame and scale.
    std::optional<Rect> pill;
    // The pill shows only with two or more cards. Its rectangle is kept relative to the panel and
    // moved to screen coordinates here, to match cardRects: (10, 5) in a panel at (1000, 200)
    // becomes (1010, 205). solidRegion takes it unmoved, along with the panel's frame.
    if (host.pile().cards().size() >= 2 && !(host.closeAllPillRect == Rect::zero()))
        pill = host.closeAllPillRect.offsetBy(panel.frame().minX(), panel.frame().minY());
    panel.setShape(cardRects(host), pill, solidRegion(host));
}

// --- displays coming and going ---

void QuickAccessController::screenParametersChanged()
{
    // One pass runs at once and a second after rehomeAgain, which picks up display values that
    // were still changing during the first.
    rehomingPass();
    QPointer<QuickAccessController> self(this);
    m_env.scheduler->after(rehomeAgain, [self] {
        if (self)
            self->rehomingPass();
    });
}

void QuickAccessController::rehomingPass()
{
    const auto primary = primaryDisplay();
    // With no display there is nowhere to go, so the piles stay as they are until a later pass
    // finds one.
    if (!primary)
        return;
    const bool follow = followsMouse();
    // rehome can erase or rekey entries of m_hosts, which would upset a loop over the map itself.
    // The copied pointers also keep a folded host alive until the pass ends.
    std::vector<HostPtr> snapshot;
    for (const auto& [id, host] : m_hosts)
        snapshot.push_back(host);
    for (const HostPtr& host : snapshot) {
        // A host folded into another earlier in this pass is gone.
        const auto it = m_hosts.find(host->displayID);
        if (it == m_hosts.end() || it->second != host)
            continue;
        // Piles keep their own display only while they follow the pointer. With piles on 1
        // (primary) and 2 and following off, pile 2 is folded into pile 1; with following on, that
        // happens only once display 2 is gone.
        const auto own = follow ? display(host->displayID) : std::nullopt;
        rehome(host, own ? *own : *primary);
    }
    if (m_columnsHidden)
        repositionRestorePills();
}

void QuickAccessController::rehome(const HostPtr& host, const Display& d)
{
    const DisplayId newID = idOf(d);
    if (newID != host->displayID) {
        // A display has one pile at most, so a pile that moves to an occupied display is merged
        // into the one there.
        if (const auto it = m_hosts.find(newID); it != m_hosts.end()) {
            foldHost(host, it->second, d);
            return;
        }
        // A tucked pile's restore pill goes with it.
        if (auto pill = m_restorePills.extract(host->displayID); !pill.empty()) {
            pill.key() = newID;
            m_restorePills.insert(std::move(pill));
        }
        rekey(host, newID);
    }
    applyScale(*host, d);
    // The order matters: the new cap decides which cards are trimmed, and the panel is then sized
    // for those left. A smaller display can lower the cap and so cost the pile cards.
    host->pile().softCap = maxVisibleCards(d);
    for (const QUuid& id : host->pile().trimOverflow())
        cleanupEvictedCard(id, *host);
    sizeAndPlace(*host, int(host->pile().cards().size()), d);
    if (!m_columnsHidden)
        host->panel().orderFront();
}

void QuickAccessController::foldHost(const HostPtr& source, const HostPtr& target, const Display& d)
{
    // Source must not refer to the map's own entry, which ends here; rehome passes a pointer from
    // the snapshot. Target may refer to its entry, because erasing another key leaves std::map
    // references valid.
    m_hosts.erase(source->displayID);
    // A removed display's pill goes with its pile; the target's own pill stands for both.
    const bool hadPill = restorePill(source->displayID) != nullptr;
    removeRestorePill(source->displayID);
    // Scale and cap are set before the cards move over, because absorbHost drops the oldest cards
    // beyond the target's cap.
    applyScale(*target, d);
    target->pile().softCap = maxVisibleCards(d);
    absorbHost(source, target);
    for (const QUuid& id : target->pile().trimOverflow())
        cleanupEvictedCard(id, *target);
    sizeAndPlace(*target, int(target->pile().cards().size()), d);
    if (!m_columnsHidden)
        target->panel().orderFront();
    else if (hadPill && !restorePill(target->displayID))
        showRestorePill(target->displayID, d);
}

void QuickAccessController::repositionForPreferenceChange()
{
    const PreviewPosition position = corner();
    if (position == m_lastPlacedPosition)
        return;
    m_lastPlacedPosition = position;
    for (const auto& [id, host] : m_hosts) {
        const int n = int(host->pile().cards().size());
        // An empty pile has no cards to move, so its panel is left alone.
        if (n == 0)
            continue;
        if (const auto d = displayOf(*host)) {
            // A glide needs a frame to start from, so a panel that has none is placed directly, as
            // it is under reduced motion.
            if (reduceMotion() || !host->panel().hasFrame())
                sizeAndPlace(*host, n, *d);
            else
                glideToCorner(host, n, *d);
        }
    }
    // Tucked piles: their pills go to the new corner's edge, pointing the new way.
    if (m_columnsHidden) {
        // The ids are copied first, so the loop does not walk m_restorePills while showRestorePill
        // works on the pills.
        std::vector<DisplayId> pills;
        for (const auto& [id, pill] : m_restorePills)
            pills.push_back(id);
        for (const DisplayId id : pills) {
            // A pill whose display is gone is shown on the primary display but stays filed under
            // its old id.
            if (const auto d = display(id) ? display(id) : primaryDisplay())
                showRestorePill(id, *d);
        }
    }
}
