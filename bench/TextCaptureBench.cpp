// Text capture as a user meets it, against the `tesseract FILE - -l eng` command in the same loop.
// Starts its own 1280 x 800 Xvfb and the built Morvex on it, then for each snippet of screen text
// (6 to 10 lines of UI text, code, paths and numbers at 12, 14 and 24 px, sans and mono, light and
// dark), shown on the root:
//  - presses the text chord (XTest), waits for the overlay, drags over the snippet as a hand does
//    (about 0.6 s from press to release, keeping still on its mark for the last 0.1 s: Morvex
//    starts reading once the selection keeps still) and times mouse-up to the text read back in
//    full from the clipboard (its plain text, UTF8_STRING);
//  - times the command on the same pixels written as a PNG file, each first every other time;
//  - scores both texts against the truth (character error rate over the text with its blanks
//    folded);
//  - reads Morvex's resident memory idle after launch and before each chord, its peak from the chord to the text
//    (VmHWM, reset through /proc/PID/clear_refs) and its resident memory 15 s after the text.
// Every capture starts from idle, as a user's do: the recogniser released, loaded again while
// the user drags. Then a fresh Morvex on a 7680 x 4320 Xvfb captures the whole screen as text
// (a desktop with a menu bar's worth of text): peak, time to the clipboard, memory 15 s after.
// The capture trace's marks along the text road are printed as medians from the selection's end.
// Needs Xvfb and tesseract (scripts/packages.txt); says so and measures nothing without them.
//   scripts/bench TextCaptureBench     (or: build/bench/bench/bench_TextCaptureBench --rounds 3)
// --morvex PATH measures another build of the program; --display N tries X displays from N on;
// --only REGEX keeps the snippets whose names match; --no-large / --large-only; --command-threads N
// runs the command with OMP_THREAD_LIMIT=N (its OpenMP threads spin on a busy machine: a command
// of 1 s can take 90).

#include "BenchDesktop.h"
#include "BenchFigures.h"
#include "BenchTexts.h"
#include "BenchProgram.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace BenchProgram;
using BenchFigures::median;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kLargeWidth = 7680;
constexpr int kLargeHeight = 4320;
constexpr int kAfterSeconds = 15;

std::string g_morvex = MORVEX_EXECUTABLE_PATH;
int g_firstDisplay = 150;
QString g_commandThreads;  // OMP_THREAD_LIMIT for the command; empty: as it comes

const QStringList kUi = {
    QStringLiteral("General    Shortcuts    Capture    History"),
    QStringLiteral("Save screenshots to: ~/Pictures/Morvex"),
    QStringLiteral("File name: Screenshot 2026-12-26 at 18.04.11.png"),
    QStringLiteral("Copy to the clipboard after each capture"),
    QStringLiteral("Close the preview after 5 seconds"),
    QStringLiteral("Show the pointer in screenshots"),
    QStringLiteral("Version 2.4.1 (build 1187), updated 12 March"),
    QStringLiteral("Keyboard shortcut: Ctrl+Shift+4"),
};


const QStringList kPaths = {
    QStringLiteral("/home/ana/Documents/tax_returns/2024_final_v2.xlsx"),
    QStringLiteral("~/projects/morvex/build/test/test_ocr"),
    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
    QStringLiteral("C:\\Users\\kim\\AppData\\Local\\Temp\\setup_log.txt"),
    QStringLiteral("/var/log/nginx/access.log.2.gz"),
    QStringLiteral("./scripts/bench TextCaptureBench --rounds 3"),
    QStringLiteral("report_2026-11.pdf"),
};

const QStringList kNumbers = {
    QStringLiteral("Total 1,284.50 EUR, paid 2026-01-15"),
    QStringLiteral("Invoice #10472, 14 items, 3 returned"),
    QStringLiteral("IPv4 192.168.100.200, port 8080"),
    QStringLiteral("MAC 00:1A:2B:3C:4D:5E"),
    QStringLiteral("exit status 127 at 0x7ff6a2b01e40"),
    QStringLiteral("commit 3f9963c0, build 20260114.3"),
    QStringLiteral("CPU 37.5%, memory 11.2 GB of 23.4 GB"),
    QStringLiteral("+49 30 1234 5678"),
};

