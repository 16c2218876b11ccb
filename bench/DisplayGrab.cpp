// Grabbing one whole display: our X11 back end against Qt's own QScreen::grabWindow.
// Needs an X server on DISPLAY (1920 × 1080 for the figures that matter):
//   xvfb-run -s "-screen 0 1920x1080x24" scripts/bench DisplayGrab

#include "Platform/X11/X11WindowServer.h"
#include "Platform/FreedHeap.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<Platform::X11::X11WindowServer> g_server;
Platform::DisplayId g_primary = 0;

void ours(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image = g_server->displayImage(g_primary);
        if (image.isNull()) {
            state.SkipWithError("the grab failed");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void qtGrabWindow(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap pixmap = screen->grabWindow(0);
        if (pixmap.isNull()) {
            state.SkipWithError("the grab failed");
            return;
        }
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}

BENCHMARK(ours)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(qtGrabWindow)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    Platform::configureHeap(); // as the program does
    g_server = std::make_unique<Platform::X11::X11WindowServer>();
    if (!g_server->isConnected()) {
        std::fputs("DisplayGrab: no X server on DISPLAY; nothing measured\n", stderr);
        return 0;
    }
    for (const Platform::DisplayInfo& d : g_server->displays()) {
        if (d.primary) {
            g_primary = d.id;
            std::printf("primary display %d x %d\n", d.nativeGeometry.width(), d.nativeGeometry.height());
        }
    }
    // QScreen must be the X server's, not the offscreen stand-in.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server.reset();
    return 0;
}
