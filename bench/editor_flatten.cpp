// Export of a busy edit: a 2560 x 1600 capture at 2 pixels a point with 200 annotations, blur
// and pixelate regions among them and a few reaching past the image, flattened as the editor
// saves or copies it. "warm" reuses the view model's whole-image caches, as every export but
// the first does; "first" makes them too (blur, pixelation and matte colour).

#include "BenchMain.h"
#include "Editor/EditorViewModel.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <memory>

using Platform::Point;

namespace {

const QSize kPixels(2560, 1600);
const Platform::Size kPoints(1280, 800);

CaptureResult busyCapture()
{
    QImage image(kPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(245, 245, 247));
    QPainter p(&image);
    QRandomGenerator random(3);
    for (int i = 0; i < 300; ++i)
        p.fillRect(random.bounded(2400), random.bounded(1500), 40 + random.bounded(200), 10 + random.bounded(60), QColor::fromRgb(random.generate()));
    p.end();
    CaptureResult result;
    result.id = QUuid::createUuid();
    result.image = image;
    result.pixelScale = 2;
    return result;
}

QList<Annotation> edit(int count)
{
    using Kind = Annotation::Kind;
    // Redaction regions are common in shared screenshots: a fifth of the mix.
    static const Kind kinds[] = {Kind::arrow, Kind::blur, Kind::rectangle, Kind::text, Kind::pixelate,
                                 Kind::pen,   Kind::step, Kind::highlighter, Kind::ellipse, Kind::line};
    QRandomGenerator random(11);
    QList<Annotation> list;
    for (int i = 0; i < count; ++i) {
        Annotation a;
        a.kind = kinds[i % std::size(kinds)];
        a.colorHex = i % 2 ? QStringLiteral("#FF3B30") : QStringLiteral("#2F6BFF");
        a.lineWidth = 3;
        a.fontSize = 16;
        a.stepNumber = i + 1;
        a.text = QStringLiteral("Step %1 goes here").arg(i);
        // Every twentieth reaches past the left or top edge, so the export gets bands.
        const bool outside = i % 20 == 0;
        const Point start = outside ? Point{-30.0 + random.bounded(20.0), 700.0 + random.bounded(120.0)}
                                    : Point{40 + random.bounded(1150.0), 40 + random.bounded(700.0)};
        const Point end{start.x + 30 + random.bounded(120.0), start.y - 20 - random.bounded(80.0)};
        a.points = {start, end};
        if (a.kind == Kind::pen || a.kind == Kind::highlighter) {
            a.points.clear();
            for (int k = 0; k < 30; ++k)
                a.points.append({start.x + k * 4, start.y + 10 * std::sin(k / 3.0)});
        }
        if (a.kind == Kind::text)
            a.points = {start};
        list.append(a);
    }
    return list;
}

void BM_Flatten(benchmark::State& state)
{
    const CaptureResult capture = busyCapture();
    const QList<Annotation> annotations = edit(int(state.range(0)));
    const bool warm = state.range(1) != 0;
    auto model = std::make_unique<EditorViewModel>(capture, kPoints, annotations);
    if (warm)
        benchmark::DoNotOptimize(model->flattened());
    QSize size;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            model = std::make_unique<EditorViewModel>(capture, kPoints, annotations);
            state.ResumeTiming();
        }
        const auto image = model->flattened();
        size = image ? image->size() : QSize();
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel(QStringLiteral("%1 %2 x %3").arg(warm ? "warm" : "first").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(BM_Flatten)->Args({200, 1})->Args({200, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return BenchMain::run(argc, argv); }
