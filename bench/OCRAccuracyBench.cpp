// Character error rate and time per image of text recognition on rendered screen text: our
// prepared pipeline against plain Tesseract on the same, unprepared images.
//
// Two sets: UI lines, code and a two-column page in DejaVu; and a corpus of the text people
// paste into a shell or a search box (commands with both quote kinds, paths with underscores,
// hex and decimal codes, URLs, identifiers, prose with typographic quotes) in every font the
// project's scripts install, at 10 to 24 px, light and dark. The figures come from one pass
// over every image (run in parallel); Google Benchmark times a few of them.
//
// The text capture is timed as a user meets it: from the selected image to the text composed
// for the clipboard (recognition and the QR search as the capture runs them, the recogniser
// loaded), against the `tesseract IMAGE - -l eng` command on the same image written as a PNG
// file, the two in turn, over the 12 and 14 px samples, round after round until the ratio holds.
//
// MORVEX_BENCH_SHOW_ERRORS=1 prints every line read wrong; MORVEX_BENCH_SAMPLES=<regex> keeps only
// the samples whose names match, and skips the timings; MORVEX_BENCH_CAPTURE_ONLY=1 runs only the
// text capture timing; MORVEX_JOBS caps the parallel workers.

#include "BenchFigures.h"
#include "BenchTexts.h"

#include "App/CaptureRunHost.h"
#include "App/TextRegionCapture.h"
#include "OCR/QRCodeDetector.h"
#include "OCR/TesseractTextRecognizer.h"
#include "OCR/VisionOCREngine.h"
#include "Platform/FreedHeap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <tesseract/baseapi.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The kind is the key of the per-kind table at the end of main; the text is both what gets drawn
// and what the reading is scored against.
struct Line {
    const char* kind;
    QString text;
};

// Straight quotes where a terminal shows them, typographic ones where prose has them.
const std::vector<Line> kCorpus = {
    {"shell", QStringLiteral("git commit -m \"Fix the 'kim' case\"")},
    {"shell", QStringLiteral("grep -rn 'TODO' src/ | wc -l")},
    {"shell", QStringLiteral("echo \"Build $VERSION done\" > out.log")},
    {"shell", QStringLiteral("find . -name '*.py' -mtime +30 -delete")},
    {"shell", QStringLiteral("ssh -p 2222 deploy@10.0.4.17 'sudo systemctl restart nginx'")},
    {"path", QStringLiteral("report_2026-11.pdf")},
    {"path", QStringLiteral("/home/ana/Documents/tax_returns/2024_final_v2.xlsx")},
    {"path", QStringLiteral("C:\\Users\\kim\\AppData\\Local\\Temp\\setup_log.txt")},
    {"path", QStringLiteral("~/projects/morvex/build/test/test_ocr")},
    {"code", QStringLiteral("Error 0x80070005: access denied (#10472)")},
    {"code", QStringLiteral("exit status 127 at 0x7ff6a2b01e40")},
    {"code", QStringLiteral("commit 3f9963c0, build 20260114.3, port 8080")},
    {"code", QStringLiteral("MAC 00:1A:2B:3C:4D:5E, IPv4 192.168.100.200")},
    {"url", QStringLiteral("https://example.org/docs/get_started?id=4021&lang=en")},
    {"url", QStringLiteral("http://localhost:8000/api/v1/users/00172/")},
    {"ident", QStringLiteral("max_retry_count = DEFAULT_TIMEOUT_MS * 2;")},
    {"ident", QStringLiteral("std::unique_ptr<QImage> __init__ self._cache")},
    {"ident", QStringLiteral("MORVEX_TEST_MODE=1 make -j8 test_ocr")},
    {"prose", QStringLiteral("\u201CDon\u2019t close the window,\u201D she said, \u201Cuntil it\u2019s saved.\u201D")},
    {"prose", QStringLiteral("The \u2018Save\u2019 button isn\u2019t where you\u2019d expect.")},
};

const QStringList kUiLines = {
    QStringLiteral("Save the capture to Downloads as PNG"),
    QStringLiteral("Copy to clipboard after each capture"),
    QStringLiteral("Show the preview for 6 seconds"),
    QStringLiteral("Version 2.4.1 (build 1187), updated 12 March"),
    QStringLiteral("Keyboard shortcut: Ctrl+Shift+4"),
    QStringLiteral("Recent files: report-final.pdf, notes.txt"),
};


const QStringList kLeftColumn = {
    QStringLiteral("Screenshots are saved in the"),
    QStringLiteral("folder you choose in settings."),
    QStringLiteral("Each capture opens a preview"),
    QStringLiteral("card in the corner of the screen."),
    QStringLiteral("Drag the card to any window."),
};

const QStringList kRightColumn = {
    QStringLiteral("Text in an image can be copied"),
    QStringLiteral("after it has been recognised."),
    QStringLiteral("QR codes are found as well and"),
    QStringLiteral("their links go to the clipboard"),
    QStringLiteral("together with the text."),
};

struct Theme {
    const char* name;
    QColor background;
    QColor text;
};

const Theme kLight{"light", QColor(0xff, 0xff, 0xff), QColor(0x1d, 0x1d, 0x1f)};
const Theme kDark{"dark", QColor(0x1e, 0x1e, 0x1e), QColor(0xe8, 0xe8, 0xe8)};

// The tables and timings lean on these values: printQuotes prints two rows for each size, the text
// capture timing takes 12 and 14, and the registered benchmarks take 12.
const int kSizes[] = {10, 11, 12, 14, 18, 24};

