#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class CoalescingFileWriter;

namespace Platform {

// The user-defaults database: typed values (Bool, Int, Double, String, Data, list, dictionary)
// under string keys, a registration domain that is never written, and a change signal.
// Safe to call from any thread; `changed` is emitted on the calling thread.
//
// With a file path the stored values are kept as JSON, rewritten atomically in the
// background after changes (a burst of changes is one write), compact and never larger than
// what is read back (such a write fails and is said); an unreadable or oversized file is moved
// aside and the store starts empty. A write that failed (a full disk) is tried
// again with the next change, after a while and at flush(), so what changed meanwhile still
// reaches the disk once it can. Without a path the store lives in memory only (tests).
class DefaultsStore : public QObject {
    Q_OBJECT
public:
    // Where a stored number must lie for a key; outside it the registered value applies.
    struct NumberRange {
        double minimum;
        double maximum;
    };

    // A settings file larger than this is not read: it is set aside like a damaged one.
    static constexpr qint64 maximumFileBytes = 4 << 20;

    explicit DefaultsStore(QString filePath = {}, QObject* parent = nullptr);
    ~DefaultsStore() override; // finishes the pending write

    // "$XDG_CONFIG_HOME/morvex/defaults.json".
    static QString standardFilePath();

    // Adds values that apply to every key without a stored value. Never persisted.
    void registerDefaults(const QVariantMap& values);
    // Adds the ranges the stored numbers of these keys must lie in.
    void registerRanges(const QHash<QString, NumberRange>& ranges);

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant object(const QString& key) const;
    // Whether a value reads as a number: a number, a Bool or a number written out.
    static bool readsAsNumber(const QVariant& value);
    // Only what is stored: tells "absent" from "stored".
    std::optional<QVariant> storedObject(const QString& key) const;
    bool isStored(const QString& key) const;

    // Typed reads over `object`: absent or unconvertible values read as false, 0 or 0.0. A
    // stored number that is not one (or a number written out), not finite, beyond the range
    // of the type or outside the key's registered range reads as the registered value.
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    // A string (numbers are written out); nothing for absent or other types.
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // Stores a value; an invalid QVariant removes the key. Values JSON cannot hold exactly
    // (non-finite numbers, unknown types) are refused and logged: false then.
    bool set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    QString filePath() const { return m_path; }
    // Where the file found at start was moved because it could not be used; empty when it
    // was read (or there was none).
    QString setAsideFile() const { return m_setAside; }
    // Waits until every change so far is on disk, or its write has failed (once more when the
    // last write had failed).
    void flush();
    // Whether the last write of the file failed (after flush(): the write of every change so
    // far); the values then hold for this run only.
    bool isWriteFailing() const;

    // How long after a failed write it is tried again (CoalescingFileWriter::standardRetryDelay).
    void setRetryDelay(std::chrono::milliseconds delay);

signals:
    void changed(const QString& key);
    // Writing the file failed after it last succeeded (said once until a write works again);
    // emitted on the writer's thread.
    void writeFailed(const QString& error);

private:
    void load();
    void setAside(const QString& reason);
    void scheduleWriteLocked();
    std::optional<QByteArray> contents();
    void reportWrite(const QString& error);
    std::optional<NumberRange> rangeLocked(const QString& key) const;

    const QString m_path;
    mutable std::mutex m_mutex;
    QVariantMap m_stored;
    QVariantMap m_registered;
    QHash<QString, NumberRange> m_ranges;
    QString m_setAside;
    bool m_writeFailing = false; // guarded by m_mutex
    std::unique_ptr<CoalescingFileWriter> m_writer; // last: finishes before the rest goes
};

} // namespace Platform
