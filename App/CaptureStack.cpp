/*
 * Builds the long-lived parts, creates the capture coordinator over them, then gives the
 * process-wide objects (hot-key targets, menu commands, home window, file opener, history store,
 * registry) closures and pointers that reach them. The order matters: the coordinator borrows the
 * parts by pointer, while cards and editors call back into the coordinator through closures that
 * look it up at call time. The destructor ends the background capture work, then takes those
 * shared hooks back before the members go. Prewarming, start-up notices and updates are separate
 * calls for a finished stack.
 */
#include "App/CaptureStack.h"

#include "App/AppHomeWindowController.h"
#include "App/CaptureCoordinator.h"
#include "App/CaptureModeRuns.h"
#include "App/CommandTargets.h"
#include "App/FileEditorOpener.h"
#include "App/FreedMemoryRelease.h"
#include "App/HistoryStripEnvironment.h"
#include "App/MenuBarContent.h"
#include "App/PersistenceNotices.h"
#include "App/Services/HotkeyActionPerformer.h"
#include "App/Services/UpdateAlerts.h"
#include "App/Services/UpdateManager.h"
#include "Capture/CaptureChrome.h"
#include "Capture/CaptureEffects.h"
#include "Capture/CaptureEngine.h"
#include "Capture/DisplayHelpers.h"
#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Capture/Selection/SelectionOverlayController.h"
#include "Editor/Window/EditorWindowManager.h"
#include "History/CaptureActivity.h"
#include "History/CaptureHistoryStore.h"
#include "History/LiveCardSource.h"
#include "History/OpenEditorSource.h"
#include "History/OpenCapturesRegistry.h"
#include "History/Strip/HistoryWindowController.h"
#include "Onboarding/FirstRunWindows.h"
#include "Platform/DefaultsStore.h"
#include "Platform/FutureWatch.h"
#include "Platform/Services.h"
#include "Platform/SoftwareUpdater.h"
#include "Platform/WindowServer.h"
#include "QuickAccess/Cards/QtSaveFolderPrompt.h"
#include "QuickAccess/Cards/QuickAccessController.h"
#include "QuickAccess/Peek/SpacePeekController.h"
#include "QuickAccess/Pins/PinController.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Settings/Pages/SettingsView.h"
#include "Utilities/ClipboardService.h"
#include "Utilities/DockIcon.h"
#include "Utilities/SaveService.h"

namespace {

// The history writer waits while the coordinator captures.
class CoordinatorActivity : public CaptureActivity {
public:
    explicit CoordinatorActivity(const CaptureCoordinator& coordinator) : m_coordinator(coordinator) {}
    bool isCapturing() const override { return m_coordinator.isCapturing(); }

private:
    // Borrowed: the history store shares ownership of this adapter, not of the coordinator, so the
    // stack's destructor sets the activity to null before the coordinator goes.
    const CaptureCoordinator& m_coordinator;
};

// The open-captures registry lists the preview controller's cards.
class QuickAccessCards : public LiveCardSource {
public:
    explicit QuickAccessCards(const QuickAccessInterface& quickAccess) : m_quickAccess(quickAccess) {}
    QSet<QUuid> liveCardIDs() const override { return m_quickAccess.liveCardIDs(); }

private:
    const QuickAccessInterface& m_quickAccess;
};

// ... and the editor windows that have a key.
class EditorWindows : public OpenEditorSource {
public:
    explicit EditorWindows(const EditorWindowManager& editors) : m_editors(editors) {}
    QSet<QUuid> openEditorKeys() const override { return m_editors.openEditorKeys(); }

private:
    const EditorWindowManager& m_editors;
};

// The tray menu's items for the first run's drawing of it.
QList<TrayPicture::MenuItem> trayPictureItems()
{
    QList<TrayPicture::MenuItem> items;
    for (const CommandEntry& entry : MenuBarContent::entries(Platform::services().get<Platform::DefaultsStore>())) {
        // Only what can be drawn is carried over: the checked state and the action stay behind,
        // and an entry without a shortcut gets an empty string.
        items.append({entry.title, entry.symbol,
                      entry.shortcut ? entry.shortcut->toString(QKeySequence::NativeText) : QString(), entry.enabled});
    }
    return items;
}

// Empty when the pointer is on no known screen, so callers must cope without a display.
std::optional<DisplayId> displayUnderPointer()
{
    if (const auto display = DisplayHelpers::screenUnderMouse())
        return display->id;
    return std::nullopt;
}

} // namespace