struct Font {
    const char* name;
    const char* file;
    // Empty in the list of candidates; corpusFonts fills it with the family name Qt reports for
    // the file, which is the name QFont needs.
    QString family;
};

// Registers the font files with Qt and returns those that loaded. It needs a running
// QGuiApplication, since the font database belongs to it.
std::vector<Font> corpusFonts()
{
    std::vector<Font> fonts = {
        {"dejavu-sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}},
        {"dejavu-mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", {}},
        {"liberation-sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", {}},
        {"liberation-mono", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", {}},
        {"noto-mono", "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf", {}},
    };
    std::vector<Font> found;
    for (Font& font : fonts) {
        // A file that can't be loaded gets the id -1, for which Qt returns an empty list of
        // families, so one test covers a missing file and an unreadable one.
        const QStringList families =
            QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(QString::fromLatin1(font.file)));
        // A missing font shrinks the corpus instead of ending the run, so figures from two
        // machines compare only when both found the same fonts.
        if (families.isEmpty()) {
            std::fprintf(stderr, "font %s is missing (%s); scripts/deps installs it\n", font.name, font.file);
            continue;
        }
        font.family = families.front();
        found.push_back(font);
    }
    return found;
}

// One rendered image with its expected text. Font, theme and size are kept beside the name so that
// the tables can group samples without taking the name apart.
struct Sample {
    std::string name;  // set/font/theme/size
    std::string font;
    std::string theme;
    int pixelSize = 0;
    // Set for samples drawn from kCorpus. The group, quote, slip and kind tables leave out samples
    // without it; the table per sample shows both sorts.
    bool corpus = false;
    QImage image;
    // An index into this list is also an index into Scored::errorsPerLine and the value of
    // Slip::line, so its order and length must stay as they are once scored.
    std::vector<Line> truth;  // in reading order
};

// Lines drawn in columns, each column a list of lines, with a gutter of eight text heights.
QImage renderColumns(const std::vector<QStringList>& columns, const QString& fontFamily, int pixelSize,
                     const Theme& theme)
{
    QFont font(fontFamily);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    // Cut to whole pixels: 10 px text steps by 16, 12 px by 19 (from 19.2) and 14 px by 22 (from
    // 22.4).
    const int lineStep = int(pixelSize * 1.6);
    const int margin = pixelSize * 2;
    std::vector<int> widths;
    int height = 0;
    for (const QStringList& lines : columns) {
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        widths.push_back(width);
        height = std::max(height, int(lines.size()) * lineStep);
    }
    int total = 2 * margin;
    for (int w : widths)
        total += w;
    // One gutter fewer than there are columns, so at least one column is expected. Two columns at
    // 12 px get a single gutter of 96 px.
    total += int(columns.size() - 1) * pixelSize * 8;

    QImage image(total, height + 2 * margin, QImage::Format_RGB32);
    image.fill(theme.background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(theme.text);
    int x = margin;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // drawText takes the baseline, not the top of the line; adding the ascent keeps the first
        // line's tall letters below the top margin.
        for (int i = 0; i < columns[c].size(); ++i)
            painter.drawText(QPoint(x, margin + i * lineStep + metrics.ascent()), columns[c][i]);
        x += widths[c] + pixelSize * 8;
    }
    return image;
}

std::vector<Line> linesOf(const char* kind, const QStringList& texts)
{
    std::vector<Line> lines;
    for (const QString& text : texts)
        lines.push_back({kind, text});
    return lines;
}

// Renders the images in a fixed order. With all five fonts found that makes 60 corpus samples (5
// fonts, 2 themes, 6 sizes), 24 of UI lines, one of code and one page, 86 in total.
std::vector<Sample> testSet(const std::vector<Font>& fonts)
{
    std::vector<Sample> samples;
    QStringList corpusTexts;
    for (const Line& line : kCorpus)
        corpusTexts << line.text;
    for (const Font& font : fonts) {
        for (const Theme* theme : {&kLight, &kDark}) {
            for (int size : kSizes) {
                // The name is what MORVEX_BENCH_SAMPLES is matched against, and the name of the
                // PNG file is made from it. The drawn texts come from kCorpus in its own order, so
                // kCorpus can serve as the truth unchanged.
                samples.push_back({std::string("corpus/") + font.name + "/" + theme->name + "/" + std::to_string(size),
                                   font.name, theme->name, size, true,
                                   renderColumns({corpusTexts}, font.family, size, *theme), kCorpus});
            }
        }
    }

    const auto dejaVu = [&](const char* name) {
        // The name is wrapped in a std::string so that the characters are compared; two const char
        // pointers would be compared by address.
        const auto found = std::find_if(fonts.begin(), fonts.end(), [&](const Font& f) { return f.name == std::string(name); });
        return found == fonts.end() ? QString() : found->family;
    };
    const QString sans = dejaVu("dejavu-sans");
    const QString mono = dejaVu("dejavu-mono");
    // Without both DejaVu faces the UI, code and page samples are left out and the run goes on
    // with the corpus alone.
    if (sans.isEmpty() || mono.isEmpty())
        return samples;
    for (const auto& [fontName, fontFamily] : {std::pair{"dejavu-sans", sans}, std::pair{"dejavu-mono", mono}}) {
        for (const Theme* theme : {&kLight, &kDark}) {
            for (int size : kSizes) {
                samples.push_back({std::string("ui/") + fontName + "/" + theme->name + "/" + std::to_string(size),
                                   fontName, theme->name, size, false,
                                   renderColumns({kUiLines}, fontFamily, size, *theme), linesOf("ui", kUiLines)});
            }
        }
    }
    samples.push_back({"code/dejavu-mono/dark/12", "dejavu-mono", "dark", 12, false,
                       renderColumns({BenchTexts::code()}, mono, 12, kDark), linesOf("code", BenchTexts::code())});
    // The truth is the whole left column followed by the whole right one. A reader that runs
    // straight across the gutter therefore collects errors even when it gets each word right.
    samples.push_back({"page/dejavu-sans/light/12", "dejavu-sans", "light", 12, false,
                       renderColumns({kLeftColumn, kRightColumn}, sans, 12, kLight),
                       linesOf("page", kLeftColumn + kRightColumn)});
    return samples;
}

// Blanks, line breaks and indentation count as one blank: the rate is about the characters.
QString normalised(const QString& text)
{
    // Built once and shared by later calls; score and the kind table both use it, so they count
    // characters by the same rule.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

// One run of differences between the truth and what was read.
struct Slip {
    // Empty when the reading has characters the truth lacks, just as the read text is empty when
    // characters were lost.
    QString truth;
    QString read;
    // The alignment is walked from the end and this is overwritten at each edit, so a slip that
    // crosses lines ends up with the earliest of them.
    std::size_t line = 0;  // truth line it falls in
};

// The result for one reading of one image. The edits counted in errorsPerLine add up to errors,
// because each step of the walk back that isn't a match costs exactly one.
struct Scored {
    int errors = 0;
    // Counted from the quotes list for pairs that differ but share a quoteFamily, so an opening
    // typographic quote read as a closing one counts here too.
    int swappedQuotes = 0;  // errors that are only a straight quote for a typographic one, or back
    // Length of the normalised truth, including the single blank that joins two lines.
    int characters = 0;
    std::vector<int> errorsPerLine;
    std::vector<Slip> slips;
    // Per quote character of the truth, what the same place was read as.
    std::vector<std::pair<QChar, QChar>> quotes;
};

// Gives 1 for single quotes, 2 for double ones and 0 for the rest. The backtick and the acute
// accent count as 0, so an apostrophe read as a backtick stays a full error in the folded rate.
int quoteFamily(QChar c)
{
    if (QStringView(u"'\u2018\u2019").contains(c))
        return 1;
    return QStringView(u"\"\u201C\u201D").contains(c) ? 2 : 0;
}

// Wider than quoteFamily: it decides which characters of the truth are recorded in Scored::quotes.
bool isQuote(QChar c)
{
    return QStringView(u"'\"\u2018\u2019\u201C\u201D`\u00B4").contains(c);
}

// Levenshtein alignment of the read text to the truth; each error is charged to a truth line.
Scored score(const QString& recognised, const std::vector<Line>& truthLines)
{
    QString b;
    // Holds one entry per character of b, the truth joined into one string, giving the line it
    // came from. The two must grow together.
    std::vector<std::size_t> lineOf;
    for (std::size_t i = 0; i < truthLines.size(); ++i) {
        const QString line = normalised(truthLines[i].text);
        // An empty line adds no characters but keeps its index, so the later lines still match
        // their places in truthLines.
        if (line.isEmpty())
            continue;
        if (!b.isEmpty()) {
            b += QLatin1Char(' ');
            // The joining blank is charged to the line after it. Lines of 3 and 2 characters give
            // a string of 6 with the entries 0 0 0 1 1 1.
            lineOf.push_back(i);
        }
        b += line;
        lineOf.insert(lineOf.end(), std::size_t(line.size()), i);
    }
    const QString a = normalised(recognised);
    const std::size_t n = std::size_t(a.size());
    const std::size_t m = std::size_t(b.size());
    // Row i stands for the first i characters read and column j for the first j of the truth; a
    // cell holds the fewest edits between the two. The table is kept whole because the walk back
    // below needs every row, so memory grows with the product of both lengths.
    std::vector<int> d((n + 1) * (m + 1));
    const auto at = [&](std::size_t i, std::size_t j) -> int& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i)
        at(i, 0) = int(i);
    // With nothing read, each character of the truth is one error, so an empty reading scores 100
    // %.
    for (std::size_t j = 0; j <= m; ++j)
        at(0, j) = int(j);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            // The three ways into a cell are an extra character read, a character of the truth
            // lost, and a pair that either matches for nothing or costs one as a substitution.
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                                 at(i - 1, j - 1) + (a[qsizetype(i - 1)] == b[qsizetype(j - 1)] ? 0 : 1)});
        }
    }

    Scored s;
    s.characters = int(m);
    s.errors = at(n, m);
    s.errorsPerLine.assign(truthLines.size(), 0);
    // Walk back; a run of edits between two matches is one slip.
    Slip open;
    bool inSlip = false;
    // Ends the run of edits, if there is one. Called at each match and once after the walk, since
    // a run at the very start of the text has no match before it to end it.
    const auto close = [&] {
        if (inSlip)
            s.slips.push_back(open);
        open = {};
        inSlip = false;
    };
    // Starts at the end of both texts and goes towards their beginnings, which is why characters
    // are prepended to the slip.
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        // Extra characters read before the first character of the truth (j is 0) go to its first
        // line. The test for an empty list comes first because m - 1 would wrap round when the
        // truth has no characters.
        const std::size_t line = lineOf.empty() ? 0 : lineOf[std::min(j > 0 ? j - 1 : 0, m - 1)];
        // The branches are tried in a fixed order: match, substitution, loss, extra character.
        // Where several paths cost the same, this order decides how a slip looks and which line it
        // is charged to, but not the total.
        if (i > 0 && j > 0 && a[qsizetype(i - 1)] == b[qsizetype(j - 1)] && at(i, j) == at(i - 1, j - 1)) {
            if (isQuote(b[qsizetype(j - 1)]))
                s.quotes.push_back({b[qsizetype(j - 1)], a[qsizetype(i - 1)]});
            close();
            --i;
            --j;
            continue;
        }
        inSlip = true;
        open.line = line;
        ++s.errorsPerLine[line];
        // A substitution. Reading "l" for "1" puts one character on each side of the slip and
        // costs one error.
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
            if (isQuote(b[qsizetype(j - 1)]))
                s.quotes.push_back({b[qsizetype(j - 1)], a[qsizetype(i - 1)]});
            open.truth.prepend(b[qsizetype(j - 1)]);
            open.read.prepend(a[qsizetype(i - 1)]);
            --i;
            --j;
        } else if (j > 0 && at(i, j) == at(i, j - 1) + 1) {
            // A lost quote is recorded with a null character, which printQuotes shows as "(lost)".
            if (isQuote(b[qsizetype(j - 1)]))
                s.quotes.push_back({b[qsizetype(j - 1)], QChar()});
            open.truth.prepend(b[qsizetype(j - 1)]);
            --j;
        } else {
            // What remains is a character that was read but isn't in the truth, so j stays and
            // only the read side of the slip grows.
            open.read.prepend(a[qsizetype(i - 1)]);
            --i;
        }
    }
    close();
    // An opening double quote read as a straight double one counts, both being family 2; read as
    // an apostrophe it doesn't, since 2 and 1 differ. Pairs read correctly are in the list too and
    // are ruled out by the first test.
    for (const auto& [truth, read] : s.quotes)
        s.swappedQuotes += truth != read && quoteFamily(truth) != 0 && quoteFamily(truth) == quoteFamily(read) ? 1 : 0;
    return s;
}

