#pragma once

#include "History/CaptureActivity.h"
#include "History/CaptureHistoryStore.h"

#include <QColor>
#include <QPointer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

class FakeCaptureActivity : public CaptureActivity {
public:
    bool capturing = false;
    bool isCapturing() const override { return capturing; }
};

// A history store over a private data folder, with a capture activity the test drives.
class HistoryFixture : public testing::Test {
protected:
    void SetUp() override;

    // A failed index write is tried again after `indexRetryDelay`, else the standard delay.
    std::unique_ptr<CaptureHistoryStore> makeStore(std::optional<std::chrono::milliseconds> indexRetryDelay = std::nullopt);
    QString historyDir() const { return root.path() + QStringLiteral("/Morvex/History"); }
    QString path(const QString& name) const { return historyDir() + QLatin1Char('/') + name; }
    bool exists(const QString& name) const;

    void setDefault(const QString& key, const QVariant& value);

    static CaptureResult capture(QSize size = {40, 30}, QColor color = Qt::red,
                                 QDateTime date = QDateTime::currentDateTimeUtc());
    // Records and waits until the write has ended; false on time-out.
    bool recordNow(CaptureHistoryStore& store, const CaptureResult& result, const std::optional<QString>& savedFile = {},
                   std::optional<QFuture<std::optional<QByteArray>>> png = std::nullopt);
    // Waits for `count` more ends of background writes of `id`.
    bool waitForWrites(CaptureHistoryStore& store, const QUuid& id, int count = 1, int timeoutMs = 15000);

    // The store's thumbnail once it has been read (null when it gives none); an image once read.
    static QImage thumbnailNow(CaptureHistoryStore& store, const HistoryEntry& entry);
    static QImage imageNow(const QFuture<QImage>& image);

    // Fixture files: an index with these records, and a base image for an id.
    void writeIndex(const QJsonArray& records);
    void writeBase(const QUuid& id, QColor color = Qt::blue);
    static QJsonObject record(const QUuid& id, double date, const QString& savedPath = {}, double lastUsedAt = 0);

    QByteArray readFile(const QString& name) const;
    QJsonArray readIndex() const;
    QStringList indexIDs() const;
    static QString idText(const QUuid& id);

    // The files as the stores made so far have written them.
    void flushStores() const;

    QTemporaryDir root;
    QList<QPointer<CaptureHistoryStore>> stores;
    std::shared_ptr<FakeCaptureActivity> activity = std::make_shared<FakeCaptureActivity>();
};
