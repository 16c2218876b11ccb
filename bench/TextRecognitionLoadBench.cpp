// What releasing the idle recogniser costs and gives back: the time to load it (the warm-up a
// text capture starts as it begins, while the user aims), a recognition right after a release
// against one with the recogniser loaded, and the resident memory of the process loaded and
// released (measured on a thread of its own, as the engine's worker runs it).

#include "OCR/TesseractTextRecognizer.h"
#include "OCR/VisionOCREngine.h"
#include "Platform/FreedHeap.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <thread>

namespace {

// A settings panel's worth of UI text in DejaVu Sans at 12 px.
QImage uiText()
{
    const QStringList lines = {QStringLiteral("General   Shortcuts   Capture   History"),
                               QStringLiteral("Save screenshots to: ~/Pictures/Morvex"),
                               QStringLiteral("File name: Screenshot 2026-12-26 at 18.04.11.png"),
                               QStringLiteral("Copy to the clipboard after each capture"),
                               QStringLiteral("Close the preview after 5 seconds"),
                               QStringLiteral("Error 0x80070005: access denied (#10472)")};
    QImage image(460, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(16, 24 + i * 20), lines[i]);
    return image;
}

const QImage& sample()
{
    static const QImage image = uiText();
    return image;
}

OCR::TesseractTextRecognizer& recogniser()
{
    static OCR::TesseractTextRecognizer shared;
    return shared;
}

void loadAlone(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        recogniser().release();
        state.ResumeTiming();
        benchmark::DoNotOptimize(recogniser().recognize(OCR::VisionOCREngine::warmupImage(), {}));
    }
}

void readLoaded(benchmark::State& state)
{
    recogniser().recognize(sample(), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(recogniser().recognize(sample(), {}));
}

void readAfterRelease(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        recogniser().release();
        state.ResumeTiming();
        benchmark::DoNotOptimize(recogniser().recognize(sample(), {}));
    }
}

std::optional<double> residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return std::nullopt;
}

void printMemory()
{
    double before = 0, loaded = 0, released = 0;
    std::thread worker([&] {
        OCR::TesseractTextRecognizer own;
        before = residentMB().value_or(0);
        own.recognize(sample(), {});
        loaded = residentMB().value_or(0);
        own.release();
        released = residentMB().value_or(0);
    });
    worker.join();
    std::printf("resident memory: %.1f MB before loading, %.1f MB loaded (+%.1f), %.1f MB released (+%.1f)\n", before,
                loaded, loaded - before, released, released - before);
}

} // namespace

int main(int argc, char** argv)
{
    Platform::configureHeap(); // as the program does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    sample();
    printMemory();
    benchmark::RegisterBenchmark("load", loadAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("read/loaded", readLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("read/after-release", readAfterRelease)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