// Plain Tesseract: the same language and engine, the image only turned grey.
QString plain(const QImage& image)
{
    // A TessBaseAPI carries the state of one recognition and can't be shared by threads at work.
    // One per thread also means that the language data is loaded once per thread instead of once
    // per image.
    thread_local std::unique_ptr<tesseract::TessBaseAPI> api;
    if (!api) {
        api = std::make_unique<tesseract::TessBaseAPI>();
        api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY);
        api->SetVariable("debug_file", "/dev/null");
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // One byte per pixel, with the row length taken from the image: QImage pads its rows to a
    // multiple of four bytes, so a width of 101 has rows of 104.
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // Has to follow SetImage, because it describes the image that is set.
    api->SetSourceResolution(96);
    // Tesseract hands over an array made with new[], which the caller must release with delete[];
    // the array form of unique_ptr does that. A null result becomes an empty text.
    const std::unique_ptr<char[]> text(api->GetUTF8Text());
    return text ? QString::fromUtf8(text.get()) : QString();
}

// Turns the asynchronous call into a blocking one, so the time measured around it covers the whole
// recognition.
QString ours(OCR::VisionOCREngine& engine, const QImage& image)
{
    QFuture<OCR::OCRResult> future = engine.recognize(image);
    future.waitForFinished();
    return future.result().fullText;
}

