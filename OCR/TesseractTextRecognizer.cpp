#include "OCR/TesseractTextRecognizer.h"

#include "OCR/Corrections/CrossReading.h"
#include "OCR/Corrections/LineCorrections.h"
#include "OCR/Corrections/LookAlikes.h"
#include "OCR/Corrections/ReadLine.h"
#include "OCR/ModelFile.h"
#include "OCR/OCRError.h"
#include "OCR/ScreenTextImage.h"
#include "OCR/TextBand.h"
#include "OCR/TextPart.h"
#include "OCR/VisionOCREngine.h"
#include "Platform/FreedHeap.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <numbers>

namespace OCR {

namespace {

using tesseract::PageIteratorLevel;

constexpr double kLevelBelowDegrees = 1.0;  // baselines this close to level are screen text: level
constexpr int kBaseDpi = 96;
constexpr double kPieceGap = 1.6;  // word gap, in line heights, that separates two pieces of text
constexpr double kWidestSymbol = 2;
// The second reading, at a smaller size than the first: its slips are mostly others (CrossReading).
constexpr double kSecondLineHeight = 18;
// The bands of a reading are read side by side, a recogniser for each, and the two readings
// together: four recognisers in all, a band each. Their number is the same on every machine, so
// that a text reads the same everywhere; each band holds at least a couple of lines, so that
// the recogniser's start on a band does not outweigh them. More bands read faster where cores
// are free, but each recogniser holds some twelve megabytes while loaded, and three bands a
// reading read code worse than two.
constexpr std::size_t kBands = 2;
constexpr int kRecognisers = 2 * int(kBands);
constexpr double kFewestLinesPerBand = 2;
constexpr std::size_t kCorrectionThreads = 8;
// The most pixels of a part of a screenshot read at once: a whole 1280 x 800 screen.
constexpr qint64 kMostPartPixels = qint64(1) << 20;
constexpr double kMarkOfLine = 0.6;  // a mark's height, at most, in its line's

struct Line {
    ReadLine read;
    double angle = 0;  // radians, y up; 0 for level text
};

using Recognisers = std::vector<tesseract::TessBaseAPI*>;

// When a reading ends early: once the recognition as a whole is stopped, or the reading's own
// stop is set (a band of it failed, or the other reading found it was not needed).
struct Stop {
    const TextRecognitionBackend::Run* run = nullptr;
    std::atomic<bool> own = false;

