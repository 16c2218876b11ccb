// Encoding a screenshot in every save format, and our PNG writer against Qt's stock one.
// Prints the PNG speed-up and size ratio after the table.

#include "Capture/Imaging/ImageExtensions.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// A desktop: title bar, sidebar, lines of text, a button and a photo with grain.
QImage screenshotLike(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QRandomGenerator rng(7);
    {
        QPainter painter(&image);
        painter.fillRect(0, 0, w, 28, QColor(50, 50, 55));
        painter.fillRect(0, 28, 260, h - 28, QColor(246, 246, 248));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        for (int y = 44; y < h * 0.55; y += 18) {
            QString line;
            const int length = rng.bounded(20, 110);
            for (int i = 0; i < length; ++i)
                line += rng.bounded(6) ? QChar(u'a' + rng.bounded(26)) : QChar(u' ');
            painter.setPen(QColor(20, 20, 20));
            painter.drawText(280, y, line);
            painter.setPen(QColor(80, 80, 90));
            painter.drawText(12, y, QStringLiteral("Item %1").arg(y));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 120, 215));
        painter.drawRoundedRect(300, h - 120, 160, 40, 8, 8);
    }
    const int px = w / 2;
    const int py = h / 2;
    for (int y = 0; y < h / 2 - 40; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py + y));
        for (int x = 0; x < w / 2 - 40; ++x) {
            const double v = 0.5 + 0.25 * std::sin(x * 0.013 + y * 0.007) + 0.25 * std::cos(x * 0.004 - y * 0.011);
            const int grain = rng.bounded(10);
            row[px + x] = qRgb(std::clamp(int(v * 200) + grain, 0, 255), std::clamp(int(v * 150 + y * 0.05) + grain, 0, 255),
                               std::clamp(int(120 - v * 60) + grain, 0, 255));
        }
    }
    return image;
}

const QImage& fixture(int w, int h)
{
    static std::map<std::pair<int, int>, QImage> cache;
    auto& image = cache[{w, h}];
    if (image.isNull())
        image = screenshotLike(w, h);
    return image;
}

QByteArray qtStockPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

void run(benchmark::State& state, int w, int h, const std::function<QByteArray(const QImage&)>& encode)
{
    const QImage& image = fixture(w, h);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = encode(image);
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["bytes"] = double(bytes);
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
    QGuiApplication app(argc, argv);
    const std::pair<int, int> sizes[] = {{2560, 1600}, {3840, 2160}};
    for (const auto& [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        auto add = [&](const std::string& name, std::function<QByteArray(const QImage&)> encode) {
            benchmark::RegisterBenchmark((name + "/" + size).c_str(), [w = w, h = h, encode](benchmark::State& s) { run(s, w, h, encode); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
        };
        add("PngQtStock", qtStockPng);
        add("PngOurs", [](const QImage& i) { return ours(i, ImageFormat::png, 1.0); });
        add("Jpeg90", [](const QImage& i) { return ours(i, ImageFormat::jpeg, 0.9); });
        add("Heic90", [](const QImage& i) { return ours(i, ImageFormat::heic, 0.9); });
        add("Tiff", [](const QImage& i) { return ours(i, ImageFormat::tiff, 1.0); });
    }

    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto& [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const auto qt = reporter.figures.find("PngQtStock/" + size + "/min_time:1.000/real_time");
        const auto mine = reporter.figures.find("PngOurs/" + size + "/min_time:1.000/real_time");
        if (qt == reporter.figures.end() || mine == reporter.figures.end() || mine->second.ms <= 0 || qt->second.bytes <= 0)
            continue;
        std::printf("PNG %s: ours %.1f ms, %.0f bytes; Qt %.1f ms, %.0f bytes; %.2fx faster, size %+.1f%%\n", size.c_str(),
                    mine->second.ms, mine->second.bytes, qt->second.ms, qt->second.bytes, qt->second.ms / mine->second.ms,
                    100.0 * (mine->second.bytes - qt->second.bytes) / qt->second.bytes);
    }
    return 0;
}