struct Outcome {
    Scored ours;
    Scored plain;
};

// Every sample through both engines, one engine of ours per worker (each is serial by design).
std::vector<Outcome> measure(const std::vector<Sample>& samples)
{
    const int jobs = qEnvironmentVariableIntValue("MORVEX_JOBS");
    // MORVEX_JOBS, or 8 when it is unset or not positive, capped by the number of hardware
    // threads. Unset, a machine with 16 threads gets 8 workers and one with 6 gets 6. The outer
    // max covers hardware_concurrency returning 0 when it can't tell.
    const int workers = std::max(1, std::min(jobs > 0 ? jobs : 8, int(std::thread::hardware_concurrency())));
    std::vector<std::unique_ptr<OCR::VisionOCREngine>> engines;
    for (int w = 0; w < workers; ++w)
        engines.push_back(std::make_unique<OCR::VisionOCREngine>(std::make_unique<OCR::TesseractTextRecognizer>()));
    std::vector<QFuture<OCR::OCRResult>> futures;
    // Images are dealt out in turn: with 8 engines, images 0, 8 and 16 go to the first. The
    // futures stay in sample order, whichever finishes first.
    for (std::size_t i = 0; i < samples.size(); ++i)
        futures.push_back(engines[i % engines.size()]->recognize(samples[i].image));

    // A pool of its own, so the plain runs keep to the worker limit. It works at the same time as
    // our engines, which makes this pass fit for error rates but not for timings.
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    std::vector<QString> plainTexts(samples.size());
    QFuture<void> plainDone = QtConcurrent::map(&pool, plainTexts, [&](QString& text) {
        // The map passes a reference to an element, and its distance from the start of the vector
        // is the sample's index. The vector is therefore sized beforehand and must not be resized
        // until plainDone has finished.
        text = plain(samples[std::size_t(&text - plainTexts.data())].image);
    });

    std::vector<Outcome> outcomes(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        futures[i].waitForFinished();
        outcomes[i].ours = score(futures[i].result().fullText, samples[i].truth);
    }
    // The pool's threads write into plainTexts until this returns, so the texts may be scored only
    // afterwards.
    plainDone.waitForFinished();
    for (std::size_t i = 0; i < samples.size(); ++i)
        outcomes[i].plain = score(plainTexts[i], samples[i].truth);

    if (qEnvironmentVariableIsSet("MORVEX_BENCH_SHOW_ERRORS")) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            for (const auto& [engine, scored] : {std::pair{"ours", &outcomes[i].ours}, std::pair{"plain", &outcomes[i].plain}}) {
                for (const Slip& slip : scored->slips) {
                    std::fprintf(stderr, "%-5s %-32s [%s] -> [%s]   in: %s\n", engine, samples[i].name.c_str(),
                                 qPrintable(slip.truth), qPrintable(slip.read),
                                 qPrintable(samples[i].truth[slip.line].text));
                }
            }
        }
    }
    return outcomes;
}

