#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <mutex>
#include <optional>

namespace Platform {

// The user-defaults database: typed values (Bool, Int, Double, String, Data, list, dictionary)
// under string keys, a registration domain that is never written, and a change signal.
// Safe to call from any thread; `changed` is emitted on the calling thread.
//
// With a file path the stored values are kept as JSON and rewritten atomically on every
// change; an unreadable file is moved aside and the store starts empty. Without a path the
// store lives in memory only (tests).
class DefaultsStore : public QObject {
    Q_OBJECT
public:
    explicit DefaultsStore(QString filePath = {}, QObject* parent = nullptr);

    // "$XDG_CONFIG_HOME/morvex/defaults.json".
    static QString standardFilePath();

    // Adds values that apply to every key without a stored value. Never persisted.
    void registerDefaults(const QVariantMap& values);

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant object(const QString& key) const;
    // Only what is stored: tells "absent" from "stored".
    std::optional<QVariant> storedObject(const QString& key) const;
    bool isStored(const QString& key) const;

    // Typed reads over `object`: absent or unconvertible values read as false, 0 or 0.0.
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    // A string (numbers are written out); nothing for absent or other types.
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // Stores a value; an invalid QVariant removes the key. Values JSON cannot hold exactly
    // (non-finite numbers, unknown types) are refused and logged. False when the value was
    // refused or the file could not be written (the value then holds for this run only).
    bool set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    QString filePath() const { return m_path; }

signals:
    void changed(const QString& key);

private:
    void load();
    bool writeLocked() const;

    const QString m_path;
    mutable std::mutex m_mutex;
    QVariantMap m_stored;
    QVariantMap m_registered;
};

} // namespace Platform