    bool operator()() const { return own || (run && run->stopped()); }
};

// `work(0)` to `work(count - 1)`, the first on this thread and the others beside it, their results
// in order. Every one is waited for; then the first failure is thrown.
template <typename Work>
auto sideBySide(std::size_t count, const Work& work)
{
    using Result = decltype(work(std::size_t(0)));
    std::vector<std::future<Result>> others;
    for (std::size_t i = 1; i < count; ++i)
        others.push_back(std::async(std::launch::async, work, i));
    std::vector<Result> results;
    std::exception_ptr failure;
    const auto take = [&](auto&& run) {
        try {
            results.push_back(run());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    if (count > 0)
        take([&] { return work(std::size_t(0)); });
    for (std::future<Result>& other : others)
        take([&] { return other.get(); });
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

struct Symbol {
    qsizetype start = 0;
    qsizetype length = 0;
    Platform::Rect box;  // normalised
};

// Converts boxes from the prepared image's pixels (top left, y down, inside a margin) to
// normalised space.
struct Normaliser {
    double width;
    double height;
    double padding;

    Platform::Point point(double x, double yDown) const
    {
        return {(x - padding) / width, 1 - (yDown - padding) / height};
    }
    Platform::Rect rect(int left, int top, int right, int bottom) const
    {
        return {(left - padding) / width, 1 - (bottom - padding) / height, (right - left) / width,
                (bottom - top) / height};
    }
};

QString utf8Text(const tesseract::ResultIterator& it, PageIteratorLevel level)
{
    const std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    return text ? QString::fromUtf8(text.get()) : QString();
}

// The line's slope in radians (y up) from its baseline; screen text this close to level is level.
double lineAngle(const tesseract::ResultIterator& it)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) || x2 == x1)
        return 0;
    const double angle = std::atan2(double(y1 - y2), double(x2 - x1));
    return std::abs(angle) * 180 / std::numbers::pi < kLevelBelowDegrees ? 0 : angle;
}

// The corners of the rotated rectangle that fills `box` at `angle`.
void setCorners(const QRect& box, double angle, const Normaliser& n, TextRecognitionBackend::Observation& o)
{
    const double w = box.width();
    const double h = box.height();
    const double c = std::cos(angle);
    const double s = std::abs(std::sin(angle));
    const double det = c * c - s * s;
    double length = w;
    double thickness = h;
    if (angle != 0 && det > 0.05) {
        length = (w * c - h * s) / det;
        thickness = (h * c - w * s) / det;
    }
    if (length <= 0 || thickness <= 0) {
        length = w / std::max(c, 0.1);
        thickness = std::max(1.0, h * 0.25);
    }

    // Centre and axes in pixels with y up; each corner converted back.
    const double cx = box.left() + w / 2;
    const double cy = -(box.top() + h / 2);
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double vx = -uy, vy = ux;
    const auto corner = [&](double along, double across) {
        const double x = cx + along * length / 2 * ux + across * thickness / 2 * vx;
        const double y = cy + along * length / 2 * uy + across * thickness / 2 * vy;
        return n.point(x, -y);
    };
    o.bottomLeft = corner(-1, -1);
    o.bottomRight = corner(+1, -1);
    o.topLeft = corner(-1, +1);
    o.boundingBox = n.rect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
}

QRect levelBox(const tesseract::ResultIterator& it, PageIteratorLevel level)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!it.BoundingBox(level, &left, &top, &right, &bottom))
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Reads the words of the line the iterator is on, leaving it at the line's last symbol.
ReadLine readLine(tesseract::ResultIterator& it)
{
    ReadLine line;
    line.box = levelBox(it, tesseract::RIL_TEXTLINE);
    line.baseline = line.box.bottom();
    do {
        ReadLine::Word word;
        word.confidence = std::clamp(it.Confidence(tesseract::RIL_WORD) / 100.0f, 0.0f, 1.0f);
        do {
            const QString text = utf8Text(it, tesseract::RIL_SYMBOL);
            if (!text.isEmpty())
                word.symbols.push_back({text, levelBox(it, tesseract::RIL_SYMBOL)});
        } while (!it.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) && it.Next(tesseract::RIL_SYMBOL));
        if (!word.symbols.empty())
            line.words.push_back(std::move(word));
    } while (!it.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) && it.Next(tesseract::RIL_WORD));

    // Where its reading and its pieces of ink disagree, the recogniser hands one character the
    // ink of several: a box wider than two line heights is no character's, and counts as unknown.
    for (ReadLine::Word& word : line.words) {
        for (ReadLine::Symbol& symbol : word.symbols) {
            if (symbol.box.width() > kWidestSymbol * line.box.height())
                symbol.box = QRect();
        }
    }
    return line;
}

// One observation per run of words; Tesseract joins a label and its value, or two columns,
// into one line, which the reading-order layout needs apart.
void appendPieces(const ReadLine& line, double angle, const Normaliser& n,
                  std::vector<TextRecognitionBackend::Observation>& out)
{
    const std::vector<ReadLine::Word>& words = line.words;
    const int lineHeight = line.box.height();
    std::size_t first = 0;
    while (first < words.size()) {
        std::size_t end = first + 1;
        const auto apart = [&](const ReadLine::Word& a, const ReadLine::Word& b) {
            return !a.box().isEmpty() && !b.box().isEmpty() && b.box().left() - a.box().right() > kPieceGap * lineHeight;
        };
        while (end < words.size() && !apart(words[end - 1], words[end]))
            ++end;

        TextRecognitionBackend::Candidate candidate;
        auto symbols = std::make_shared<std::vector<Symbol>>();
        QRect box;
        float confidence = 0;
        for (std::size_t i = first; i < end; ++i) {
            if (i > first)
                candidate.string += QLatin1Char(' ');
            for (const ReadLine::Symbol& s : words[i].symbols) {
                if (!s.box.isEmpty())
                    symbols->push_back({candidate.string.size(), s.text.size(),
                                        n.rect(s.box.left(), s.box.top(), s.box.left() + s.box.width(),
                                               s.box.top() + s.box.height())});
                candidate.string += s.text;
            }
            box = box.united(words[i].box());
            confidence += words[i].confidence;
        }
        candidate.confidence = std::clamp(confidence / float(end - first), 0.0f, 1.0f);
        candidate.boundingBox = [symbols](qsizetype start, qsizetype length) -> std::optional<Platform::Rect> {
            std::optional<Platform::Rect> found;
            for (const Symbol& s : *symbols) {
                if (s.start < start + length && start < s.start + s.length)
                    found = found ? found->united(s.box) : s.box;
            }
            return found;
        };

        TextRecognitionBackend::Observation o;
        setCorners(box, angle, n, o);
        o.topCandidate = std::move(candidate);
        out.push_back(std::move(o));
        first = end;
    }
}