void timeOurs(benchmark::State& state, const Sample* sample)
{
    // Shared by all the samples timed this way and kept between them, so the recogniser isn't
    // built anew for each benchmark.
    static OCR::VisionOCREngine engine(std::make_unique<OCR::TesseractTextRecognizer>());
    ours(engine, sample->image);  // warm
    for (auto _ : state)
        benchmark::DoNotOptimize(ours(engine, sample->image));
}

void timePlain(benchmark::State& state, const Sample* sample)
{
    // The first call on this thread creates and loads the thread's Tesseract; doing it here keeps
    // that out of the timed loop.
    plain(sample->image);
    for (auto _ : state)
        benchmark::DoNotOptimize(plain(sample->image));
}

// Adds up errors and characters before dividing, so a long image weighs more than a short one; it
// isn't a mean of the rates per image.
struct Tally {
    long errors = 0;
    long swapped = 0;
    long characters = 0;
    void add(const Scored& s)
    {
        errors += s.errors;
        swapped += s.swappedQuotes;
        characters += s.characters;
    }
    // Per cent: 6 errors in 2000 characters give 0.30. It can pass 100, since extra characters
    // read also count as errors, and is 0 when there is nothing to count.
    double rate() const { return characters ? 100.0 * double(errors) / double(characters) : 0; }
    // With straight and typographic quotes taken as one: where a typeface draws them alike.
    double folded() const { return characters ? 100.0 * double(errors - swapped) / double(characters) : 0; }
};

double targetFor(int pixelSize)
{
    return pixelSize >= 12 ? 0.3 : 1.0;  // per cent
}

void printGroup(const char* title, const std::vector<Sample>& samples, const std::vector<Outcome>& outcomes,
                const std::function<std::string(const Sample&)>& key)
{
    // The first tally of each pair is ours, the second plain. The map sorts by the key as text,
    // and that is the order of the rows.
    std::map<std::string, std::pair<Tally, Tally>> groups;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i].corpus)
            continue;
        auto& [o, p] = groups[key(samples[i])];
        // Looking up a new key creates two tallies of zero, so groups need no preparation.
        o.add(outcomes[i].ours);
        p.add(outcomes[i].plain);
    }
    std::printf("\ncorpus by %s\n%-18s %8s %8s %8s %8s %8s\n", title, title, "ours%", "plain%", "ours~%", "plain~%",
                "chars");
    // The character count is taken from our tally; the plain one holds the same number, as both
    // are scored against the same truth.
    for (const auto& [name, tallies] : groups)
        std::printf("%-18s %8.2f %8.2f %8.2f %8.2f %8ld\n", name.c_str(), tallies.first.rate(), tallies.second.rate(),
                    tallies.first.folded(), tallies.second.folded(), tallies.first.characters);
}

// How each quote of the truth was read, by size: whether straight and typographic ones stay apart.
void printQuotes(const std::vector<Sample>& samples, const std::vector<Outcome>& outcomes)
{
    // The rows cover these six characters. The backtick and the acute accent can turn up as
    // readings but have no column of their own.
    const QString kinds = QStringLiteral("'\"\u2018\u2019\u201C\u201D");
    std::printf("\nquotes as read, corpus (ours | plain): truth -> count per reading\n");
    for (int size : kSizes) {
        for (const bool oursEngine : {true, false}) {
            std::map<std::pair<QChar, QChar>, int> counts;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // A size left without samples by the name filter still prints its two rows, with
                // no counts in them.
                if (!samples[i].corpus || samples[i].pixelSize != size)
                    continue;
                for (const auto& q : (oursEngine ? outcomes[i].ours : outcomes[i].plain).quotes)
                    ++counts[q];
            }
            std::printf("%2d px %-5s", size, oursEngine ? "ours" : "plain");
            for (const QChar truth : kinds) {
                std::printf("  %s:", qPrintable(QString(truth)));
                for (const auto& [pair, count] : counts) {
                    // The map is ordered by the truth character first, so the readings of one
                    // quote come out together. A quote read correctly shows up as itself.
                    if (pair.first == truth)
                        std::printf(" %s%d", pair.second.isNull() ? "(lost)" : qPrintable(QString(pair.second)), count);
                }
            }
            std::printf("\n");
        }
    }
}