// Members are built in the order declared and destroyed in reverse. Each part that takes another's
// address must therefore stand below it: quickAccess below editors and folderPrompt, pins below
// quickAccess. Reordering the fields would hand out addresses of objects not yet built.
struct CaptureStack::Parts {
    explicit Parts(CardEnvironment cards)
        : quickAccess(opening(std::move(cards), editors, folderPrompt)), pins(pinning(quickAccess, editors))
    {
    }
    // Adds the two neighbours that cardEnvironment() cannot supply, because they are members of
    // the Parts being built. Static, as it runs while Parts is still incomplete.
    static CardEnvironment opening(CardEnvironment cards, EditorWindowManagerInterface& editors, SaveFolderPrompt& prompt)
    {
        cards.editors = &editors;
        cards.folderPrompt = &prompt;
        return cards;
    }
    static PinController::Environment pinning(QuickAccessInterface& quickAccess, EditorWindowManagerInterface& editors)
    {
        PinController::Environment env = PinController::Environment::system();
        env.quickAccess = &quickAccess;
        env.editors = &editors;
        // Goes straight to the shared store and captures nothing, so it does not depend on the
        // coordinator existing.
        env.recordHistory = [](const CaptureResult& result) {
            CaptureHistoryStore::shared().record(result, std::nullopt, std::nullopt);
        };
        return env;
    }

    // Lent to the updater by address in startUpdates() and withdrawn in the stack's destructor.
    UpdateAlerts updateAlerts;
    EditorWindowManager editors{EditorWindowEnvironment::system()}; // before the cards, which open it
    QtSaveFolderPrompt folderPrompt;
    QuickAccessController quickAccess;
    PinController pins;
    FirstRunWindows firstRun;
    SelectionOverlayController overlay;
    CaptureModeRuns runs{CaptureModeRuns::Environment::standard()};
    FreedMemoryRelease freedMemory;
    // Starts out empty; the stack's constructor fills it once m_parts is in place, and then builds
    // the strip from it.
    HistoryCardActions::Environment historyActions;
    std::unique_ptr<HistoryWindowController> historyStrip; // last: it reaches the parts above
};

