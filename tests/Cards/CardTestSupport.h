/*
 * Lets card tests run a real controller against surroundings they steer and inspect. The rig hands
 * out an environment whose functions write what they were asked into the rig's lists and take
 * their answers from its flags. The fixture builds a controller on that environment; a test then
 * shows captures, moves the clock, lets the main loop run and reads the lists. Those functions
 * point back into the rig, so it has to stay in place and outlive the controller. Most flags are
 * read at the call and may change midway; whether cards encode is settled when the environment is
 * made.
 */
#pragma once

#include "Editor/EditorViewModel.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeGlobalPointer.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Services.h"
#include "QuickAccess/SpacePeekPresenter.h"
#include "QuickAccess/Cards/CardEnvironment.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Cards/QuickAccessController.h"
#include "QuickAccess/Cards/SaveFolderPrompt.h"
#include "QuickAccess/SpacePeekSource.h"
#include "QuickAccess/ToastContent.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/ManualScheduler.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Capture/Imaging/PngWriter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPromise>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <set>
#include <vector>

// Editor windows that record what the cards ask; an editor comes up unless told otherwise.
struct FakeCardEditors : EditorWindowManagerInterface {
    struct Opened {
        CaptureResult result;
        std::optional<QUuid> key;
        // Empty when the editor was opened through the overload without callbacks, which tells the
        // two kinds of opening apart.
        std::optional<EditorCallbacks> callbacks;
        AnnotationList annotations;
    };
    std::vector<Opened> opened;
    std::vector<QUuid> closed;
    // When false, the overload with callbacks still records the request but returns null, as if no
    // editor came up.
    bool opens = true;
    // Owns the editors handed out. Each is held by its own pointer, so those already returned stay
    // valid when the list grows; closing does not free them.
    std::vector<std::unique_ptr<EditorViewModel>> models;

    void open(const CaptureResult& r, const AnnotationList& annotations, const std::optional<QUuid>& key,
              const std::optional<QString>&) override
    {
        opened.push_back({r, key, std::nullopt, annotations});
    }
    EditorViewModel* open(const CaptureResult& r, const AnnotationList& annotations, const std::optional<QUuid>& key,
                          const std::optional<QString>&, EditorCallbacks callbacks) override
    {
        opened.push_back({r, key, std::move(callbacks), annotations});
        if (!opens)
            return nullptr;
        models.push_back(std::make_unique<EditorViewModel>(r, Platform::Size(r.image.width(), r.image.height()), QList<Annotation>(),
                                                           EditorViewModel::TextServices{}));
        return models.back().get();
    }
    // Records the key and nothing more: the model lives on, and a committable key stays
    // committable.
    void close(const QUuid& key) override { closed.push_back(key); }
    // Editors open under these keys commit when asked; the commit calls `onCommit`.
    std::set<QUuid> committable;
    std::vector<std::pair<QUuid, bool>> commits;
    std::function<void(const QUuid&, bool copy)> onCommit;
    bool commitAndClose(const QUuid& key, bool copy) override
    {
        // An unknown key means no open editor: nothing is recorded and the caller hears false.
        if (!committable.contains(key))
            return false;
        commits.emplace_back(key, copy);
        // The key is taken out before the callback runs, so a second request made from inside it,
        // or later, is refused.
        committable.erase(key);
        if (onCommit)
            onCommit(key, copy);
        return true;
    }
};

// A Space-bar peek that records what its sources ask and closes like the real one: fields
// cleared before the presenting source hears of it.
struct FakePeekPresenter : SpacePeekPresenter {
    int arms = 0;
    int disarms = 0;
    int dismissals = 0;
    // The source armed last. Neither this pointer nor the presenting one is owned, so a source
    // that goes away has to be forgotten first.
    SpacePeekSource* armed = nullptr;
    SpacePeekSource* presenting = nullptr;
    struct Shown {
        SpacePeekContent content;
        DisplayId display;
        bool spaceDriven;
    };
    std::vector<Shown> shows;
    std::vector<SpacePeekContent> swaps;