void printSlips(const char* engine, const std::vector<Sample>& samples, const std::vector<Outcome>& outcomes,
                bool oursEngine)
{
    std::map<std::pair<QString, QString>, int> counts;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i].corpus)
            continue;
        for (const Slip& slip : (oursEngine ? outcomes[i].ours : outcomes[i].plain).slips)
            ++counts[{slip.truth, slip.read}];
    }
    // A map can't be ordered by its values, so the pairs are copied out with the count in front
    // and sorted by it. Pairs with equal counts come in no fixed order.
    std::vector<std::pair<int, std::pair<QString, QString>>> sorted;
    for (const auto& [pair, count] : counts)
        sorted.push_back({count, pair});
    std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::printf("\ncommonest slips, corpus, %s (truth -> read: count)\n", engine);
    // Shows 15 at most, and fewer when there are fewer distinct slips.
    for (std::size_t k = 0; k < std::min<std::size_t>(sorted.size(), 15); ++k)
        std::printf("  [%s] -> [%s]: %d\n", qPrintable(sorted[k].second.first), qPrintable(sorted[k].second.second),
                    sorted[k].first);
}


// A coordinator with nothing around it: no toast, no editor, no overlay.
class BareHost final : public CaptureRunHost {
public:
    Platform::DefaultsStore* defaults() const override { return nullptr; }
    QuickAccessInterface* quickAccess() const override { return nullptr; }
    EditorWindowManagerInterface* editorManager() const override { return nullptr; }
    SelectionOverlayInterface* selectionOverlay() const override { return nullptr; }
    ToastInterface* toasts() const override { return nullptr; }
    std::optional<Platform::Rect> lastAreaRect() const override { return std::nullopt; }
    void overlayShown() override {}
    void takingPixels() override {}
    void hideChromeForCapture(int, bool) override {}
    void restoreChrome(int) override {}
    void selectionEnded(int, const std::optional<Platform::Rect>&) override {}
    void armOverlayModeTracking(SelectionMode, bool) override {}
    void setWindowModePrewarm(const QFuture<QImage>&, Platform::DisplayId) override {}
    const std::optional<QFuture<QImage>>& windowModeWallpaperPrewarm() const override { return m_none; }
    std::optional<Platform::DisplayId> windowModePrewarmedDisplayID() const override { return std::nullopt; }
    void finish(const QImage&, CaptureMode, std::optional<Platform::DisplayId>, double,
                std::optional<QFuture<QImage>>) override {}

private:
    // Stays empty. It exists because the getter returns a reference, which needs an object that
    // lives as long as the host.
    std::optional<QFuture<QImage>> m_none;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // The file begins with the load averages over 1, 5 and 15 minutes; sections 0 to 2 are those
    // three and drop the process figures after them.
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

using BenchFigures::median;

// One text capture at a time: the clipboard's text ends the wait.
struct CaptureClock {
    // Set by timeCapture for the length of one wait and null otherwise, so a text that arrives
    // outside a wait doesn't touch a loop that is gone.
    QEventLoop* loop = nullptr;
    QElapsedTimer clock;
    // Negative means that no text has come yet; timeCapture relies on this to tell an answer from
    // a deadline.
    double ms = -1;
    QString copied;