// cardEnvironment() runs before m_parts and m_coordinator are set, so it may store closures over
// `this` but must not call through them. Parts' own constructor is under the same limit.
// Everything in the body can rely on m_parts, and on m_coordinator from its creation on.
CaptureStack::CaptureStack(Application application, QObject* parent)
    : QObject(parent), m_parts(std::make_unique<Parts>(cardEnvironment()))
{
    CaptureCoordinator::Services s;
    // The services borrow plain pointers into m_parts; m_coordinator is declared after m_parts in
    // the class, so it is destroyed while they still hold.
    s.quickAccess = &m_parts->quickAccess;
    ToastController& toasts = ToastController::shared();
    // This hook and the next capture nothing of the stack, so they may stay in the shared
    // controller after the stack is gone.
    toasts.environment().playToastSound = [] { CaptureEffects::playToastIfEnabled(); };
    toasts.environment().registerOwnWindow = [](QWidget& window) { CaptureChrome::registerWindow(&window); };
    s.toasts = &toasts;
    s.peek = &SpacePeekController::shared();
    s.editors = &m_parts->editors;
    s.history = &CaptureHistoryStore::shared();
    s.firstRun = &m_parts->firstRun;
    s.selectionOverlay = &m_parts->overlay;
    s.runs = &m_parts->runs;
    s.defaults = &Platform::services().get<Platform::DefaultsStore>();
    s.hasScreenAccess = [] { return CaptureEngine::shared().hasPermission(); };
    s.prewarmEffects = [] { CaptureEffects::prewarm(); };
    s.displayUnderPointer = displayUnderPointer;
    s.encodePNG = [](const QImage& image) { return ImageExtensions::encoded(image, ImageFormat::png, 1.0); };
    s.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, double pixelScale,
                                 const std::optional<QByteArray>& png) {
        // Declared ahead of the save because the call reports failure by writing into
        // outcome.error, while its return value becomes outcome.file; the caller gets both
        // together.
        CaptureSaveOutcome outcome;
        outcome.file = SaveService::saveToDefaultLocation(image, date, pixelScale, png, &outcome.error);
        return outcome;
    };
    s.copyInBackground = [](const QImage& image, const std::optional<QFuture<std::optional<QByteArray>>>& png) {
        ClipboardService::copyInBackground(image, png);
    };
    s.captureSettled = [this] { m_parts->freedMemory.schedule(); };
    m_coordinator = std::make_unique<CaptureCoordinator>(std::move(s));
    // Once the history holds a capture, its remembered copy need keep nothing in memory.
    connect(&CaptureHistoryStore::shared(), &CaptureHistoryStore::writeFinished, m_coordinator.get(),
            &CaptureCoordinator::releaseRememberedPixels);
    // Connected after releaseRememberedPixels on purpose: Qt runs slots in the order of
    // connection, so the pixels are let go before the memory release is scheduled.
    connect(&CaptureHistoryStore::shared(), &CaptureHistoryStore::writeFinished, this, [this] { m_parts->freedMemory.schedule(); });
    // A card or an editor that closes lets its pictures go.
    connect(&OpenCapturesRegistry::shared(), &OpenCapturesRegistry::openIDsChanged, this, [this] { m_parts->freedMemory.schedule(); });
    // Must follow the coordinator's creation, as the adapter binds a reference to it.
    CaptureHistoryStore::shared().setCaptureActivity(std::make_shared<CoordinatorActivity>(*m_coordinator));
    OpenCapturesRegistry::shared().setSources(std::make_shared<QuickAccessCards>(m_parts->quickAccess),
                                              std::make_shared<EditorWindows>(m_parts->editors));
    // Set here rather than when the editors were built: pins is declared after them and the
    // coordinator comes later still. environment() gives access to the manager's own settings, so
    // the assignments take effect in place.
    m_parts->editors.environment().output.pin = [this](const QImage& image, double pixelScale, std::optional<DisplayId> display) {
        m_parts->pins.pin(image, pixelScale, display);
    };
    m_parts->editors.environment().noteEdit = [this](const QUuid& id, const QImage& image, const std::optional<QImage>& base,
                                                     const AnnotationList& annotations, const std::optional<QString>& file) {
        if (m_coordinator)
            m_coordinator->noteEdit(id, image, base, annotations, file);
    };

    // The stores lie below the toasts and say their failures through signals, heard here.
    m_notices = new PersistenceNotices(toasts, displayUnderPointer, this);
    // Watching begins here; what was already set aside at start is told separately by
    // presentStartupProblems().
    m_notices->watch(CaptureHistoryStore::shared(), Platform::services().get<Platform::DefaultsStore>());

    // Filled before the strip below, whose environment is made from it.
    m_parts->historyActions = HistoryStripEnvironment::actions(
        m_parts->quickAccess, m_parts->editors,
        [this](const QImage& image, double pixelScale, std::optional<DisplayId> display) {
            m_parts->pins.pin(image, pixelScale, display);
        });
    m_parts->historyStrip = std::make_unique<HistoryWindowController>(
        HistoryStripEnvironment::system(m_parts->historyActions, SpacePeekController::shared()));
    // A card or an editor opening or closing marks its history card.
    connect(&OpenCapturesRegistry::shared(), &OpenCapturesRegistry::openIDsChanged, m_parts->historyStrip.get(), [this] {
        // The strip may have no view, and then there is nothing to repaint.
        if (HistoryStripView* view = m_parts->historyStrip->view())
            view->update();
    });

    // These closures use the coordinator and the strip without a check, so they are installed
    // after both exist and replaced by the default targets in the destructor.
    HotkeyActionPerformer::setTargets({
        .capture = [this](CaptureMode mode) { m_coordinator->capture(mode); },
        .reopenClosedCapture = [this] { m_coordinator->reopenClosedCapture(); },
        .toggleHistoryStrip = [this] { m_parts->historyStrip->toggle(); },
    });

    CommandTargets& commands = CommandTargets::shared();
    commands.perform = &HotkeyActionPerformer::perform;
    commands.canCapture = [] { return CaptureEngine::shared().hasPermission(); };
    commands.showHome = [] { AppHomeWindowController::shared().show(); };
    // Copied, not moved: the first run's terminate takes the same function by move further down,
    // so this line has to stay ahead of it.
    commands.quit = application.quit;
    commands.openWindows = [this] {
        QList<CommandEntry> items;
        for (const EditorWindowManager::OpenWindow& window : m_parts->editors.openWindows()) {
            CommandEntry item;
            item.title = window.title;
            // A plain bool fills the optional, so inactive windows stay checkable items: with two
            // windows and the second active, the values are false and true, not none and true.
            item.checked = window.isActive;
            item.action = window.bringForward;
            items.append(item);
        }
        return items;
    };

    // A reference to the environment inside m_parts->firstRun, so each assignment below changes
    // the live one.
    OnboardingEnvironment& firstRun = m_parts->firstRun.environment();
    firstRun.captures = m_coordinator.get();
    firstRun.quickAccess = &m_parts->quickAccess;
    firstRun.showSettings = [] { AppHomeWindowController::shared().show(); };
    firstRun.trayMenu = trayPictureItems;
    firstRun.trayEdge = std::move(application.trayEdge);
    firstRun.setRelaunching = std::move(application.setRelaunching);
    firstRun.terminate = std::move(application.quit);
    AppHomeWindowController::shared().setDockIconClaim([] { DockIcon::acquire(); }, [] { DockIcon::release(); });
    // Each call makes a new page with a fresh environment. The factory captures `this`, so the
    // destructor replaces it with an empty one.
    AppHomeWindowController::shared().setPageFactory([this] {
        SettingsEnvironment settings = SettingsEnvironment::system();
        // The History page opens the strip; it never closes it.
        settings.presentHistory = [this] { m_parts->historyStrip->present(); };
        return new SettingsView(settings);
    });

    // The opener looks these up at use: until editors is set, a decoded file opens no window, so
    // files should be handed over after the stack is built.
    FileEditorOpener::Neighbours& opener = FileEditorOpener::neighbours();
    opener.editors = &m_parts->editors;
    opener.toasts = &toasts;
    opener.displayUnderPointer = displayUnderPointer;
    // Leaves out the file's own editor. With editors of 10, 20 and 30 million pixels and the third
    // excepted, 30 million count as used, and the opener subtracts that from its maximum.
    opener.openEditorPixels = [editors = &m_parts->editors](const QUuid& except) { return editors->openPixels(except); };
}