const QStringList kMenuBar = {QStringLiteral("Activities    Files    Edit    View    Go    Bookmarks    Help"),
                              QStringLiteral("Mon 14 Oct 12:04")};

struct Snippet {
    std::string name;
    QStringList lines;
    QImage image;  // the pixels the drag selects
};

QString family(const char* file)
{
    const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(QString::fromLatin1(file)));
    return families.isEmpty() ? QString() : families.front();
}

// Lines on their own background, a margin of one line height around them.
QImage render(const QStringList& lines, const QString& fontFamily, int pixelSize, bool dark)
{
    QFont font(fontFamily);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int step = int(pixelSize * 1.5);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    QImage image(width + 2 * pixelSize, int(lines.size()) * step + 2 * pixelSize, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xff, 0xff, 0xff));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(0x1d, 0x1d, 0x1f));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(pixelSize, pixelSize + i * step + metrics.ascent()), lines[i]);
    return image;
}

std::vector<Snippet> snippets(const QString& sans, const QString& mono)
{
    struct Kind {
        const char* font;
        int size;
        bool dark;
        const char* content;
    };
    const Kind kinds[] = {
        {"sans", 12, false, "ui"},      {"sans", 12, true, "numbers"}, {"sans", 14, false, "paths"},
        {"sans", 14, true, "ui"},       {"sans", 24, false, "numbers"}, {"sans", 24, true, "paths"},
        {"mono", 12, false, "code"},    {"mono", 12, true, "paths"},   {"mono", 14, false, "numbers"},
        {"mono", 14, true, "code"},     {"mono", 24, false, "paths"},  {"mono", 24, true, "code"},
    };
    const std::map<std::string, const QStringList*> contents = {
        {"ui", &kUi}, {"code", &BenchTexts::code()}, {"paths", &kPaths}, {"numbers", &kNumbers}};
    std::vector<Snippet> made;
    for (const Kind& k : kinds) {
        const QStringList& lines = *contents.at(k.content);
        made.push_back({std::string(k.content) + "/" + k.font + "/" + std::to_string(k.size) + "/" + (k.dark ? "dark" : "light"),
                        lines, render(lines, std::strcmp(k.font, "sans") == 0 ? sans : mono, k.size, k.dark)});
    }
    return made;
}

// A desktop's wallpaper: a soft gradient, no text.
QImage wallpaper(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x2b, 0x4a, 0x6f));
    gradient.setColorAt(1, QColor(0x5a, 0x3d, 0x6e));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Blanks, line breaks and indentation count as one blank: the rate is about the characters.
