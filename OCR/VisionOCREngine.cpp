/*
 * Runs recognitions one after another on a single worker thread and turns what the backend reports
 * into lines in reading order. Each job enters through queue(), which counts it; when the count
 * falls to zero a deadline is set, and a separate watch thread then queues the backend's release
 * on the worker. The count and the deadline are shared under m_idleLock, while the backend is used
 * and released on the worker. Shutting down sets m_stopping first, then ends the watch, and
 * destroys the backend last.
 */
#include "OCR/VisionOCREngine.h"

#include "OCR/Graphemes.h"
#include "OCR/OCRError.h"
#include "OCR/LoadedTextRecognizer.h"
#include "OCR/TextLayout.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OCR {

namespace {

constexpr double kMinSideLength = 0.0005;
constexpr double kMinCharacterWidth = 0.0001;
constexpr double kQuadAreaRatio = 1.3;
constexpr double kOrientedTilt = 10;

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Empty text counts as blank too, since all_of holds for an empty range.
bool isBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), isHorizontalSpace);
}

// One kept observation; its index in the list becomes the fragment's sourceIndex, which leads back
// here after the fragments are reordered.
struct Recognized {
    QString text;
    float confidence = 0;
    Platform::Rect box;
    std::optional<OCRQuad> quad;
    double tilt = 0;
    std::vector<double> centers;
};

} // namespace

// Stops only work that has not started: this flag is read when the job's turn comes, not while it
// runs.
void VisionOCREngine::Token::cancel()
{
    std::lock_guard guard(m_lock);
    m_cancelled = true;
}

bool VisionOCREngine::Token::isCancelled() const
{
    std::lock_guard guard(m_lock);
    return m_cancelled;
}

void VisionOCREngine::Token::abandon()
{
    cancel();
    // Atomic because the running recognition reads it through a bare pointer, without taking
    // m_lock.
    m_abandoned = true;
}

VisionOCREngine::VisionOCREngine(std::unique_ptr<TextRecognitionBackend> backend, std::chrono::milliseconds idleRelease)
    : m_backend(std::move(backend)), m_idleRelease(idleRelease)
{
    m_queue.setObjectName(QStringLiteral("com.morvex.vision-ocr"));
    m_queue.setMaxThreadCount(1);
    m_queue.setExpiryTimeout(-1);  // one thread owns the recogniser for the engine's life
    // Started in the body because the watch uses m_queue, which is declared after m_idleWatch and
    // is not yet built when that member is initialised.
    m_idleWatch = std::jthread([this](std::stop_token stop) { watchIdle(stop); });
}

VisionOCREngine::~VisionOCREngine()
{
    // The watch ends first, or it could queue a release after the wait. No stop is set here, so
    // recognitions already queued still run.
    stopWatchingIdle();
    m_queue.waitForDone();
}

void VisionOCREngine::stopWatchingIdle()
{
    // The stop also wakes a wait on m_idleChanged, which is given the token. The joinable check
    // lets the destructor repeat this after shutdown().
    m_idleWatch.request_stop();
    if (m_idleWatch.joinable())
        m_idleWatch.join();
}

// Every piece of work goes through here, so that the idle watch knows when the queue empties.
void VisionOCREngine::queue(std::function<void()> work)
{
    {
        std::lock_guard guard(m_idleLock);
        ++m_queued;
        // Calls off a pending release. The watch needs no wake-up: when its old deadline passes,
        // it sees that the value has changed and starts over.
        m_releaseAt.reset();
    }
    m_queue.start([this, work = std::move(work)] {
        // An exception leaving the work would skip the countdown below, so the jobs catch what
        // recognition throws.
        work();
        std::lock_guard guard(m_idleLock);
        // With two jobs queued, the first to end leaves 1 and sets nothing; the second reaches 0
        // and sets the deadline.
        if (--m_queued == 0) {
            m_releaseAt = std::chrono::steady_clock::now() + m_idleRelease;
            m_idleChanged.notify_all();
        }
    });
}

void VisionOCREngine::watchIdle(std::stop_token stop)
{
    std::unique_lock lock(m_idleLock);
    while (!stop.stop_requested()) {
        const std::optional<std::chrono::steady_clock::time_point> due = m_releaseAt;
        const auto changed = [&] { return m_releaseAt != due; };
        if (!due) {
            m_idleChanged.wait(lock, stop, changed);
            continue;
        }
        // True when the deadline was moved or cleared meanwhile; false when it passed or a stop
        // was requested, hence the check that follows.
        if (m_idleChanged.wait_until(lock, stop, *due, changed))
            continue;
        if (stop.stop_requested())
            break;
        // Due with nothing queued since: the release runs on the recogniser's thread, and ends
        // without setting another release.
        m_releaseAt.reset();
        // The release counts as work, so a job queued before it starts makes the count 2 and the
        // release gives way. That job sets a new deadline when it ends.
        ++m_queued;
        m_queue.start([this] {
            {
                std::lock_guard guard(m_idleLock);
                if (m_queued > 1) {  // work came after all; it would only load the recogniser again
                    --m_queued;
                    return;
                }
            }
            // Runs without m_idleLock, so callers can queue work while the models are being freed.
            if (m_backend && !m_stopping)
                m_backend->release();
            std::lock_guard guard(m_idleLock);
            --m_queued;
        });
    }
}