// How the recogniser reads its files: models without their word lists, everything else as it is.
bool readRecogniserFile(const char* filename, std::vector<char>* data)
{
    const std::string path(filename);
    if (path.ends_with(".traineddata")) {
        if (std::optional<std::vector<char>> model = ModelFile::readWithout(path, {ModelFile::kWordListPart})) {
            *data = std::move(*model);
            return true;
        }
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    data->assign(bytes.begin(), bytes.end());
    return true;
}

// The languages the recognisers read. The Latin-script model reads screen text (code, paths,
// codes, both kinds of quotes) far better than the English one, which stands in where it is not
// installed; the other installed languages follow.
std::string chosenLanguages()
{
    std::vector<std::string> installed;
    tesseract::TessBaseAPI lister;
    // The recogniser's messages go nowhere; the setting is every recogniser's, made once here
    // before any starts.
    lister.SetVariable("debug_file", "/dev/null");
    lister.Init(nullptr, 0, nullptr, tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr, true, readRecogniserFile);
    lister.GetAvailableLanguagesAsVector(&installed);
    lister.End();
    const bool latin = std::find(installed.begin(), installed.end(), "Latin") != installed.end();
    std::string languages = latin ? "Latin" : "eng";
    for (const std::string& language : installed) {
        if (language != "eng" && language != "Latin" && language != "osd" && language.find('/') == std::string::npos)
            languages += "+" + language;
    }
    return languages;
}

// `count` recognisers, started side by side: each starts with settings of its own only. None
// starts once the run is stopped.
std::vector<std::unique_ptr<tesseract::TessBaseAPI>> startRecognisers(int count, const TextRecognitionBackend::Run& run)
{
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> started;
    if (count <= 0)
        return started;
    // The user-words file is read while a recogniser starts; a private folder holds it.
    QTemporaryDir folder;
    const QString wordsPath = folder.filePath(QStringLiteral("user-words"));
    QFile words(wordsPath);
    if (!folder.isValid() || !words.open(QIODevice::WriteOnly) || words.write("Morvex\n") < 0 || !words.flush())
        throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("Could not write the recogniser's word list"));
    words.close();

    // The models' word lists stay unread (readRecogniserFile); the punctuation and number
    // patterns and the user words remain.
    const std::string languages = chosenLanguages();
    const std::vector<std::string> names{"user_words_file"};
    const std::vector<std::string> values{wordsPath.toStdString()};
    const auto start = [&]() -> std::unique_ptr<tesseract::TessBaseAPI> {
        if (run.stopped())
            throw OCRError::cancelled();
        for (const std::string& chosen : {languages, std::string("eng")}) {
            auto api = std::make_unique<tesseract::TessBaseAPI>();
            if (api->Init(nullptr, 0, chosen.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false,
                          readRecogniserFile) == 0) {
                api->SetPageSegMode(tesseract::PSM_AUTO);
                return api;
            }
        }
        return nullptr;
    };
    started = sideBySide(std::size_t(count), [&start](std::size_t) { return start(); });
    if (std::find(started.begin(), started.end(), nullptr) != started.end())
        throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("Tesseract could not load English"));
    return started;
}

// Reads the prepared image with one recogniser; none once `stop` says so, which ends the reading
// at its next word.
std::vector<Line> read(tesseract::TessBaseAPI& api, const ScreenTextImage& prepared, const Stop& stop)
{
    // Tesseract spreads its network over OpenMP threads that spin while they wait for each
    // other: on a machine whose cores are all busy they fight everything else for them, and a
    // recognition takes minutes instead of seconds. The runtime may take fewer of them, down
    // to none, when the machine is loaded (a setting of the thread that recognises).
    omp_set_dynamic(1);
    // The bands already share the work between threads; the network's own teams only wait for
    // each other on top of them, on a busy machine longer than they save. Each recogniser
    // computes on the thread that calls it.
    omp_set_max_active_levels(0);
    const QImage& grey = prepared.grey;
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(int(std::lround(kBaseDpi * prepared.scale)));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void* flag, int) { return (*static_cast<const Stop*>(flag))(); };
    monitor.cancel_this = const_cast<Stop*>(&stop);
    if (api.Recognize(&monitor) != 0) {
        api.Clear();
        if (stop())
            return {};
        throw OCRError(OCRError::Kind::Recognizer, QStringLiteral("Tesseract could not recognise the image"));
    }
    if (stop()) {
        api.Clear();
        return {};
    }
    std::vector<Line> lines;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_TEXTLINE))
                continue;
            const double angle = lineAngle(*it);
            lines.push_back({readLine(*it), angle});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}