    void copy(const QString& text)
    {
        // The clock is read before anything else, so keeping the text isn't part of the time.
        ms = double(clock.nsecsElapsed()) / 1e6;
        copied = text;
        if (loop)
            loop->quit();
    }
};

// Milliseconds from the selected image to the text the capture puts on the clipboard; negative
// when no text came within the deadline.
double timeCapture(TextRegionCapture& capture, CaptureRunHost& host, CaptureClock& clock, const QImage& image)
{
    QEventLoop loop;
    clock.loop = &loop;
    clock.ms = -1;
    clock.copied.clear();
    // The loop is the timer's context object. When the loop goes out of scope the pending timer is
    // dropped with it and can't end the wait of a later capture.
    QTimer::singleShot(std::chrono::seconds(120), &loop, &QEventLoop::quit);
    // Started last, so setting up the loop and the deadline isn't counted.
    clock.clock.start();
    capture.runOCR(host, image, 1.0);
    // If the text arrived during runOCR itself, quit was called on a loop that wasn't running yet
    // and had no effect; entering the loop then would wait for the full deadline.
    if (clock.ms < 0)
        loop.exec();
    clock.loop = nullptr;
    return clock.ms;
}

// Milliseconds the command takes to print the text of the PNG file; negative when it fails.
double timeCommand(const QString& file, QString& printed)
{
    QProcess process;
    QElapsedTimer clock;
    // Started before the process, so the time covers launching the command, loading its language
    // data and decoding the PNG, as well as the recognition.
    clock.start();
    process.start(QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng")});
    // waitForFinished returns false for a program that could not be started as well as for the
    // deadline of 120 seconds, so a missing tesseract ends here too.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    printed = QString::fromUtf8(process.readAllStandardOutput());
    return ms;
}

// The capture's time against the command's, per sample the median of the rounds; rounds go on
// until the ratio of the totals moves by less than 2 % (at least 5, at most 15).
bool timeTextCapture(const std::vector<Sample>& samples)
{
    std::vector<const Sample*> timed;
    for (const Sample& s : samples) {
        // Keeps pointers into the caller's vector, which must stay unchanged during the call. The
        // unfiltered set gives 30 samples: 20 of the corpus, 8 of UI lines, the code and the page.
        if (s.pixelSize == 12 || s.pixelSize == 14)
            timed.push_back(&s);
    }
    // A name filter can leave nothing to time, which doesn't count as a failure.
    if (timed.empty())
        return true;
    // Deletes its files when it goes out of scope, so it has to stay alive through all the rounds.
    QTemporaryDir folder;
    std::vector<QString> files;
    for (const Sample* s : timed) {
        // The slashes of the name would mean subfolders that don't exist;
        // "ui/dejavu-sans/light/12" becomes "ui-dejavu-sans-light-12.png".
        QString name = QString::fromStdString(s->name).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".png");
        files.push_back(folder.filePath(name));
        if (!folder.isValid() || !s->image.save(files.back(), "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(files.back()));
            return false;
        }
    }

    // Kept loaded throughout, as a text capture loads it while the user aims.
    OCR::VisionOCREngine engine(std::make_unique<OCR::TesseractTextRecognizer>(), std::chrono::minutes(10));
    // The engine and this clock are captured by reference in the functions below. Both are
    // declared before the capture that uses them, so they are destroyed after it.
    CaptureClock clock;
    TextRegionCapture::Engines engines;
    engines.recognize = [&engine](const QImage& image, std::shared_ptr<OCR::VisionOCREngine::Token> token,
                                  OCR::VisionOCREngine::Progress progress) {
        return engine.recognize(image, std::move(token), std::move(progress));
    };
    // Runs as part of the timed capture, although the command it is compared with looks for no QR
    // codes.
    engines.detectQRCodes = [](const QImage& image) { return OCR::QRCodeDetector::detect(image, true, true); };
    engines.prewarm = [&engine] { engine.prewarm(); };
    engines.copyText = [&clock](const QString& text) { clock.copy(text); };
    TextRegionCapture capture(engines);
    BareHost host;
    capture.prepare(1280.0 * 800.0);  // aiming on a display of 1280 x 800
    // Everything met once before the clock runs: the recogniser, the QR readers, the command's files.
    if (timeCapture(capture, host, clock, timed.front()->image) < 0) {
        std::fprintf(stderr, "%s: no text captured\n", timed.front()->name.c_str());
        return false;
    }
    QString scratch;
    // Its result is ignored: a command that doesn't work is reported in the first round.
    timeCommand(files.front(), scratch);

    std::printf("\ntext capture, selected image to composed text, against `tesseract IMAGE - -l eng` (ms)\n");
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));
    std::vector<std::vector<double>> ours(timed.size()), command(timed.size());
    std::vector<double> roundRatios;
    double lastRatio = 0;
    bool failed = false;
    for (int round = 0; round < 15; ++round) {
        double roundOurs = 0, roundCommand = 0;
        for (std::size_t i = 0; i < timed.size(); ++i) {
            QString printed;
            // In turn, each first every other time.
            double a = 0, b = 0;
            // Round 0 runs ours first for sample 0 and the command first for sample 1; round 1
            // swaps them. Whatever advantage lies in going second is thus shared between the two.
            if ((round + int(i)) % 2 == 0) {
                a = timeCapture(capture, host, clock, timed[i]->image);
                b = timeCommand(files[i], printed);
            } else {
                b = timeCommand(files[i], printed);
                a = timeCapture(capture, host, clock, timed[i]->image);
            }
            // A command that ends well but prints only blanks counts as failed too, since its time
            // would stand for no recognition.
            if (a < 0 || b < 0 || printed.trimmed().isEmpty()) {
                std::fprintf(stderr, "%s: %s\n", timed[i]->name.c_str(),
                             a < 0 ? "no text captured" : "the tesseract command failed");
                failed = true;
                // The round goes on after a failure so that the other failing samples are named as
                // well; the run stops once the round is over.
                continue;
            }
            ours[i].push_back(a);
            command[i].push_back(b);
            roundOurs += a;
            roundCommand += b;
        }
        if (failed)
            break;
        roundRatios.push_back(roundOurs / roundCommand);
        double totalOurs = 0, totalCommand = 0;
        for (std::size_t i = 0; i < timed.size(); ++i) {
            // The median over the rounds so far, so that one slow round doesn't pull a sample's
            // figure. Each sample has a value from every round here, as a failed round has already
            // left the loop.
            totalOurs += median(ours[i]);
            totalCommand += median(command[i]);
        }
        const double ratio = totalOurs / totalCommand;
        std::printf("round %2d: ours %8.0f  command %8.0f  ratio %.3f  (medians so far: %.3f; load %s)\n", round + 1,
                    roundOurs, roundCommand, roundOurs / roundCommand, ratio, qPrintable(loadAverage()));
        std::fflush(stdout);
        // Round 4 is the fifth. With a previous ratio of 0.500 the new one must lie less than
        // 0.010 away from it for the rounds to end.
        if (round >= 4 && std::abs(ratio - lastRatio) < 0.02 * lastRatio)
            break;
        lastRatio = ratio;
    }
    if (failed)
        return false;

