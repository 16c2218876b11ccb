// Full redraw of a busy capture: 500 mixed annotations over a 2560 x 1600 image, as the canvas
// repaints it; plus the whole-image effects that feed the blur and pixelate regions.

#include "BenchScene.h"
#include "Editor/AnnotationDrawing.h"
#include "Editor/ImageProcessor.h"
#include "Platform/FreedHeap.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <functional>

using Platform::Point;

namespace {

using BenchScene::baseImage;
using BenchScene::kImageSize;
using BenchScene::mixedAnnotations;

// Qt's raster engine hands the blending of large fills to the global thread pool unless it
// already runs in one of its threads, so painting from a pool thread shows the bare cost.
void runFromPool(const std::function<void()>& work)
{
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

void BM_FullRedraw(benchmark::State& state)
{
    const QImage base = baseImage();
    const QImage blurred = ImageProcessor::gaussianBlur(base, 10);
    const QImage pixelated = ImageProcessor::pixelate(base, 12);
    const QList<Annotation> annotations = mixedAnnotations(int(state.range(0)));
    QImage target(kImageSize, QImage::Format_ARGB32_Premultiplied);
    const Platform::Rect full(0, 0, kImageSize.width(), kImageSize.height());
    const auto redraw = [&] {
        QPainter painter(&target);
        painter.drawImage(0, 0, base);
        AnnotationDrawing::flipToDrawingSpace(painter, kImageSize.height());
        AnnotationDrawing::drawAll(painter, annotations, 1, blurred, pixelated, full);
    };
    const bool fromPool = state.range(1) != 0;
    for (auto _ : state) {
        if (fromPool)
            runFromPool(redraw);
        else
            redraw();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(fromPool ? "from a pool thread" : "from the main thread");
}
BENCHMARK(BM_FullRedraw)->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same redraw split into bands drawn side by side on the pool.
void BM_FullRedrawInBands(benchmark::State& state)
{
    const QImage base = baseImage();
    const QImage blurred = ImageProcessor::gaussianBlur(base, 10);
    const QImage pixelated = ImageProcessor::pixelate(base, 12);
    const QList<Annotation> annotations = mixedAnnotations(500);
    QImage target(kImageSize, QImage::Format_ARGB32_Premultiplied);
    const Platform::Rect full(0, 0, kImageSize.width(), kImageSize.height());
    const QTransform toTarget(1, 0, 0, -1, 0, kImageSize.height());
    for (auto _ : state) {
        {
            QPainter painter(&target);
            painter.drawImage(0, 0, base);
        }
        AnnotationDrawing::drawAllInBands(target, toTarget, annotations, 1, blurred, pixelated, full);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FullRedrawInBands)->Unit(benchmark::kMillisecond)->UseRealTime();

// The canvas keeps the drawn layer and, for an edit, repaints only the old and new bounds of
// the edited annotation: base image there, then whatever reaches that area. The argument picks
// the annotation of the mix that moves back and forth.
void BM_EditRedraw(benchmark::State& state)
{
    const QImage base = baseImage();
    const QImage blurred = ImageProcessor::gaussianBlur(base, 10);
    const QImage pixelated = ImageProcessor::pixelate(base, 12);
    QList<Annotation> annotations = mixedAnnotations(500);
    const qsizetype edited = qsizetype(state.range(0));
    const Platform::Rect full(0, 0, kImageSize.width(), kImageSize.height());
    QImage layer = base;
    {
        QPainter painter(&layer);
        AnnotationDrawing::flipToDrawingSpace(painter, kImageSize.height());
        AnnotationDrawing::drawAll(painter, annotations, 1, blurred, pixelated, full);
    }
    double step = 12;
    for (auto _ : state) {
        Platform::Rect dirty = AnnotationDrawing::inkBounds(annotations[edited], 1, full);
        for (Point& p : annotations[edited].points)
            p = {p.x + step, p.y + step};
        step = -step;
        dirty = dirty.united(AnnotationDrawing::inkBounds(annotations[edited], 1, full));
        QPainter painter(&layer);
        const QRect pixels = QRectF(dirty.minX(), kImageSize.height() - dirty.maxY(), dirty.width(), dirty.height()).toAlignedRect();
        painter.setClipRect(pixels);
        painter.drawImage(pixels.topLeft(), base, pixels);
        AnnotationDrawing::flipToDrawingSpace(painter, kImageSize.height());
        AnnotationDrawing::drawAll(painter, annotations, 1, blurred, pixelated, full);
        benchmark::DoNotOptimize(layer.constBits());
    }
    state.SetLabel(rawValue(annotations[edited].kind).toStdString());
}
BENCHMARK(BM_EditRedraw)->Arg(4)->Arg(6)->Arg(1)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GaussianBlur(benchmark::State& state)
{
    const QImage base = baseImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageProcessor::gaussianBlur(base, double(state.range(0))).constBits());
}
BENCHMARK(BM_GaussianBlur)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pixelate(benchmark::State& state)
{
    const QImage base = baseImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageProcessor::pixelate(base, double(state.range(0))).constBits());
}
BENCHMARK(BM_Pixelate)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each kind of the same mix on its own, with unfiltered caches, from a pool thread.
void BM_ByKind(benchmark::State& state)
{
    const QImage base = baseImage();
    const QImage blurred = base;
    const QImage pixelated = base;
    QList<Annotation> annotations;
    for (const Annotation& a : mixedAnnotations(500)) {
        if (int(a.kind) == state.range(0))
            annotations.append(a);
    }
    QImage target(kImageSize, QImage::Format_ARGB32_Premultiplied);
    const Platform::Rect full(0, 0, kImageSize.width(), kImageSize.height());
    for (auto _ : state) {
        runFromPool([&] {
            QPainter painter(&target);
            AnnotationDrawing::flipToDrawingSpace(painter, kImageSize.height());
            AnnotationDrawing::drawAll(painter, annotations, 1, blurred, pixelated, full);
        });
    }
    state.SetLabel(rawValue(Annotation::Kind(state.range(0))).toStdString());
}
BENCHMARK(BM_ByKind)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    Platform::configureHeap(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