    void arm(SpacePeekSource& source) override
    {
        ++arms;
        armed = &source;
    }
    void disarm(SpacePeekSource& source) override
    {
        // Counted even when another source is armed; in that case the armed one stays.
        ++disarms;
        if (armed == &source)
            armed = nullptr;
    }
    void show(const SpacePeekContent& content, const Platform::DisplayInfo& display, SpacePeekSource& source,
              bool spaceDriven) override
    {
        // A peek already up is closed first, so its source hears of that before the new one takes
        // over, even if both are the same source.
        dismiss();
        presenting = &source;
        shows.push_back({content, display.id, spaceDriven});
    }
    void swap(const SpacePeekContent& content) override
    {
        // A swap without a peek on show is ignored and leaves no record.
        if (presenting)
            swaps.push_back(content);
    }
    bool isShowing() const override { return presenting != nullptr; }
    bool isSpaceDown() const override { return false; }
    void dismiss() override
    {
        if (!presenting)
            return;
        ++dismissals;
        // Because the pointer is cleared first, a source that asks during this call sees no peek,
        // and a nested dismissal returns at once instead of calling it again.
        std::exchange(presenting, nullptr)->spacePeekDismissed();
    }
    // A source can close its own peek but not one that another source presents.
    void dismiss(SpacePeekSource& source) override
    {
        if (presenting == &source)
            dismiss();
    }
    // Drops the source without calling it back or counting a dismissal, unlike closing. It may
    // therefore be used by a source that is being destroyed.
    void forget(SpacePeekSource& source) override
    {
        if (presenting == &source)
            presenting = nullptr;
        if (armed == &source)
            armed = nullptr;
    }
    const SpacePeekSource* presentingSource() const override { return presenting; }
    bool isPeekWindow(const QWindow*) const override { return false; }
    // The user presses Space.
    void pressSpace()
    {
        // Space with a peek already up, or with nothing armed, does nothing here; closing is left
        // to the other calls.
        if (!presenting && armed)
            armed->spacePeekShow();
    }
};

// The first save's folder prompt, answered by the test.
struct FakeFolderPrompt : SaveFolderPrompt {
    // Questions not yet answered. Several saves may ask before the test replies, and one answer
    // settles them all in the order they came.
    std::vector<std::function<void(const std::optional<QString>&)>> waiting;
    QString startFolder;
    void ask(const QString& start, std::function<void(const std::optional<QString>&)> done) override
    {
        startFolder = start;
        waiting.push_back(std::move(done));
    }
    void answer(const std::optional<QString>& folder)
    {
        // The list is emptied before the callbacks run. One that asks again joins a new list for
        // the next answer and does not disturb this loop.
        for (auto& done : std::exchange(waiting, {}))
            done(folder);
    }
};

// The surroundings of a preview-card test: one 1440 × 900 display (a 24-point bar at the
// top) of unknown physical size, a clock moved by hand, the pointer far from any pile, and
// neighbours that record what they were asked.
struct CardRig {
    // Shared with the environments made from the rig. A test that puts in another clock must build
    // a new controller, since the old one keeps the earlier scheduler while the rig's date follows
    // the new clock.
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    // The date at clock zero. With the clock at 3.5, cards see 10:00:03.5.
    QDateTime epoch = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    QList<Platform::DisplayInfo> displays{display(1, Platform::Rect(0, 0, 1440, 900), true)};
    // Far from any pile: global (700, 450) on the rig's screen.
    std::shared_ptr<Platform::Fake::FakeGlobalPointer> pointer = std::make_shared<Platform::Fake::FakeGlobalPointer>();
    bool reduceMotion = false;
    bool capturing = false;
    std::shared_ptr<Platform::Fake::FakeWindowRoles> roles = std::make_shared<Platform::Fake::FakeWindowRoles>();

    struct Toast {
        QString text; // the file, or why it was not saved
        std::optional<DisplayId> display;
    };
    std::vector<Toast> savedToasts;
    std::vector<Toast> failedToasts;
    // What the save folder does with a save; by default it writes "/saves/<n>.png".
    std::function<CaptureCard::SaveOutcome()> saveOutcome;
    // Counts saves and numbers the default file names. A save answered by the test's own outcome
    // counts too, so the default name after it is "/saves/2.png".
    int saves = 0;
    QImage lastSaved;
    std::optional<QByteArray> lastSavedPNG;
    FakeCardEditors editors;
    FakePeekPresenter peek;