    std::printf("\n%-36s %8s %8s %8s\n", "sample (median of rounds)", "ours", "command", "ratio");
    // Sums of the samples' medians for each pixel size, ours first and the command second.
    std::map<int, std::pair<double, double>> bySize;
    double totalOurs = 0, totalCommand = 0;
    for (std::size_t i = 0; i < timed.size(); ++i) {
        const double a = median(ours[i]), b = median(command[i]);
        std::printf("%-36s %8.1f %8.1f %8.3f\n", timed[i]->name.c_str(), a, b, a / b);
        bySize[timed[i]->pixelSize].first += a;
        bySize[timed[i]->pixelSize].second += b;
        totalOurs += a;
        totalCommand += b;
    }
    for (const auto& [size, totals] : bySize)
        std::printf("%2d px samples: ours %.0f ms, command %.0f ms, ratio %.3f\n", size, totals.first, totals.second,
                    totals.first / totals.second);
    std::printf("12 and 14 px: ours %.0f ms, command %.0f ms, ratio %.3f (rounds %zu, per round %.3f to %.3f); "
                "load average at the end: %s\n",
                totalOurs, totalCommand, totalOurs / totalCommand, roundRatios.size(),
                *std::min_element(roundRatios.begin(), roundRatios.end()),
                *std::max_element(roundRatios.begin(), roundRatios.end()), qPrintable(loadAverage()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Platform::configureHeap(); // as the program does
    // Qt picks its platform plugin while the application object is built, so this has to come
    // first. A platform already chosen in the environment is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const std::vector<Font> fonts = corpusFonts();
    // The registered benchmarks and the capture timing hold pointers into this vector, so after
    // the filter below it must not grow, shrink or be moved.
    std::vector<Sample> samples = testSet(fonts);
    const QString only = qEnvironmentVariable("MORVEX_BENCH_SAMPLES");
    if (!only.isEmpty()) {
        const QRegularExpression pattern(only);
        // The pattern may match anywhere in the name: "/12$" keeps the samples at 12 px, and
        // "^ui/" keeps the UI lines.
        std::erase_if(samples, [&](const Sample& s) { return !pattern.match(QString::fromStdString(s.name)).hasMatch(); });
    }

    // Leaves before any recognition is scored, so this mode prints no error rates and its exit
    // status speaks for the capture timing alone.
    if (qEnvironmentVariableIsSet("MORVEX_BENCH_CAPTURE_ONLY"))
        return timeTextCapture(samples) ? 0 : 1;

    for (const Sample& sample : samples) {
        // With every font found this leaves 11 samples at 12 px: five of the corpus (light only),
        // four of UI lines, the code and the page. Each is registered twice, for ours and for
        // plain.
        if (!only.isEmpty() || sample.pixelSize != 12 || (sample.corpus && sample.theme != "light"))
            continue;
        // Real time is used because ours waits for a future: work done on another thread doesn't
        // show in the calling thread's processor time.
        benchmark::RegisterBenchmark(("ours/" + sample.name).c_str(), timeOurs, &sample)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        benchmark::RegisterBenchmark(("plain/" + sample.name).c_str(), timePlain, &sample)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With a name filter the timing is skipped and counts as passed. It comes before measure,
    // whose parallel workers would otherwise compete with it for the processor.
    const bool timedCapture = !only.isEmpty() || timeTextCapture(samples);

    const std::vector<Outcome> outcomes = measure(samples);

    // Targets: at most 0.3 % from 12 px up, at most 1.0 % at 10 and 11 px, for every image.
    // "~": the same with straight and typographic quotes taken as one.
    bool met = true;
    std::printf("\n%-36s %8s %8s %8s %8s %s\n", "sample", "ours%", "plain%", "ours~%", "plain~%", "target");
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Tally o, p;
        o.add(outcomes[i].ours);
        p.add(outcomes[i].plain);
        // Only our unfolded rate is judged; the plain and "~" columns are there to compare. The
        // tiny allowance keeps a rate exactly on the limit, such as 3 errors in 1000 characters,
        // from missing it through rounding.
        const bool ok = o.rate() <= targetFor(samples[i].pixelSize) + 1e-9;
        met = met && ok;
        std::printf("%-36s %8.2f %8.2f %8.2f %8.2f %s\n", samples[i].name.c_str(), o.rate(), p.rate(), o.folded(),
                    p.folded(), ok ? "met" : "MISSED");
    }
    printGroup("size", samples, outcomes, [](const Sample& s) { return std::to_string(s.pixelSize) + " px"; });
    printGroup("font", samples, outcomes, [](const Sample& s) { return s.font; });
    printGroup("theme", samples, outcomes, [](const Sample& s) { return s.theme; });
    // The rows are sorted as text, so a size below 10 gets a leading zero to stay ahead of the
    // two-digit ones.
    printGroup("font and size", samples, outcomes,
               [](const Sample& s) { return s.font + "/" + (s.pixelSize < 10 ? "0" : "") + std::to_string(s.pixelSize); });

    // Regroups the errors by the kind of each truth line, which cuts across images; this is what
    // errorsPerLine is kept for.
    std::map<std::string, std::pair<Tally, Tally>> kinds;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i].corpus)
            continue;
        for (std::size_t l = 0; l < samples[i].truth.size(); ++l) {
            auto& [o, p] = kinds[samples[i].truth[l].kind];
            // One is added for the blank that joins a line to the one before. The first line of an
            // image has no such blank, so the characters here come to one more per image than in
            // Scored.
            const long characters = normalised(samples[i].truth[l].text).size() + 1;
            o.errors += outcomes[i].ours.errorsPerLine[l];
            o.characters += characters;
            p.errors += outcomes[i].plain.errorsPerLine[l];
            p.characters += characters;
        }
    }
    std::printf("\ncorpus by kind of text\n%-18s %8s %8s\n", "kind", "ours%", "plain%");
    for (const auto& [kind, tallies] : kinds)
        std::printf("%-18s %8.2f %8.2f\n", kind.c_str(), tallies.first.rate(), tallies.second.rate());

    printQuotes(samples, outcomes);
    printSlips("ours", samples, outcomes, true);
    printSlips("plain", samples, outcomes, false);
    std::printf("\n%s\n", met ? "all targets met" : "some targets missed");
    // The exit status reflects the capture timing only; missed accuracy targets are printed but
    // don't change it.
    return timedCapture ? 0 : 1;
}