// The lines of every band of `prepared`, in order, their boxes in its pixels, each band read by
// a recogniser of its own side by side; a failure of one band stops the others and is thrown
// once they have ended.
std::vector<Line> readBands(const Recognisers& recognisers, const ScreenTextImage& prepared, Stop& stop)
{
    if (recognisers.empty() || stop())
        return {};
    const double lineHeight = ScreenTextImage::estimatedLineHeight(prepared.grey, prepared.grey.constScanLine(0)[0]);
    const std::vector<TextBand> bands =
        TextBand::cut(prepared, int(recognisers.size()), int(std::lround(kFewestLinesPerBand * lineHeight)));
    if (stop())
        return {};
    const auto readBand = [&](std::size_t i) {
        std::vector<Line> lines = read(*recognisers[i], bands[i].image, stop);
        for (Line& line : lines) {
            line.read.box = bands[i].toPrepared(line.read.box);
            line.read.baseline += bands[i].shift;
            for (ReadLine::Word& word : line.read.words) {
                for (ReadLine::Symbol& symbol : word.symbols)
                    symbol.box = bands[i].toPrepared(symbol.box);
            }
        }
        return lines;
    };
    std::vector<Line> lines;
    for (std::vector<Line>& band : sideBySide(bands.size(), [&](std::size_t i) {
             try {
                 return readBand(i);
             } catch (...) {
                 stop.own = true;
                 throw;
             }
         }))
        std::move(band.begin(), band.end(), std::back_inserter(lines));
    // Seeing only a few lines, a band's recogniser can take a raised mark of a line (an opening
    // quote) for a line of its own as well: a small level line inside a taller one's box is that
    // ink read twice.
    const auto readTwice = [&lines](const Line& small) {
        return small.angle == 0 && std::any_of(lines.begin(), lines.end(), [&small](const Line& tall) {
                   return &tall != &small && tall.angle == 0 &&
                          small.read.box.height() < kMarkOfLine * tall.read.box.height() &&
                          tall.read.box.adjusted(-1, -1, 1, 1).contains(small.read.box);
               });
    };
    std::vector<bool> twice;
    for (const Line& line : lines)
        twice.push_back(readTwice(line));
    std::vector<Line> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!twice[i])
            kept.push_back(std::move(lines[i]));
    }
    return kept;
}

// The level lines of `image` read again at the second reading's size, their boxes in
// `prepared`'s pixels; none when that size is the same or once `stop` says so.
std::vector<ReadLine> readSmaller(const Recognisers& recognisers, const QImage& image, const ScreenTextImage& prepared, Stop& stop)
{
    const ScreenTextImage other = ScreenTextImage::prepare(image, kSecondLineHeight);
    // Text already read at its own size would only be read the same again.
    if (other.scale == prepared.scale || stop())
        return {};
    std::vector<ReadLine> others;
    for (Line& line : readBands(recognisers, other, stop)) {
        if (line.angle != 0)
            continue;
        for (ReadLine::Word& word : line.read.words) {
            for (ReadLine::Symbol& symbol : word.symbols)
                symbol.box = other.mapTo(symbol.box, prepared);
        }
        others.push_back(std::move(line.read));
    }
    return others;
}

Recognisers pointers(const std::vector<std::unique_ptr<tesseract::TessBaseAPI>>& owned, std::size_t from, std::size_t count)
{
    Recognisers chosen;
    for (std::size_t i = from; i < std::min(owned.size(), from + count); ++i)
        chosen.push_back(owned[i].get());
    return chosen;
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer() = default;

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    release();
}

void TesseractTextRecognizer::release()
{
    if (m_recognisers.empty())
        return;
    // Side by side, as they started: at quit this is part of what the user waits for.
    sideBySide(m_recognisers.size(), [this](std::size_t i) {
        m_recognisers[i]->End();
        return i;
    });
    m_recognisers.clear();
    // The models were many small blocks: freed, they would stay with the allocator.
    Platform::releaseFreedHeap();
}