QString folded(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

// Edits from `read` to `truth` per character of the truth, in per cent.
double cer(const QString& read, const QStringList& truth)
{
    const QString a = folded(read);
    const QString b = folded(truth.join(QLatin1Char('\n')));
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return b.isEmpty() ? 0 : 100.0 * row.back() / double(b.size());
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// One text capture as a user makes it.
struct Capture {
    std::optional<double> ms;     // mouse-up to the text read back in full
    double chordToMouseUp = 0;
    QString text;
    std::optional<double> idle;   // resident just before the chord
    std::optional<double> peak;   // from the chord to the text
    std::map<std::string, double> marks;  // the text road's trace marks, ms after the press
    Clock::time_point done;               // when the text came, or the wait ended
};

class Session {
public:
    Session(BenchDesktop& desktop, Child& morvex, TraceReader& trace) : m_desktop(desktop), m_morvex(morvex), m_trace(trace) {}

    // Pumps the clipboard and the trace for `ms`.
    void settle(int ms)
    {
        const Clock::time_point start = Clock::now();
        while (msSince(start) < ms) {
            m_desktop.pump([](const char*) {});
            m_trace.lines();
            sleepMs(5);
        }
    }

    Capture capture(const QRect& area, int deadlineMs)
    {
        Capture c;
        m_desktop.takeClipboard();
        m_trace.lines();
        c.idle = residentMB(m_morvex.pid);
        resetPeak(m_morvex.pid);
        const Clock::time_point chord = Clock::now();
        m_desktop.movePointer(area.left() + 3, area.top() + 3);
        m_desktop.pressChord(0x32);  // 2
        // The overlay is up once it is the window under the pointer.
        while (!m_desktop.overlayUnderPointer() && msSince(chord) < 10000) {
            collect(c);
            sleepMs(5);
        }
        m_desktop.movePointer(area.left(), area.top());
        sleepMs(100);
        m_desktop.button(true);
        const int steps = 24;
        for (int i = 1; i <= steps; ++i) {
            m_desktop.movePointer(area.left() + area.width() * i / steps, area.top() + area.height() * i / steps);
            sleepMs(25);
            collect(c);
        }
        sleepMs(100);
        const Clock::time_point up = Clock::now();
        c.chordToMouseUp = msSince(chord);
        m_desktop.button(false);
        bool pasted = false;
        while (!pasted && msSince(up) < deadlineMs) {
            pollfd p{m_desktop.fd(), POLLIN, 0};
            ::poll(&p, 1, 5);
            // Morvex empties the clipboard before it puts the text there: an empty paste is that.
            pasted = m_desktop.pump([](const char*) {}) && !m_desktop.pasted().isEmpty();
            collect(c);
        }
        c.done = Clock::now();
        if (pasted) {
            c.ms = msSince(up);
            c.text = QString::fromUtf8(m_desktop.pasted());
        }
        c.peak = statusMB(m_morvex.pid, "VmHWM");
        // The marks that come just after the clipboard's.
        settle(50);
        return c;
    }

private:
    void collect(Capture& c)
    {
        for (const std::string& line : m_trace.lines()) {
            const std::size_t at = line.find("ms  text ");
            if (at == std::string::npos)
                continue;
            std::string stage = line.substr(at + 9);
            stage = stage.substr(0, stage.find(" ("));
            if (const auto ms = TraceReader::stamp(line, "text "); ms && !c.marks.count(stage))
                c.marks[stage] = *ms;
        }
    }

    BenchDesktop& m_desktop;
    Child& m_morvex;
    TraceReader& m_trace;
};

// The command's time on the file and what it printed; none when it failed.
std::optional<double> commandOnce(const QString& file, QString* printed)
{
    QProcess process;
    if (!g_commandThreads.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), g_commandThreads);
        process.setProcessEnvironment(environment);
    }
    const Clock::time_point start = Clock::now();
    process.start(QStringLiteral("tesseract"), {file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const double ms = msSince(start);
    *printed = QString::fromUtf8(process.readAllStandardOutput());
    return ms;
}

struct Figures {
    std::vector<double> morvex, command, morvexCer, commandCer, before, peak, after, chordToUp;
    int failures = 0;
};

// The marks in the order of their median, as medians from the selection's end.
void printMarks(const std::vector<std::map<std::string, double>>& all)
{
    std::map<std::string, std::vector<double>> byStage;
    for (const auto& marks : all) {
        const auto origin = marks.find("selection committed");
        if (origin == marks.end())
            continue;
        for (const auto& [stage, ms] : marks)
            byStage[stage].push_back(ms - origin->second);
    }
    if (byStage.empty()) {
        std::printf("  (this build traces no marks along the text road)\n");
        return;
    }
    std::vector<std::pair<double, std::string>> ordered;
    for (const auto& [stage, values] : byStage)
        ordered.push_back({median(values), stage + " (" + std::to_string(values.size()) + " captures)"});
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [ms, stage] : ordered)
        std::printf("  %8.1f ms  %s\n", ms, stage.c_str());
}

bool runSnippets(const std::vector<Snippet>& all, int rounds)
{
    std::string display;
    std::optional<Child> server = startXvfb(kWidth, kHeight, g_firstDisplay, &display);
    if (!server) {
        std::printf("TextCaptureBench: could not start Xvfb; nothing measured\n");
        return false;
    }
    BenchDesktop desktop("UTF8_STRING");
    if (!desktop.connect(display)) {
        std::printf("TextCaptureBench: the X server lacks XFixes, XTest or the keys; nothing measured\n");
        server->stop();
        return false;
    }
    QTemporaryDir files;
    const QPoint at(80, 90);
    std::vector<QString> pngs;
    for (const Snippet& s : all) {
        pngs.push_back(files.filePath(QString::fromStdString(s.name).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".png")));
        if (!s.image.save(pngs.back(), "PNG")) {
            std::printf("TextCaptureBench: could not write %s\n", qPrintable(pngs.back()));
            return false;
        }
    }

    Home home;
    home.writeSettings(true);
    Child morvex = startMorvex(g_morvex, home, display, true);
    TraceReader trace(morvex.errors);
    Session session(desktop, morvex, trace);
    desktop.showPicture(wallpaper(kWidth, kHeight));
    session.settle(5000);  // start-up and its warm-ups
    const double idle = residentMB(morvex.pid).value_or(0);
    std::printf("Xvfb %s at %d x %d; %d cores; load average %s; %s\n", display.c_str(), kWidth, kHeight,
                QThread::idealThreadCount(), qPrintable(loadAverage()), g_morvex.c_str());
    std::printf("Morvex idle after launch: %.1f MB (%s MB); the command %s\n", idle, residentParts(morvex.pid).c_str(),
                g_commandThreads.isEmpty() ? "as it comes" : qPrintable(QStringLiteral("with OMP_THREAD_LIMIT=") + g_commandThreads));
    std::fflush(stdout);

    std::vector<Figures> figures(all.size());
    std::vector<std::map<std::string, double>> marks;
    std::optional<double> firstAfterLaunch;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Snippet& s = all[i];
            QImage picture = wallpaper(kWidth, kHeight);
            QPainter(&picture).drawImage(at, s.image);
            desktop.showPicture(picture);
            session.settle(300);
            const QRect area(at, s.image.size());
            Figures& f = figures[i];
            QString printed;
            std::optional<double> command;
            const bool commandFirst = (round + int(i)) % 2 == 1;
            if (commandFirst)
                command = commandOnce(pngs[i], &printed);
            const Capture c = session.capture(area, 60000);
            if (!commandFirst)
                command = commandOnce(pngs[i], &printed);
            session.settle(std::max(0, kAfterSeconds * 1000 - int(msSince(c.done))));
            const std::optional<double> after = residentMB(morvex.pid);
            const std::string afterParts = residentParts(morvex.pid);
            if (!c.ms || !command) {
                ++f.failures;
                std::printf("  %s: %s\n", s.name.c_str(), !c.ms ? "no text came from Morvex within 60 s" : "the command failed");
                continue;
            }
            if (round == 0 && i == 0)
                firstAfterLaunch = c.ms;
            f.morvex.push_back(*c.ms);
            f.command.push_back(*command);
            f.morvexCer.push_back(cer(c.text, s.lines));
            f.commandCer.push_back(cer(printed, s.lines));
            f.chordToUp.push_back(c.chordToMouseUp);
            if (c.idle)
                f.before.push_back(*c.idle);
            if (c.peak)
                f.peak.push_back(*c.peak);
            if (after)
                f.after.push_back(*after);
            marks.push_back(c.marks);
            if (qEnvironmentVariableIsSet("MORVEX_BENCH_SHOW_TEXT"))
                std::printf("---- %s, Morvex:\n%s\n---- the command:\n%s\n", s.name.c_str(), qPrintable(c.text), qPrintable(printed));
            std::printf("round %d %-22s Morvex %7.1f ms  command %7.1f ms  ratio %.2f  CER %.2f%% / %.2f%%  over idle: before %+.1f, "
                        "peak %+.1f, %ds after %+.1f MB (%s)  (load %s)\n",
                        round + 1, s.name.c_str(), *c.ms, *command, *c.ms / *command, f.morvexCer.back(), f.commandCer.back(),
                        c.idle.value_or(0) - idle, c.peak.value_or(0) - idle, kAfterSeconds, after.value_or(0) - idle,
                        afterParts.c_str(), qPrintable(loadAverage()));
            std::fflush(stdout);
        }
    }
    const bool alive = morvex.running();
    morvex.stop();
    server->stop();

    std::printf("\ntext capture, mouse-up -> the text (UTF8_STRING) read back from the clipboard, against `tesseract FILE - -l eng` on the same pixels;\n"
                "medians of %d rounds; memory in MB over the idle after launch (%.1f MB): before the chord, the peak from the chord\n"
                "to the text, %d s after the text%s\n",
                rounds, idle, kAfterSeconds, alive ? "" : "; Morvex died");
    std::printf("%-22s %9s %9s %6s %8s %8s %7s %7s %7s\n", "snippet", "Morvex", "command", "ratio", "CER", "CER cmd", "before+",
                "peak+", "after+");
    std::vector<double> ratios, peaks, afters;
    bool cerSame = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Figures& f = figures[i];
        if (f.morvex.empty())
            continue;
        const double ratio = median(f.morvex) / median(f.command);
        ratios.push_back(ratio);
        peaks.push_back(median(f.peak) - idle);
        afters.push_back(median(f.after) - idle);
        cerSame = cerSame && std::all_of(f.morvexCer.begin(), f.morvexCer.end(), [&](double v) { return v == f.morvexCer.front(); });
        std::printf("%-22s %7.1fms %7.1fms %6.2f %7.2f%% %7.2f%% %+7.1f %+7.1f %+7.1f\n", all[i].name.c_str(), median(f.morvex),
                    median(f.command), ratio, median(f.morvexCer), median(f.commandCer), median(f.before) - idle, peaks.back(),
                    afters.back());
    }
    std::vector<double> chordToUp;
    for (const Figures& f : figures)
        chordToUp.insert(chordToUp.end(), f.chordToUp.begin(), f.chordToUp.end());
    int failures = 0;
    for (const Figures& f : figures)
        failures += f.failures;
    if (!ratios.empty()) {
        const double worst = *std::max_element(ratios.begin(), ratios.end());
        const double peak = *std::max_element(peaks.begin(), peaks.end());
        const double after = *std::max_element(afters.begin(), afters.end());
        std::printf("overall: ratio median %.2f (goal <= 0.60) %s, highest %.2f (goal <= 0.80) %s\n", median(ratios),
                    median(ratios) <= 0.6 ? "met" : "MISSED", worst, worst <= 0.8 ? "met" : "MISSED");
        std::printf("         peak over idle: median %+.1f MB, highest %+.1f MB (goal <= +100) %s\n", median(peaks), peak,
                    peak <= 100 ? "met" : "MISSED");
        std::printf("         %d s after, over idle: median %+.1f MB, highest %+.1f MB (goal <= +10) %s\n", kAfterSeconds,
                    median(afters), after, after <= 10 ? "met" : "MISSED");
        std::printf("         Morvex's text the same in every round: %s; %d captures failed; chord -> mouse-up median %.0f ms;\n"
                    "         the first capture after launch %.1f ms; load average at the end %s\n",
                    cerSame ? "yes" : "no", failures, median(chordToUp), firstAfterLaunch.value_or(0), qPrintable(loadAverage()));
    }
    std::printf("the text road's trace marks, medians in ms from the selection's end:\n");
    printMarks(marks);
    std::fflush(stdout);
    return true;
}