    std::vector<QString> revealed;
    std::vector<QImage> copiedImages;
    // The PNG bytes a copy went with: none while the card still held its pixels.
    std::vector<std::optional<QByteArray>> copiedBytes;
    // Cards encode their pictures (at once) and keep only the bytes; unset, they keep pixels.
    bool encodes = false;
    int encodings = 0;
    std::vector<QString> copiedTexts;
    bool clipboardWorks = true;
    std::vector<ToastContent> toasts;
    struct Pinned {
        QImage image;
        double pixelScale;
        std::optional<DisplayId> display;
    };
    std::vector<Pinned> pinned;
    // One count for both kinds of temporary file, so their numbers do not repeat: an image written
    // first gets 1, a file written next gets 2.
    int tempWrites = 0;
    std::vector<QByteArray> tempFileBytes; // what writeTempFile was given, in order
    std::vector<QString> tempRemoved;      // the copies removed, in order
    FakeFolderPrompt folderPrompt;

    // Quarter turns are made at once, unless held: then each waits in `turnsHeld` until the
    // test finishes it with `finishTurn`.
    bool holdTurns = false;
    struct HeldTurn {
        QImage image;
        bool clockwise;
        std::shared_ptr<QPromise<std::optional<QImage>>> promise;
    };
    // Entries stay after they are finished, so an index is the turn's place in the order asked
    // for, and the size is the number of turns held so far.
    std::vector<HeldTurn> turnsHeld;
    void finishTurn(std::size_t i)
    {
        // An index that was never held throws. The turned picture is computed now, from the image
        // as it was when the turn was asked for.
        HeldTurn& t = turnsHeld.at(i);
        t.promise->addResult(ImageExtensions::rotated90(t.image, t.clockwise));
        t.promise->finish();
    }
    // Rewrites of saved files, in order; each succeeds unless `rewriteWorks` says otherwise.
    struct Rewrite {
        QImage image;
        QString path;
        double pixelScale;
    };
    std::vector<Rewrite> rewrites;
    // A failed rewrite is still recorded; the flag changes just the answer.
    bool rewriteWorks = true;
    struct Noted {
        QUuid id;
        QImage image;
        std::optional<QImage> base;
        std::optional<QString> savedFile;
    };
    std::vector<Noted> noted;
    // The QR detector: the payloads it finds for a pass; none unless told.
    struct QRPass {
        QImage image;
        bool fullPass;
        double at; // the clock's time
    };
    std::vector<QRPass> qrPasses;
    // Gets the pass's image and whether it covers the whole image, so a test can let tiles find
    // what the whole image did not.
    std::function<QStringList(const QImage&, bool fullPass)> qrFinds;

    CardRig()
    {
        Preferences::registerDefaults(defaults());
        pointAt(Platform::Point(700, 450));
    }

    // The rig's screen space: one 1440 × 900 display at the root's origin.
    static Platform::ScreenSpace space() { return Platform::ScreenSpace(QRectF(0, 0, 1440, 900)); }
    // Moves the pointer to a global point (y up) and tells whoever watches it.
    void pointAt(std::optional<Platform::Point> global)
    {
        // No point stands for a pointer that is nowhere on the rig's screen.
        pointer->moveTo(global ? std::optional(space().toRoot(*global)) : std::nullopt);
    }
    // Objects handed to deleteLater during the test are destroyed here, while the rig's members
    // still exist, and do not linger into the next test.
    ~CardRig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static Platform::DisplayInfo display(DisplayId id, const Platform::Rect& frame, bool primary)
    {
        Platform::DisplayInfo d;
        d.id = id;
        d.frame = frame;
        // With y pointing up, a smaller height at the same lower edge takes the bar's 24 points
        // off the top: 0 to 876 is left of 900.
        d.visibleFrame = Platform::Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - 24);
        d.nativeGeometry = QRect(int(frame.minX()), 0, int(frame.width()), int(frame.height()));
        d.primary = primary;
        return d;
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    // The date is derived from the manual clock, cut to whole milliseconds, so deadlines can be
    // compared exactly and time stands still between advances.
    QDateTime now() const { return epoch.addMSecs(qint64(clock->now() * 1000)); }

