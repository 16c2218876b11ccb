// A drag on the editor's canvas over a 2560 x 1600 capture with 500 annotations: each iteration
// is one pointer move, from the event to the repainted window, as the event loop runs it. The
// median and the 90th percentile of those moves are reported (event_ms: the mean share spent
// handling the event, before the paint); one 60 Hz frame is 16.7 ms.
// Arguments: the gesture (0 moves a shape, 1 draws an arrow) and the canvas width (the image
// fitted at about half size, or shown at full size).

#include "BenchMain.h"
#include "BenchScene.h"
#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using Platform::Point;

namespace {

// Counts the paints, so every measured move is known to have reached the screen.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(target, &event);
}

void BM_CanvasDrag(benchmark::State& state)
{
    const bool drawing = state.range(0) != 0;
    const QSize canvasSize = state.range(1) > 2000 ? QSize(2608, 1708) : QSize(1440, 900);

    QList<Annotation> annotations = BenchScene::mixedAnnotations(500);
    Annotation moved;
    moved.kind = Annotation::Kind::rectangle;
    moved.points = {{1150, 650}, {1400, 850}};
    moved.colorHex = QStringLiteral("#FF3B30");
    moved.lineWidth = 6;
    moved.fillStyle = Annotation::FillStyle::translucent;
    annotations.removeFirst();
    annotations.append(moved);

    CaptureResult capture;
    capture.id = QUuid::createUuid();
    capture.image = BenchScene::baseImage();
    capture.pixelScale = 1;
    EditorViewModel model(capture, Platform::Size(BenchScene::kImageSize.width(), BenchScene::kImageSize.height()), annotations);
    AnnotationCanvasView canvas(model);
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    canvas.resize(canvasSize);
    canvas.show();
    for (int i = 0; i < 200 && !(canvas.windowHandle() && canvas.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    model.chooseTool(drawing ? EditorTool::arrow : EditorTool::select);
    QApplication::processEvents();

    const Point start = drawing ? Point{300, 300} : Point{1160, 660};
    send(&canvas, QEvent::MouseButtonPress, canvas.widgetPoint(start), Qt::LeftButton);
    QApplication::processEvents();

    std::vector<double> moves;
    double handling = 0;
    int step = 1;
    for (auto _ : state) {
        // Back and forth across the image, a few points a move, as a hand drags.
        const double t = (step++ % 400) / 400.0;
        const double phase = std::sin(t * 2 * 3.14159265358979);
        const Point to{start.x + 900 * t + 40 * phase, start.y + 500 * t - 30 * phase};
        const int paintsBefore = counter.paints;
        const auto began = std::chrono::steady_clock::now();
        send(&canvas, QEvent::MouseMove, canvas.widgetPoint(to), Qt::LeftButton);
        const auto sent = std::chrono::steady_clock::now();
        QApplication::processEvents();
        handling += std::chrono::duration<double>(sent - began).count();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        state.SetIterationTime(seconds);
        moves.push_back(seconds * 1000);
        if (counter.paints == paintsBefore) {
            state.SkipWithError("a move did not repaint");
            break;
        }
    }
    send(&canvas, QEvent::MouseButtonRelease, canvas.widgetPoint(start), Qt::NoButton);

    state.counters["event_ms"] = handling * 1000 / std::max<size_t>(1, moves.size());
    std::sort(moves.begin(), moves.end());
    if (!moves.empty()) {
        state.counters["median_ms"] = moves[moves.size() / 2];
        state.counters["p90_ms"] = moves[moves.size() * 9 / 10];
    }
    state.SetLabel(QStringLiteral("%1, canvas %2 x %3, scale %4")
                       .arg(drawing ? QStringLiteral("drawing an arrow") : QStringLiteral("moving a shape"))
                       .arg(canvasSize.width())
                       .arg(canvasSize.height())
                       .arg(canvas.viewScale(), 0, 'f', 2)
                       .toStdString());
}
BENCHMARK(BM_CanvasDrag)
    ->Args({0, 1440})
    ->Args({1, 1440})
    ->Args({0, 2608})
    ->Args({1, 2608})
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchMain::run(argc, argv); }