std::vector<TextRecognitionBackend::Observation> TesseractTextRecognizer::recognize(const QImage& image, const Run& run)
{
    if (m_recognisers.empty()) {
        m_recognisers = startRecognisers(kRecognisers, run);
        // Each recogniser's first page costs it more than the next: they all take one while the
        // user still aims.
        const ScreenTextImage warmup = ScreenTextImage::prepare(VisionOCREngine::warmupImage());
        const Stop never;
        sideBySide(m_recognisers.size(), [&](std::size_t i) { return read(*m_recognisers[i], warmup, never).size(); });
        run.tell(QStringLiteral("recognisers ready (%1)").arg(m_recognisers.size()));
    }
    if (run.stopped())
        throw OCRError::cancelled();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    const std::vector<QRect> parts = TextPart::find(image.convertToFormat(QImage::Format_Grayscale8), kMostPartPixels);
    run.tell(QStringLiteral("parts found (%1)").arg(parts.size()));
    if (parts.size() == 1 && parts.front() == image.rect())
        return recognizePart(image, run);
    // One part after the other, so that what is held at once stays bounded; each part's boxes
    // are mapped from its own normalised space to the image's.
    std::vector<Observation> all;
    const double width = image.width(), height = image.height();
    for (const QRect& part : parts) {
        const auto toImage = [part, width, height](Platform::Rect r) {
            return Platform::Rect((part.x() + r.minX() * part.width()) / width,
                                  1 - (part.y() + (1 - r.minY()) * part.height()) / height, r.width() * part.width() / width,
                                  r.height() * part.height() / height);
        };
        const auto pointToImage = [part, width, height](Platform::Point p) {
            return Platform::Point{(part.x() + p.x * part.width()) / width, 1 - (part.y() + (1 - p.y) * part.height()) / height};
        };
        for (Observation& o : recognizePart(image.copy(part), run)) {
            o.boundingBox = toImage(o.boundingBox);
            o.bottomLeft = pointToImage(o.bottomLeft);
            o.bottomRight = pointToImage(o.bottomRight);
            o.topLeft = pointToImage(o.topLeft);
            if (o.topCandidate && o.topCandidate->boundingBox) {
                o.topCandidate->boundingBox = [inPart = std::move(o.topCandidate->boundingBox), toImage](qsizetype start, qsizetype length) {
                    const std::optional<Platform::Rect> box = inPart(start, length);
                    return box ? std::optional(toImage(*box)) : std::nullopt;
                };
            }
            all.push_back(std::move(o));
        }
        if (run.stopped())
            throw OCRError::cancelled();
    }
    return all;
}

std::vector<TextRecognitionBackend::Observation> TesseractTextRecognizer::recognizePart(const QImage& image, const Run& run)
{
    const ScreenTextImage prepared = ScreenTextImage::prepare(image);
    if (run.stopped())
        throw OCRError::cancelled();
    // The second reading, at a smaller size, runs beside the first: its slips are mostly others
    // (CrossReading), and side by side it costs hardly any waiting. Where the first was sure of
    // every word it could change nothing, and stops. Its future is waited for on every way out,
    // a failure of the first reading included (the stop set on the way out ends it sooner).
    Stop first{&run};
    Stop second{&run};
    std::future<std::vector<ReadLine>> smaller = std::async(std::launch::async, [&] {
        return readSmaller(pointers(m_recognisers, kBands, kBands), image, prepared, second);
    });
    std::vector<Line> lines;
    try {
        lines = readBands(pointers(m_recognisers, 0, kBands), prepared, first);
    } catch (...) {
        second.own = true;
        throw;
    }
    run.tell(QStringLiteral("reading 1 done (%1 lines)").arg(lines.size()));

    std::vector<ReadLine> level;
    for (const Line& line : lines) {
        if (line.angle == 0)
            level.push_back(line.read);
    }
    const bool mayChange = CrossReading::mayChange(level);
    if (!mayChange)
        second.own = true;
    const std::vector<ReadLine> other = smaller.get();
    if (run.stopped())
        throw OCRError::cancelled();
    run.tell(mayChange ? QStringLiteral("reading 2 done (%1 lines)").arg(other.size()) : QStringLiteral("reading 2 not needed"));
    CrossReading::apply(level, other);

    const QImage& grey = prepared.grey;
    const Normaliser normalise{double(grey.width() - 2 * prepared.padding), double(grey.height() - 2 * prepared.padding),
                               double(prepared.padding)};
    // Each line's corrections are its own, and cost about as much as a few words' reading:
    // every thread takes every n-th line.
    const std::size_t threads = std::min(level.size(), kCorrectionThreads);
    sideBySide(threads, [&level, &grey, threads](std::size_t first) {
        for (std::size_t i = first; i < level.size(); i += threads)
            LineCorrections::apply(level[i], grey);
        return first;  // a result for each, as the helper gathers them
    });
    LookAlikes::apply(level, grey);
    run.tell(QStringLiteral("corrections done"));
    std::vector<Observation> observations;
    std::size_t nextLevel = 0;
    for (Line& line : lines) {
        if (line.angle == 0)
            line.read = std::move(level[nextLevel++]);
        appendPieces(line.read, line.angle, normalise, observations);
    }
    return observations;
}

} // namespace OCR