    // Each call gives a new environment over the same rig. Tests may replace single functions in
    // it before they build a controller; records of several controllers end up in the same lists.
    CardEnvironment environment()
    {
        CardEnvironment env;
        env.scheduler = clock;
        env.now = [this] { return now(); };
        env.displays = [this] { return displays; };
        env.screenSpace = [] { return space(); };
        env.pointer = pointer;
        env.reduceMotion = [this] { return reduceMotion; };
        env.windowRoles = roles;
        env.showSavedToast = [this](const QString& file, std::optional<DisplayId> d) { savedToasts.push_back({file, d}); };
        env.showSaveFailedToast = [this](const QString& why, std::optional<DisplayId> d) { failedToasts.push_back({why, d}); };
        env.saveToDefaultLocation = [this](const QImage& image, const QDateTime&, double, const std::optional<QByteArray>& png) {
            ++saves;
            lastSaved = image;
            lastSavedPNG = png;
            if (saveOutcome)
                return saveOutcome();
            return CaptureCard::SaveOutcome{QStringLiteral("/saves/%1.png").arg(saves), {}};
        };
        env.reveal = [this](const QString& path) { revealed.push_back(path); };
        env.folderPrompt = &folderPrompt;
        env.copyImage = [this](const EncodedImage& image) {
            // The pixels are recorded in either case, so a test can check the picture without
            // knowing whether the card had encoded it.
            copiedImages.push_back(image.pixelsNow());
            copiedBytes.push_back(image.holdsPixels() ? std::nullopt : image.bytes());
        };
        env.copyText = [this](const QString& text) {
            // A clipboard that refuses leaves no record and reports false.
            if (clipboardWorks)
                copiedTexts.push_back(text);
            return clipboardWorks;
        };
        env.presentToast = [this](const ToastContent& content, std::optional<DisplayId>, bool) { toasts.push_back(content); };
        env.resolvedFormat = [](QSize, bool) { return ImageFormat::png; };
        // Left unset, the function itself tells the cards that there is no encoder; an encoder
        // that fails would be another case.
        if (encodes) {
            env.encodePNG = [this](const QImage& image) {
                ++encodings;
                return QtFuture::makeReadyFuture(PngWriter::encode(image));
            };
        }
        env.writeTempImage = [this](const QImage&, const QDateTime&) {
            return std::optional(QStringLiteral("/tmp/drag/%1.png").arg(++tempWrites));
        };
        env.writeTempFile = [this](const QByteArray& bytes, const QString& ext, const QDateTime&) {
            tempFileBytes.push_back(bytes);
            return std::optional(QStringLiteral("/tmp/drag/%1.%2").arg(++tempWrites).arg(ext));
        };
        env.removeTempFile = [this](const QString& path) { tempRemoved.push_back(path); };
        // Work "in the background" runs at once; its result arrives on the next turn.
        env.inBackground = [](std::function<std::optional<QString>()> work) { return QtFuture::makeReadyFuture(work()); };
        env.pin = [this](const QImage& image, double scale, std::optional<DisplayId> d) { pinned.push_back({image, scale, d}); };
        env.isCapturing = [this] { return capturing; };
        // A plain pointer to a member, as with the prompt and the peek: copying or moving the rig
        // would leave the controller with the old address.
        env.editors = &editors;
        env.rotate = [this](const QImage& image, bool clockwise) {
            // A promise destroyed before it finishes cancels its future. A held turn therefore
            // shares ownership with the list, which keeps it alive after this function returns.
            auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
            promise->start();
            if (!holdTurns) {
                promise->addResult(ImageExtensions::rotated90(image, clockwise));
                promise->finish();
            } else {
                turnsHeld.push_back({image, clockwise, promise});
            }
            return promise->future();
        };
        env.overwriteSaved = [this](const QImage& image, const QString& path, double scale) {
            rewrites.push_back({image, path, scale});
            return QtFuture::makeReadyFuture(rewriteWorks);
        };
        env.noteEdit = [this](const QUuid& id, const QImage& image, const std::optional<QImage>& base, const AnnotationList&,
                              const std::optional<QString>& savedFile) { noted.push_back({id, image, base, savedFile}); };
        env.detectQRCodes = [this](const EncodedImage& frame, bool fullPass, bool tilePass) {
            const QImage image = frame.pixelsNow();
            EXPECT_NE(fullPass, tilePass) << "one pass at a time";
            // Recorded before the answer is worked out, with the clock's time at the start of the
            // pass.
            qrPasses.push_back({image, fullPass, clock->now()});
            return QtFuture::makeReadyFuture(qrFinds ? qrFinds(image, fullPass) : QStringList());
        };
        env.ownApplicationId = QStringLiteral("morvex.desktop");
        env.peek = &peek;
        return env;
    }

