/*
 * Gives history tests a temporary data folder and turns the store's background work into calls
 * that wait. Helpers that wait connect to a store signal and run until it comes or time is up;
 * helpers that read files first flush the stores still alive. Index and image files can also be
 * written directly, to prepare a folder before a store opens it.
 */
#include "HistoryFixture.h"

#include "History/HistoryFiles.h"
#include "Platform/DefaultsStore.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

void HistoryFixture::SetUp()
{
    ASSERT_TRUE(root.isValid());
    Preferences::registerDefaults(Preferences::shared().defaults());
}

std::unique_ptr<CaptureHistoryStore> HistoryFixture::makeStore(std::optional<std::chrono::milliseconds> indexRetryDelay)
{
    auto store = std::make_unique<CaptureHistoryStore>(CaptureHistoryStore::Options{root.path(), activity});
    if (indexRetryDelay)
        store->setIndexRetryDelay(*indexRetryDelay);
    // The caller owns the store. The list holds a QPointer, which turns null when the store is
    // destroyed, so flushStores skips it.
    stores.append(store.get());
    return store;
}

void HistoryFixture::flushStores() const
{
    for (const QPointer<CaptureHistoryStore>& store : stores) {
        if (store)
            store->flush();
    }
}

bool HistoryFixture::exists(const QString& name) const
{
    // Without the flush, a file whose write or removal is still pending would give the wrong
    // answer.
    flushStores();
    return QFile::exists(path(name));
}

void HistoryFixture::setDefault(const QString& key, const QVariant& value)
{
    // Changes the shared preferences, not something the fixture owns, so a test looping over cases
    // must set the value back itself.
    Preferences::shared().defaults().set(key, value);
}

CaptureResult HistoryFixture::capture(QSize size, QColor color, QDateTime date)
{
    CaptureResult result;
    result.id = QUuid::createUuid();
    result.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    result.image.fill(color);
    result.mode = CaptureMode::window;
    result.date = date;
    result.pixelScale = 2;
    return result;
}

bool HistoryFixture::recordNow(CaptureHistoryStore& store, const CaptureResult& result,
                               const std::optional<QString>& savedFile,
                               std::optional<QFuture<std::optional<QByteArray>>> png)
{
    store.record(result, savedFile, png);
    return waitForWrites(store, result.id);
}

// Counts only ends signalled after the connection is made, so call it right after starting the
// write, before anything else runs the event loop. For several writes pass `count` rather than
// waiting repeatedly.
bool HistoryFixture::waitForWrites(CaptureHistoryStore& store, const QUuid& id, int count, int timeoutMs)
{
    int seen = 0;
    const auto connection = QObject::connect(&store, &CaptureHistoryStore::writeFinished, [&](const QUuid& done) {
        if (done == id)
            ++seen;
    });
    const bool ok = TestSupport::waitUntil([&] { return seen >= count; }, timeoutMs);
    // The slot refers to local variables, so it must be gone before they are.
    QObject::disconnect(connection);
    return ok;
}

QImage HistoryFixture::thumbnailNow(CaptureHistoryStore& store, const HistoryEntry& entry)
{
    bool read = false;
    // Connected before the first request, so the end of the read it may start can't be missed. The
    // second request then fetches the result.
    const auto connection = QObject::connect(&store, &CaptureHistoryStore::thumbnailRead, [&](const QUuid& id) {
        read = read || id == entry.id;
    });
    QImage thumbnail = store.thumbnail(entry);
    if (thumbnail.isNull() && TestSupport::waitUntil([&] { return read; }, 15000))
        thumbnail = store.thumbnail(entry);
    QObject::disconnect(connection);
    return thumbnail;
}

QImage HistoryFixture::imageNow(const QFuture<QImage>& image)
{
    EXPECT_TRUE(TestSupport::waitUntil([&] { return image.isFinished(); }, 15000));
    // A future can finish without a result, and result() must not be called then; a null image
    // stands for that and for a time-out.
    return image.isFinished() && image.resultCount() > 0 ? image.result() : QImage();
}

void HistoryFixture::writeIndex(const QJsonArray& records)
{
    QDir().mkpath(historyDir());
    QFile file(path(HistoryFiles::indexName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bypasses the store, so write the index before making the store that is to read it.
    file.write(QJsonDocument(records).toJson());
}

void HistoryFixture::writeBase(const QUuid& id, QColor color)
{
    QDir().mkpath(historyDir());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path(HistoryFiles::baseImageName(id)), "png"));
}

// An empty `savedPath` or a zero `lastUsedAt` leaves its key out.
QJsonObject HistoryFixture::record(const QUuid& id, double date, const QString& savedPath, double lastUsedAt)
{
    QJsonObject object{{"id", idText(id)}, {"date", date}, {"mode", "area"}, {"pixelScale", 1}};
    if (!savedPath.isEmpty())
        object.insert("savedPath", savedPath);
    if (lastUsedAt != 0)
        object.insert("lastUsedAt", lastUsedAt);
    return object;
}

QByteArray HistoryFixture::readFile(const QString& name) const
{
    flushStores();
    QFile file(path(name));
    // A missing or unreadable file gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonArray HistoryFixture::readIndex() const { return QJsonDocument::fromJson(readFile(HistoryFiles::indexName)).array(); }

QStringList HistoryFixture::indexIDs() const
{
    QStringList ids;
    for (const QJsonValue& value : readIndex())
        ids.append(value.toObject().value("id").toString());
    return ids;
}

QString HistoryFixture::idText(const QUuid& id) { return HistoryFiles::stem(id); }