VisionOCREngine& VisionOCREngine::shared()
{
    static VisionOCREngine engine(std::make_unique<LoadedTextRecognizer>());
    // The connection is made once, during the first call, so the application object must exist by
    // then for quitting to reach shutdown().
    static const bool watchingQuit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { engine.shutdown(); });
        return true;
    }();
    (void)watchingQuit;
    return engine;
}

void VisionOCREngine::shutdown()
{
    m_stopping = true;  // queued work fails as cancelled instead of starting the recogniser, and the running one stops
    stopWatchingIdle();
    // Goes straight to the pool, behind the jobs already there, so the backend is destroyed on its
    // own thread after its last use.
    m_queue.start([this] { m_backend.reset(); });
    m_queue.waitForDone();
}

QFuture<OCRResult> VisionOCREngine::recognize(const QImage& image, std::shared_ptr<Token> token, Progress progress)
{
    // Shared because std::function needs a copyable callable and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<OCRResult>>();
    promise->start();
    QFuture<OCRResult> future = promise->future();
    queue([this, promise, image, token = std::move(token), progress = std::move(progress)] {
        if (m_stopping || (token && token->isCancelled())) {
            promise->setException(std::make_exception_ptr(OCRError::cancelled()));
        } else {
            try {
                // The job holds the token, which keeps this pointer valid for the whole run.
                // Failures reach the caller through the future.
                promise->addResult(run(image, progress, token ? &token->m_abandoned : nullptr));
            } catch (...) {
                promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    return future;
}

void VisionOCREngine::prewarm(Progress progress)
{
    // A copy of its own: the shared bitmap may be gone when a warm-up still runs at exit.
    queue([this, image = warmupImage(), progress = std::move(progress)] {
        if (image.isNull() || m_stopping || !m_backend)
            return;
        try {
            m_backend->recognize(image, {&m_stopping, progress});
        } catch (...) {
            // A failed warm-up only means the first real recognition starts cold.
        }
    });
}

// Built once; if the bitmap cannot be allocated it stays null, and prewarm() then does nothing.
const QImage& VisionOCREngine::warmupImage()
{
    static const QImage image = [] {
        QImage bitmap(48, 24, QImage::Format_Grayscale8);
        if (bitmap.isNull())
            return bitmap;
        bitmap.fill(Qt::white);
        QPainter painter(&bitmap);
        // y 9 from the bottom of a 24-pixel bitmap, 6 high: rows 9 to 14 from the top.
        painter.fillRect(QRect(8, 24 - 9 - 6, 32, 6), Qt::black);
        return bitmap;
    }();
    return image;
}

VisionOCREngine::Geometry VisionOCREngine::geometry(const TextRecognitionBackend::Observation& o)
{
    const Platform::Point u{o.bottomRight.x - o.bottomLeft.x, o.bottomRight.y - o.bottomLeft.y};
    const Platform::Point v{o.topLeft.x - o.bottomLeft.x, o.topLeft.y - o.bottomLeft.y};
    const double lengthU = std::hypot(u.x, u.y);
    const double lengthV = std::hypot(v.x, v.y);
    // Sides this short give no reliable direction, so the line counts as level and gets no quad.
    if (lengthU <= kMinSideLength || lengthV <= kMinSideLength)
        return {};

    const double angle = std::atan2(u.y, u.x) * 180 / std::numbers::pi;
    Geometry g;
    // Folds the angle into 0 to 90: -30 gives 30, 170 gives 10, and 180, upside down, gives 0.
    g.tilt = std::min(std::abs(angle), std::abs(180 - std::abs(angle)));
    if (o.boundingBox.width() * o.boundingBox.height() > lengthU * lengthV * kQuadAreaRatio)
        g.quad = OCRQuad{o.bottomLeft, o.bottomRight, o.topLeft};
    return g;
}

// Gives one x centre for each grapheme, in normalised image space, or nothing when no grapheme has
// a usable box.
std::vector<double> VisionOCREngine::characterCenters(const TextRecognitionBackend::Candidate& candidate,
                                                      const QString& text)
{
    const auto characters = graphemeRanges(text);
    const std::size_t n = characters.size();
    if (n == 0)
        return {};

    std::vector<std::optional<Platform::Rect>> boxes(n);
    bool anyBox = false;
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<Platform::Rect> box =
            candidate.boundingBox ? candidate.boundingBox(characters[i].first, characters[i].second) : std::nullopt;
        if (box && box->width() > kMinCharacterWidth) {
            boxes[i] = box;
            anyBox = true;
        }
    }
    if (!anyBox)
        return {};

    std::vector<double> centers(n, 0.0);
    std::vector<bool> anchored(n, false);
    for (std::size_t i = 0; i < n;) {
        if (!boxes[i]) {
            ++i;
            continue;
        }
        const Platform::Rect b = *boxes[i];
        // Neighbours with the same box share it in equal slots: three characters in a box from 0.2
        // to 0.5 get centres 0.25, 0.35 and 0.45.
        std::size_t end = i + 1;
        while (end < n && boxes[end] && *boxes[end] == b)
            ++end;
        const double m = double(end - i);
        for (std::size_t k = 0; i + k < end; ++k) {
            centers[i + k] = b.minX() + (double(k) + 0.5) / m * b.width();
            anchored[i + k] = true;
        }
        i = end;
    }
    fillUnanchoredGaps(centers, anchored);
    return centers;
}

void VisionOCREngine::fillUnanchoredGaps(std::vector<double>& centers, const std::vector<bool>& anchored)
{
    const std::size_t n = centers.size();
    for (std::size_t i = 0; i < n;) {
        if (anchored[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && !anchored[end])
            ++end;
        const bool hasLeft = i > 0;
        const bool hasRight = end < n;
        const double m = double(end - i);
        for (std::size_t k = 0; i + k < end; ++k) {
            if (hasLeft && hasRight)
                centers[i + k] = centers[i - 1] + (double(k) + 1) * (centers[end] - centers[i - 1]) / (m + 1);
            else if (hasLeft)
                centers[i + k] = centers[i - 1];
            else if (hasRight)
                centers[i + k] = centers[end];
        }
        i = end;
    }
}

OCRResult VisionOCREngine::run(const QImage& image, const Progress& progress, const std::atomic<bool>* abandoned)
{
    if (!m_backend)
        throw OCRError::cancelled();
    const std::vector<TextRecognitionBackend::Observation> observations =
        m_backend->recognize(image, {&m_stopping, progress, abandoned});

    std::vector<Recognized> records;
    for (const TextRecognitionBackend::Observation& o : observations) {
        if (!o.topCandidate)
            continue;
        const QString& raw = o.topCandidate->string;
        if (isBlank(raw))
            continue;
        const Geometry g = geometry(o);
        // Centres are positions along x only, so a line with a quad gets none.
        records.push_back({raw, o.topCandidate->confidence, o.boundingBox, g.quad, g.tilt,
                           g.quad ? std::vector<double>{} : characterCenters(*o.topCandidate, raw)});
    }
    if (records.empty())
        return {};

    std::vector<double> tilts;
    for (const Recognized& r : records)
        tilts.push_back(r.tilt);
    std::sort(tilts.begin(), tilts.end());
    // The median keeps a few stray tilts from deciding; for an even count it is the upper middle
    // one, so 0, 2, 12, 15 gives 12 and counts as oriented.
    const bool oriented = tilts[tilts.size() / 2] > kOrientedTilt;

    const double W = image.width();
    const double H = image.height();
    std::vector<TextFragment> fragments;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Platform::Rect& b = records[i].box;
        TextFragment f;
        f.text = records[i].text;
        // Scaled to pixels so that distances across and down are in the same unit for the layout.
        f.box = Platform::Rect(b.minX() * W, b.minY() * H, b.width() * W, b.height() * H);
        // Oriented text keeps the recogniser's order with a row for each line; otherwise the
        // layout sets the row.
        f.row = oriented ? std::int64_t(i) : 0;
        f.sourceIndex = std::int64_t(i);
        fragments.push_back(std::move(f));
    }

    std::vector<TextFragment> ordered;
    if (oriented) {
        ordered = std::move(fragments);
    } else {
        std::int64_t rows = 0;
        std::int64_t columns = 0;
        TextLayout::emitFragments(fragments, 0, 0, ordered, rows, columns);
    }

    OCRResult result;
    result.fullText = TextLayout::plainText(ordered);
    result.isOriented = oriented;
    for (const TextFragment& f : ordered) {
        // Takes the box from the record, so the result stays in normalised space rather than the
        // layout's pixels.
        const Recognized& r = records[std::size_t(f.sourceIndex)];
        result.lines.push_back({r.text, r.confidence, r.box, r.centers, false, r.quad});
    }
    return result;
}

} // namespace OCR