    // A capture of one colour, taken now.
    CaptureResult capture(QColor colour = Qt::red, QSize size = QSize(400, 300)) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        // Each capture gets a new id and so its own card. Reusing one capture is how a test shows
        // the same card again.
        return CaptureResult{QUuid::createUuid(), image, CaptureMode::area, DisplayId(1), now(), 1};
    }

    static QuickAccessInterface::Presentation presentation(const CaptureResult& result)
    {
        QuickAccessInterface::Presentation p;
        p.result = result;
        p.display = result.displayID;
        return p;
    }

    // Presents and lets the card into its pile (the next turn of the main loop).
    QUuid show(QuickAccessController& controller, const CaptureResult& result)
    {
        const QUuid id = controller.present(presentation(result));
        // Runs the work that is due now without letting time pass, so a countdown has lost nothing
        // when the test goes on.
        clock->advance(0);
        return id;
    }

    // Writes to the shared defaults store, not to a rig, which is why it needs no rig and why a
    // test sets the duration it relies on.
    static void setDuration(double seconds) { defaults().set(PreferenceKeys::previewDurationSeconds, seconds); }
};

#include <gtest/gtest.h>

// A controller over the rig, made fresh for each test.
struct CardControllerTest : testing::Test {
    // Declared before the controller, so it is destroyed after it; the controller's functions
    // point into the rig.
    CardRig rig;
    std::unique_ptr<QuickAccessController> controller;

    // Derived fixtures change the rig and the settings first and call this last.
    void SetUp() override { controller = std::make_unique<QuickAccessController>(rig.environment()); }
    // The controller goes here, ahead of the rig, whose destructor then clears away what the
    // controller left for later deletion.
    void TearDown() override { controller.reset(); }

    QUuid show(const CaptureResult& result) { return rig.show(*controller, result); }
    QUuid show() { return show(rig.capture()); }
    PileHost* pileOf(DisplayId display = 1) const { return controller->host(display); }
    std::shared_ptr<CaptureCard> card(const QUuid& id) const
    {
        // A card in no pile gives null, which is how a test can see that it was closed.
        PileHost* host = controller->hostForCard(id);
        return host ? host->pile().card(id) : nullptr;
    }
    std::optional<QDateTime> deadline(const QUuid& id) const
    {
        const auto c = card(id);
        // No value means either that there is no such card or that its countdown is not running;
        // check the card itself where the difference matters.
        return c ? c->deadline : std::nullopt;
    }
    // Counts from the clock's present time, so call it at the moment the deadline is expected to
    // have been set.
    QDateTime in(double seconds) const { return rig.now().addMSecs(qint64(seconds * 1000)); }
    // The middle of the card's slot on the screen.
    Platform::Point middleOf(const QUuid& id) const
    {
        // The card must be in a pile, since the host is used without a check.
        PileHost* host = controller->hostForCard(id);
        const auto rects = controller->cardRects(*host);
        auto cards = host->pile().cards();
        // Slots and cards are matched by index. For a pile in a top corner the cards' order is
        // turned round first; otherwise the middle of another card's slot would come back.
        if (isTop(QuickAccessLayout::corner(CardRig::defaults())))
            std::reverse(cards.begin(), cards.end());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            if (cards[i]->id == id)
                return Platform::Point(rects[i].midX(), rects[i].midY());
        }
        // Reached when the pile does not list the card; the point lies outside the rig's display.
        return Platform::Point(-1, -1);
    }
};
