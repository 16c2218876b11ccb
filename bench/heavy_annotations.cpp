// Annotation files that ask much of the drawing, over a 1920 x 1080 capture, as the editor takes
// them: the file read and checked, the canvas's first full paint (1440 x 900 window), a drag of
// ten pointer moves drawing an arrow across the capture (each move handled and repainted), and
// the flattened export that Done makes. Each figure is the time of the step in ms; a file the
// reader refuses is shown as refused, with the editor opened on what it gave (nothing).
// Files: 0, one stroke of 2000 points zig-zagging across the capture at width 1000; 1, ten
// strokes of 20,000 points each zig-zagging at width 30; 2, one zig-zag stroke of 450 points at
// width 18; 3, nine scribbles of 20,000 short steps at width 18; 4, four scribbles of 9,000
// short steps at width 18 (2 and 4 about the heaviest of their kind a file may be).

#include "BenchMain.h"
#include "Editor/AnnotationFile.h"
#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using Platform::Point;

namespace {

const QSize kPixels(1920, 1080);

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

QJsonObject stroke(const QJsonArray& points, double width)
{
    return QJsonObject{{"kind", "pen"}, {"points", points}, {"colorHex", "#FF3B30"}, {"lineWidth", width}};
}

// Left and right across the picture, a little lower each time.
QJsonArray zigZag(int count, int offset)
{
    QJsonArray points;
    for (int i = 0; i < count; ++i) {
        const double x = i % 2 ? kPixels.width() - 10 : 10;
        const double y = std::fmod(10 + offset * 7 + i * 0.5, kPixels.height() - 20) + 10;
        points.append(QJsonArray{x, y});
    }
    return points;
}

QJsonArray scribble(int count, int seed)
{
    QRandomGenerator random{quint32(seed)};
    QJsonArray points;
    double x = 100 + random.bounded(1700.0);
    double y = 100 + random.bounded(880.0);
    for (int i = 0; i < count; ++i) {
        x = std::clamp(x + random.bounded(14.0) - 7, 10.0, kPixels.width() - 10.0);
        y = std::clamp(y + random.bounded(14.0) - 7, 10.0, kPixels.height() - 10.0);
        points.append(QJsonArray{x, y});
    }
    return points;
}

QByteArray file(int which)
{
    QJsonArray marks;
    switch (which) {
    case 0:
        marks.append(stroke(zigZag(2000, 0), 1000));
        break;
    case 1:
        for (int i = 0; i < 10; ++i)
            marks.append(stroke(zigZag(20000, i), 30));
        break;
    case 2:
        marks.append(stroke(zigZag(450, 0), 18));
        break;
    case 3:
        for (int i = 0; i < 9; ++i)
            marks.append(stroke(scribble(20000, i), 18));
        break;
    default:
        for (int i = 0; i < 4; ++i)
            marks.append(stroke(scribble(9000, i), 18));
        break;
    }
    return QJsonDocument(marks).toJson(QJsonDocument::Compact);
}

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(target, &event);
}

void BM_HeavyAnnotations(benchmark::State& state)
{
    const int which = int(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("marks.json"));
    {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file(which));
    }
    QImage picture(kPixels, QImage::Format_RGB32);
    picture.fill(QColor(235, 238, 242));
    CaptureResult capture;
    capture.id = QUuid::createUuid();
    capture.image = picture;
    capture.pixelScale = 1;

    double load = 0, open = 0, drag = 0, finish = 0;
    bool refused = false;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        const AnnotationFile::Loaded loaded = AnnotationFile::load(path, kPixels);
        load = since(began);
        refused = !loaded.refusal.isEmpty();

        began = std::chrono::steady_clock::now();
        EditorViewModel model(capture, Platform::Size(kPixels.width(), kPixels.height()), loaded.annotations);
        AnnotationCanvasView canvas(model);
        canvas.resize(1440, 900);
        canvas.show();
        for (int i = 0; i < 200 && !(canvas.windowHandle() && canvas.windowHandle()->isExposed()); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        canvas.repaint();
        open = since(began);

        model.chooseTool(EditorTool::arrow);
        QApplication::processEvents();
        began = std::chrono::steady_clock::now();
        const Point from{100, 100};
        send(&canvas, QEvent::MouseButtonPress, canvas.widgetPoint(from), Qt::LeftButton);
        for (int step = 1; step <= 10; ++step) {
            send(&canvas, QEvent::MouseMove, canvas.widgetPoint({100 + step * 170.0, 100 + step * 90.0}), Qt::LeftButton);
            canvas.repaint();
        }
        send(&canvas, QEvent::MouseButtonRelease, canvas.widgetPoint({1800, 1000}), Qt::NoButton);
        canvas.repaint();
        drag = since(began);

        began = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(model.flattened());
        finish = since(began);
        state.SetIterationTime((load + open + drag + finish) / 1000);
    }
    state.counters["load_ms"] = load;
    state.counters["open_ms"] = open;
    state.counters["drag_ms"] = drag;
    state.counters["done_ms"] = finish;
    state.SetLabel(refused ? "refused" : "opened");
}
BENCHMARK(BM_HeavyAnnotations)->DenseRange(0, 4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchMain::run(argc, argv); }