// The whole of a 7680 x 4320 screen captured as text: a menu bar's worth of text on it.
bool runLargeScreen(int rounds)
{
    std::string display;
    std::optional<Child> server = startXvfb(kLargeWidth, kLargeHeight, g_firstDisplay, &display);
    if (!server) {
        std::printf("TextCaptureBench: could not start a %d x %d Xvfb; nothing measured\n", kLargeWidth, kLargeHeight);
        return false;
    }
    BenchDesktop desktop("UTF8_STRING");
    if (!desktop.connect(display)) {
        server->stop();
        return false;
    }
    QImage picture = wallpaper(kLargeWidth, kLargeHeight);
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, kLargeWidth, 28), QColor(0xf2, 0xf2, 0xf2));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(QColor(0x1d, 0x1d, 0x1f));
        painter.drawText(QRect(16, 0, kLargeWidth / 2, 28), Qt::AlignLeft | Qt::AlignVCenter, kMenuBar[0]);
        painter.drawText(QRect(kLargeWidth / 2, 0, kLargeWidth / 2 - 16, 28), Qt::AlignRight | Qt::AlignVCenter, kMenuBar[1]);
    }
    desktop.showPicture(picture);
    picture = QImage();

    Home home;
    home.writeSettings(true);
    Child morvex = startMorvex(g_morvex, home, display, true);
    TraceReader trace(morvex.errors);
    Session session(desktop, morvex, trace);
    session.settle(6000);
    const double idle = residentMB(morvex.pid).value_or(0);
    std::printf("\nthe whole %d x %d screen as text (a menu bar of text on a wallpaper), a fresh Morvex on Xvfb %s:\n", kLargeWidth,
                kLargeHeight, display.c_str());
    std::vector<std::map<std::string, double>> marks;
    for (int round = 0; round < rounds; ++round) {
        const Capture c = session.capture(QRect(0, 0, kLargeWidth - 1, kLargeHeight - 1), 60000);
        session.settle(std::max(0, kAfterSeconds * 1000 - int(msSince(c.done))));
        const std::optional<double> after = residentMB(morvex.pid);
        if (!c.ms) {
            std::printf("  round %d: no text within 60 s; idle %.1f MB, peak %+.1f MB, %d s later %+.1f MB (goals: text within 10 s, "
                        "peak <= +300, after <= +10) MISSED\n",
                        round + 1, idle, c.peak.value_or(0) - idle, kAfterSeconds, after.value_or(0) - idle);
            continue;
        }
        const double peak = c.peak.value_or(0) - idle;
        const double later = after.value_or(0) - idle;
        std::printf("  round %d: mouse-up -> text %.0f ms (goal <= 10000) %s; CER %.2f%%; idle %.1f MB, peak %+.1f MB (goal <= +300) %s, "
                    "%d s after %+.1f MB (goal <= +10) %s\n",
                    round + 1, *c.ms, *c.ms <= 10000 ? "met" : "MISSED", cer(c.text, kMenuBar), idle, peak, peak <= 300 ? "met" : "MISSED",
                    kAfterSeconds, later, later <= 10 ? "met" : "MISSED");
        if (qEnvironmentVariableIsSet("MORVEX_BENCH_SHOW_TEXT"))
            std::printf("---- Morvex:\n%s\n", qPrintable(c.text));
        marks.push_back(c.marks);
        std::fflush(stdout);
    }
    std::printf("  trace marks, medians in ms from the selection's end:\n");
    printMarks(marks);
    morvex.stop();
    server->stop();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    bool small = true, large = true;
    QString only;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--rounds") == 0 && value)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--morvex") == 0 && value)
            g_morvex = argv[++i];
        else if (std::strcmp(argv[i], "--display") == 0 && value)
            g_firstDisplay = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--command-threads") == 0 && value)
            g_commandThreads = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && value)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--no-large") == 0)
            large = false;
        else if (std::strcmp(argv[i], "--large-only") == 0)
            small = false;
    }
    for (const char* tool : {"Xvfb", "tesseract"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("TextCaptureBench: %s is not installed (scripts/deps installs it); nothing measured\n", tool);
            return 0;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString sans = family("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const QString mono = family("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    if (sans.isEmpty() || mono.isEmpty()) {
        std::printf("TextCaptureBench: the DejaVu fonts are missing (scripts/deps installs them); nothing measured\n");
        return 0;
    }
    std::vector<Snippet> all = snippets(sans, mono);
    if (!only.isEmpty()) {
        const QRegularExpression pattern(only);
        std::erase_if(all, [&](const Snippet& s) { return !pattern.match(QString::fromStdString(s.name)).hasMatch(); });
    }
    std::printf("timings are of a shared machine when its load average is high: compare the ratios, taken in the same loop\n");
    if (small && !all.empty())
        runSnippets(all, rounds);
    if (large)
        runLargeScreen(2);
    return 0;
}
