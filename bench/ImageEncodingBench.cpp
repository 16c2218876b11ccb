// Encoding a screenshot in every save format, and our PNG writer (bands on every core) against
// the same writer on one core (the writer as it was before the bands) and Qt's stock one.
// Prints the PNG times and sizes after the table.

#include "BenchPictures.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Capture/Imaging/PngWriter.h"
#include "Platform/FreedHeap.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {

// Screenshots of an application window, and of a whole busy desktop.
const QImage& fixture(int w, int h, bool desktop)
{
    // The key includes `desktop` because 1920 x 1080 is used with both pictures. A std::map
    // doesn't move its entries on insertion, so references returned earlier stay valid as more
    // sizes are added. There is no lock around it.
    static std::map<std::tuple<int, int, bool>, QImage> cache;
    auto& image = cache[{w, h, desktop}];
    // A null image marks an entry that the lookup has just created, so each picture is drawn on
    // its first request and then reused.
    if (image.isNull())
        image = desktop ? BenchPictures::busyDesktop(w, h) : BenchPictures::screenshotLike(w, h);
    return image;
}

QByteArray qtStockPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to infer it from. No compression or
    // quality is set, which leaves Qt's defaults as the baseline.
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

void run(benchmark::State& state, int w, int h, bool desktop, const std::function<QByteArray(const QImage&)>& encode)
{
    // Fetched ahead of the timed loop, so drawing the picture is not counted as encoding.
    const QImage& image = fixture(w, h, desktop);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = encode(image);
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["bytes"] = double(bytes);
    // The encoders built on optional results turn a failure into an empty array, which shows up
    // here as zero bytes. The check follows the loop and looks at the last iteration's size.
    if (bytes == 0)
        state.SkipWithError("encoding failed");
}

QByteArray ours(const QImage& image, ImageFormat format, double quality)
{
    return ImageExtensions::encoded(image, format, quality).value_or(QByteArray());
}

// Remembers each run's time and size for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double ms = 0;
        double bytes = 0;
    };
    std::map<std::string, Figure> figures;

    // Keeps the figures under the full benchmark name, then hands the runs to the base class,
    // which still prints the table. The adjusted time is in the benchmark's own unit, so `ms`
    // holds milliseconds only because each registration asks for them.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const auto bytes = r.counters.find("bytes");
            figures[r.benchmark_name()] = {r.GetAdjustedRealTime(), bytes == r.counters.end() ? 0 : double(bytes->second)};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    Platform::configureHeap(); // as the program does
    QGuiApplication app(argc, argv);
    struct Size {
        int w, h;
        bool desktop;
        // Ends the registered benchmark name and is used again to find the result, so it must
        // differ between sizes.
        std::string name;
    };
    const Size sizes[] = {{1920, 1080, false, "1920x1080"},
                          {1920, 1080, true, "1920x1080-desktop"},
                          {2560, 1600, false, "2560x1600"},
                          {3840, 2160, false, "3840x2160"}};
    for (const Size& size : sizes) {
        auto add = [&](const std::string& name, std::function<QByteArray(const QImage&)> encode) {
            // The inner lambda copies `size` and `encode` because it runs after this loop has
            // finished, when references to them would dangle. Wall-clock time is used since CPU
            // time of the calling thread would miss work done on other threads.
            benchmark::RegisterBenchmark((name + "/" + size.name).c_str(),
                                         [size, encode](benchmark::State& s) { run(s, size.w, size.h, size.desktop, encode); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
        };
        add("PngQtStock", qtStockPng);
        add("PngOneCore", [](const QImage& i) { return PngWriter::encode(i, 1).value_or(QByteArray()); });
        add("PngOurs", [](const QImage& i) { return ours(i, ImageFormat::png, 1.0); });
        // The desktop picture is there for the PNG comparison alone; the other formats skip it.
        if (size.desktop)
            continue;
        add("Jpeg90", [](const QImage& i) { return ours(i, ImageFormat::jpeg, 0.9); });
        add("Heic90", [](const QImage& i) { return ours(i, ImageFormat::heic, 0.9); });
        add("Tiff", [](const QImage& i) { return ours(i, ImageFormat::tiff, 1.0); });
    }

    benchmark::Initialize(&argc, argv);
    // Passed in place of the default reporter, and read again after the run for the summary.
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nPNG, bands on every core (%d) against one core and Qt's stock writer:\n", QThread::idealThreadCount());
    for (const Size& size : sizes) {
        auto figure = [&](const char* name) {
            // The library appends the minimum time and the real-time mark to a name, as in
            // "PngOurs/1920x1080/min_time:1.000/real_time". Changing MinTime or UseRealTime above
            // without this text makes each lookup miss and return zeros.
            const auto found = reporter.figures.find(std::string(name) + "/" + size.name + "/min_time:1.000/real_time");
            return found == reporter.figures.end() ? SummaryReporter::Figure{} : found->second;
        };
        const auto qt = figure("PngQtStock");
        const auto one = figure("PngOneCore");
        const auto mine = figure("PngOurs");
        // These three are the divisors below. A benchmark that failed or was filtered out leaves
        // zeros, and its size gets no row.
        if (mine.ms <= 0 || one.bytes <= 0 || qt.bytes <= 0)
            continue;
        // Speed is the other writer's time over ours, so 100 ms against 20 ms prints 5.0x. Size is
        // the relative difference: 1020 bytes against 1000 prints +2.00%, and a negative figure
        // means our file is smaller.
        std::printf("%-18s bands %6.1f ms %9.0f B | one core %6.1f ms %9.0f B | Qt %6.1f ms %9.0f B | "
                    "%.1fx one core, %.1fx Qt; size %+.2f%% of one core, %+.1f%% of Qt\n",
                    size.name.c_str(), mine.ms, mine.bytes, one.ms, one.bytes, qt.ms, qt.bytes, one.ms / mine.ms, qt.ms / mine.ms,
                    100.0 * (mine.bytes - one.bytes) / one.bytes, 100.0 * (mine.bytes - qt.bytes) / qt.bytes);
    }
    return 0;
}
