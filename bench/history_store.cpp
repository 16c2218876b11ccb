// The history store: loading its index at launch, and recording one capture from the call
// to the inserted entry (PNG, thumbnail, index).

#include "BenchMain.h"
#include "History/CaptureHistoryStore.h"
#include "History/HistoryEntry.h"
#include "History/HistoryFiles.h"
#include "History/HistoryIndex.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPromise>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Something like a screen: flat panels, lines of "text" and a photo-like corner.
QImage screenLikeImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF7, 0xF7, 0xF8));
    QPainter painter(&image);
    // The fixed seed gives the same picture on every run, so PNG sizes and timings stay
    // comparable.
    QRandomGenerator random(42);
    // Words are 20 to 79 pixels wide with gaps of 8. A word only has to start left of the middle,
    // so the last one in a row may run past it.
    for (int y = 40; y < size.height() - 20; y += 22) {
        for (int x = 30; x < size.width() / 2;) {
            const int word = 20 + int(random.bounded(60));
            painter.fillRect(x, y, word, 10, QColor(0x15, 0x15, 0x1A));
            x += word + 8;
        }
    }
    painter.fillRect(size.width() / 2, 0, 4, size.height(), QColor(0xE4, 0xE4, 0xEA));
    // Random red over a green gradient resists PNG compression, unlike the flat panels. At 2880 x
    // 1800 this covers x from 1920 and y below 600.
    for (int y = 0; y < size.height() / 3; ++y) {
        for (int x = size.width() * 2 / 3; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(int(random.bounded(256)), (x + y) & 0xFF, 128));
    }
    return image;
}

// Must match where the store looks below its root, or BM_LoadIndex finds no entries.
QString historyDirIn(const QTemporaryDir& root) { return root.path() + QStringLiteral("/Morvex/History"); }

void writeFolder(const QTemporaryDir& root, int count)
{
    const QString dir = historyDirIn(root);
    QDir().mkpath(dir);
    QImage base(8, 8, QImage::Format_RGB32);
    base.fill(Qt::red);
    QList<HistoryEntry> entries;
    for (int i = 0; i < count; ++i) {
        HistoryEntry entry{QUuid::createUuid(), QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC),
                           QStringLiteral("area"), 2, {}, {}};
        // Mixes entries with and without a saved path: for a count of 25, indices 0, 3 up to 24
        // get one, nine in all.
        if (i % 3 == 0)
            entry.savedPath = QStringLiteral("/home/user/Pictures/Screenshot 2024-05-06 at 07.08.%1.png").arg(i);
        base.save(dir + QLatin1Char('/') + HistoryFiles::baseImageName(entry.id), "png");
        entries.append(entry);
    }
    HistoryFiles::writeAtomically(dir + QLatin1Char('/') + HistoryFiles::indexName, HistoryIndex::encode(entries));
}

void BM_LoadIndex(benchmark::State& state)
{
    QTemporaryDir root;
    writeFolder(root, int(state.range(0)));
    for (auto _ : state) {
        CaptureHistoryStore store({root.path(), nullptr});
        benchmark::DoNotOptimize(store.entries().size());
        // Catches a load that came out fast because it read too little.
        if (qint64(store.entries().size()) != state.range(0))
            state.SkipWithError("entries lost");
    }
    state.SetLabel(std::to_string(state.range(0)) + " entries");
}
BENCHMARK(BM_LoadIndex)->Arg(25)->Arg(1000)->Unit(benchmark::kMillisecond);

// Steady state: a full history of 25, so every recording also prunes one capture.
void BM_RecordCapture(benchmark::State& state)
{
    const bool pngGiven = state.range(0) != 0;
    QTemporaryDir root;
    CaptureHistoryStore store({root.path(), nullptr});
    CaptureResult result;
    result.image = screenLikeImage({2880, 1800});
    result.pixelScale = 2;
    QByteArray png;
    // Encoded once, ahead of the timed loop, so this variant leaves the encoding out of the
    // figure.
    if (pngGiven) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        result.image.save(&buffer, "png");
    }
    QUuid waitingFor;
    QEventLoop loop;
    // The id check keeps a signal about another capture from ending the wait early.
    QObject::connect(&store, &CaptureHistoryStore::writeFinished, &loop, [&](const QUuid& id) {
        if (id == waitingFor)
            loop.quit();
    });
    const auto recordOne = [&] {
        result.id = QUuid::createUuid();
        result.date = QDateTime::currentDateTimeUtc();
        // Set before record(), so the handler already knows the new id when the signal arrives.
        waitingFor = result.id;
        std::optional<QFuture<std::optional<QByteArray>>> task;
        if (pngGiven) {
            QPromise<std::optional<QByteArray>> promise;
            promise.start();
            promise.addResult(std::optional<QByteArray>(png));
            // Finished before the promise goes out of scope, since destroying an unfinished
            // QPromise cancels its future. The store receives a future that is already complete.
            promise.finish();
            task = promise.future();
        }
        store.record(result, {}, task);
        // Blocks until the write is reported. A quit() issued before exec() starts would be lost,
        // so this relies on the signal arriving through the running loop.
        loop.exec();
    };
    // Untimed, and repeated whenever the library calls the function again, because each call has a
    // new folder.
    for (int i = 0; i < 25; ++i)
        recordOne();
    for (auto _ : state)
        recordOne();
    state.SetLabel(pngGiven ? "2880x1800, PNG given" : "2880x1800, PNG encoded by the store");
}
// Real time, because the CPU time of a thread waiting in its event loop would miss work done on
// other threads.
BENCHMARK(BM_RecordCapture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return BenchMain::run(argc, argv); }
