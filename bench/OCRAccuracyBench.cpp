// Character error rate and time per image of text recognition on rendered screen text: our
// prepared pipeline against plain Tesseract on the unprepared image.

#include "OCR/TesseractTextRecognizer.h"
#include "OCR/VisionOCREngine.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include <tesseract/baseapi.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const QStringList kUiLines = {
    QStringLiteral("Save the capture to Downloads as PNG"),
    QStringLiteral("Copy to clipboard after each capture"),
    QStringLiteral("Show the preview for 6 seconds"),
    QStringLiteral("Version 2.4.1 (build 1187), updated 12 March"),
    QStringLiteral("Keyboard shortcut: Ctrl+Shift+4"),
    QStringLiteral("Recent files: report-final.pdf, notes.txt"),
};

const QStringList kCodeLines = {
    QStringLiteral("int main(int argc, char* argv[])"),
    QStringLiteral("{"),
    QStringLiteral("    QApplication app(argc, argv);"),
    QStringLiteral("    if (argc < 2) {"),
    QStringLiteral("        std::puts(\"usage: morvex <file>\");"),
    QStringLiteral("        return 1;"),
    QStringLiteral("    }"),
    QStringLiteral("    const auto size = image.width() * 4;"),
    QStringLiteral("    return app.exec();"),
    QStringLiteral("}"),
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

struct Sample {
    std::string name;
    int pixelSize;
    QImage image;
    QString truth;
};

QString family(const char* file)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

// Lines drawn in columns, each column a list of lines, with a gutter of eight text heights.
QImage renderColumns(const std::vector<QStringList>& columns, const QString& fontFamily, int pixelSize,
                     const Theme& theme)
{
    QFont font(fontFamily);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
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
    total += int(columns.size() - 1) * pixelSize * 8;

    QImage image(total, height + 2 * margin, QImage::Format_RGB32);
    image.fill(theme.background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(theme.text);
    int x = margin;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (int i = 0; i < columns[c].size(); ++i)
            painter.drawText(QPoint(x, margin + i * lineStep + metrics.ascent()), columns[c][i]);
        x += widths[c] + pixelSize * 8;
    }
    return image;
}

std::vector<Sample> testSet()
{
    const QString sans = family("DejaVuSans.ttf");
    const QString mono = family("DejaVuSansMono.ttf");
    std::vector<Sample> samples;
    for (const auto& [fontName, fontFamily] : {std::pair{"sans", sans}, std::pair{"mono", mono}}) {
        for (const Theme* theme : {&kLight, &kDark}) {
            for (int size : {10, 11, 12, 14, 18, 24}) {
                samples.push_back({std::string("ui/") + fontName + "/" + theme->name + "/" + std::to_string(size), size,
                                   renderColumns({kUiLines}, fontFamily, size, *theme), kUiLines.join('\n')});
            }
        }
    }
    samples.push_back({"code/mono/dark/12", 12, renderColumns({kCodeLines}, mono, 12, kDark), kCodeLines.join('\n')});
    samples.push_back({"page/sans/light/12", 12, renderColumns({kLeftColumn, kRightColumn}, sans, 12, kLight),
                       (kLeftColumn + kRightColumn).join('\n')});
    return samples;
}

// Blanks, line breaks and indentation count as one blank: the rate is about the characters.
QString normalised(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

double characterErrorRate(const QString& recognised, const QString& truth)
{
    const QString a = normalised(recognised);
    const QString b = normalised(truth);
    std::vector<int> previous(std::size_t(b.size()) + 1);
    std::vector<int> current(previous.size());
    for (std::size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[std::size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[std::size_t(j)] =
                std::min({previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return b.isEmpty() ? 0 : double(previous.back()) / double(b.size());
}

OCR::VisionOCREngine& ourEngine()
{
    static OCR::VisionOCREngine engine(std::make_unique<OCR::TesseractTextRecognizer>());
    return engine;
}

QString ours(const QImage& image)
{
    QFuture<OCR::OCRResult> future = ourEngine().recognize(image);
    future.waitForFinished();
    return future.result().fullText;
}

// Plain Tesseract: the same languages and engine, the image only turned grey.
QString plain(const QImage& image)
{
    static tesseract::TessBaseAPI* api = [] {
        static tesseract::TessBaseAPI instance;
        instance.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY);
        instance.SetVariable("debug_file", "/dev/null");
        return &instance;
    }();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api->SetSourceResolution(96);
    const std::unique_ptr<char[]> text(api->GetUTF8Text());
    return text ? QString::fromUtf8(text.get()) : QString();
}

struct Figures {
    double oursRate = 0;
    double plainRate = 0;
};

std::map<std::string, Figures> g_figures;

void run(benchmark::State& state, const Sample& sample, bool ourPipeline)
{
    const QString text = ourPipeline ? ours(sample.image) : plain(sample.image);  // also warms up
    const double rate = characterErrorRate(text, sample.truth);
    (ourPipeline ? g_figures[sample.name].oursRate : g_figures[sample.name].plainRate) = rate;
    if (rate > 0 && qEnvironmentVariableIsSet("MORVEX_BENCH_SHOW_ERRORS"))
        std::fprintf(stderr, "%s %s read:\n%s\n", ourPipeline ? "ours" : "plain", sample.name.c_str(),
                     qPrintable(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(ourPipeline ? ours(sample.image) : plain(sample.image));
    state.counters["CER%"] = rate * 100;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const std::vector<Sample> samples = testSet();
    for (const Sample& sample : samples) {
        benchmark::RegisterBenchmark(("ours/" + sample.name).c_str(), run, sample, true)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        benchmark::RegisterBenchmark(("plain/" + sample.name).c_str(), run, sample, false)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Targets: at most 0.5 % from 12 px up, at most 1.5 % at 10 and 11 px.
    bool met = true;
    std::printf("\n%-24s %8s %8s %s\n", "sample", "ours%", "plain%", "target");
    for (const Sample& sample : samples) {
        const auto found = g_figures.find(sample.name);
        if (found == g_figures.end())
            continue;
        const double target = sample.pixelSize >= 12 ? 0.005 : 0.015;
        const bool ok = found->second.oursRate <= target;
        met = met && ok;
        std::printf("%-24s %8.2f %8.2f %s\n", sample.name.c_str(), found->second.oursRate * 100,
                    found->second.plainRate * 100, ok ? "met" : "MISSED");
    }
    std::printf("%s\n", met ? "all targets met" : "some targets missed");
    return 0;
}