// The alerts are installed before start(), so the manager never starts over an updater without
// them. The menu's target comes last and stays empty until this has run.
void CaptureStack::startUpdates()
{
    Platform::services().get<Platform::SoftwareUpdater>().setUserDriver(&m_parts->updateAlerts);
    UpdateManager::shared().start();
    CommandTargets::shared().checkForUpdates = [] { UpdateManager::shared().checkForUpdates(); };
}

// Starts from the system's environment and replaces what needs the stack. Parts::opening() later
// adds the editors and the folder prompt.
CardEnvironment CaptureStack::cardEnvironment()
{
    CardEnvironment env = CardEnvironment::system();
    // Answers false as long as there is no coordinator, since the cards are built before it.
    env.isCapturing = [this] { return m_coordinator && m_coordinator->isCapturing(); };
    env.pin = [this](const QImage& image, double pixelScale, std::optional<DisplayId> display) {
        m_parts->pins.pin(image, pixelScale, display);
    };
    env.noteEdit = [this](const QUuid& id, const QImage& image, const std::optional<QImage>& base,
                          const AnnotationList& annotations, const std::optional<QString>& savedFile) {
        if (m_coordinator)
            m_coordinator->noteEdit(id, image, base, annotations, savedFile);
    };
    env.peek = &SpacePeekController::shared();
    // The cards' QR searches run on after the captures have settled and their trim: what a
    // search freed goes back once it ends, not only when a card closes.
    env.detectQRCodes = [this, detect = env.detectQRCodes](const EncodedImage& image, bool fullPass, bool tilePass) {
        // `detect` is a copy of the earlier function, taken before the assignment replaces it;
        // calling env.detectQRCodes here instead would not reach the original search.
        const QFuture<QStringList> search = detect(image, fullPass, tilePass);
        // The outcome is ignored, as memory is to be released whatever the search found. The
        // caller still receives the same future and reads its result independently.
        Platform::whenFinished<QStringList>(search, this, [this](const std::optional<QStringList>&) {
            if (m_parts)
                m_parts->freedMemory.schedule();
        });
        return search;
    };
    return env;
}

void CaptureStack::prewarm() { m_parts->overlay.prewarm(); }

void CaptureStack::presentStartupProblems()
{
    m_notices->presentSetAside(Platform::services().get<Platform::DefaultsStore>().setAsideFile(),
                               CaptureHistoryStore::shared().setAsideIndexFile());
}

// The history store and the registry outlive the parts they read.
FirstRunWindowsInterface& CaptureStack::firstRunWindows() const { return m_parts->firstRun; }

// The body runs while all members still exist: work is waited for first, then the shared hooks are
// withdrawn. Only after that do m_coordinator and then m_parts go. A new shared hook that captures
// `this` or points into the parts needs its withdrawal here.
CaptureStack::~CaptureStack()
{
    // The capture road's work without an owner of its own ends before what it reaches goes.
    for (CaptureWorkers::Tasks* tasks : {&CaptureWorkers::shared(), &CaptureWorkers::sharedInOrder()}) {
        tasks->close();
        tasks->wait();
    }
    HotkeyActionPerformer::setTargets(HotkeyActionPerformer::defaultTargets());
    // Empties every command at once, including the update check that startUpdates() added.
    CommandTargets::shared() = {};
    AppHomeWindowController::shared().setPageFactory({});
    FileEditorOpener::neighbours() = {};
    // Looked up with find() and tested, so that teardown also works when no updater is registered.
    if (auto updater = Platform::services().find<Platform::SoftwareUpdater>())
        updater->setUserDriver(nullptr);
    CaptureHistoryStore::shared().setCaptureActivity(nullptr);
    OpenCapturesRegistry::shared().setSources(nullptr, nullptr);
}
