#include "Platform/DefaultsStore.h"

#include "Platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace Platform {

namespace {

// Data has no JSON type of its own; it is kept as {"$data": "<base64>"}. A dictionary that
// would read back as one of these tagged forms is wrapped as {"$dict": {...}}.
const QString kDataTag = QStringLiteral("$data");
const QString kDictTag = QStringLiteral("$dict");

bool looksTagged(const QJsonObject& object)
{
    return object.size() == 1 && (object.contains(kDataTag) || object.contains(kDictTag));
}

std::optional<QJsonValue> toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QJsonValue(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return QJsonValue(d);
    }
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QByteArray:
        return QJsonObject{{kDataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value.toList()) {
            const auto json = toJson(item);
            if (!json)
                return std::nullopt;
            array.append(*json);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto json = toJson(it.value());
            if (!json)
                return std::nullopt;
            object.insert(it.key(), *json);
        }
        if (looksTagged(object))
            return QJsonObject{{kDictTag, object}};
        return object;
    }
    default:
        return std::nullopt;
    }
}

QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // Integers are read back exactly, not through a double.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : value.toArray())
            list.append(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        if (object.size() == 1 && object.contains(kDataTag) && object.value(kDataTag).isString())
            return QByteArray::fromBase64(object.value(kDataTag).toString().toLatin1());
        if (object.size() == 1 && object.value(kDictTag).isObject())
            object = object.value(kDictTag).toObject();
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

DefaultsStore::DefaultsStore(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath))
{
    if (!m_path.isEmpty())
        load();
}

QString DefaultsStore::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/morvex/defaults.json");
}

void DefaultsStore::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    QJsonParseError error{};
    QJsonDocument document;
    if (file.open(QIODevice::ReadOnly))
        document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (document.isObject() && error.error == QJsonParseError::NoError) {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            m_stored.insert(it.key(), fromJson(it.value()));
        return;
    }
    const QString aside = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(m_path, aside))
        logFailure(QStringLiteral("Morvex: settings file was unreadable and was moved to ") + aside);
    else
        logFailure(QStringLiteral("Morvex: settings file was unreadable and could not be moved: ") + m_path);
}

bool DefaultsStore::writeLocked() const
{
    if (m_path.isEmpty())
        return true;
    const QFileInfo info(m_path);
    QDir dir = info.dir();
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            return false;
        QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner);
    }
    QJsonObject object;
    for (auto it = m_stored.begin(); it != m_stored.end(); ++it) {
        if (const auto json = toJson(it.value()))
            object.insert(it.key(), *json);
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}

void DefaultsStore::registerDefaults(const QVariantMap& values)
{
    std::lock_guard lock(m_mutex);
    for (auto it = values.begin(); it != values.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant DefaultsStore::object(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.constEnd())
        return *stored;
    return m_registered.value(key);
}

std::optional<QVariant> DefaultsStore::storedObject(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto stored = m_stored.constFind(key);
    if (stored == m_stored.constEnd())
        return std::nullopt;
    return *stored;
}

bool DefaultsStore::isStored(const QString& key) const { return storedObject(key).has_value(); }

bool DefaultsStore::boolValue(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Bool || isNumber(v))
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return false;
}

qint64 DefaultsStore::integer(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isNumber(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
            return 0;
        return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ? qint64(d) : v.toLongLong();
    }
    if (v.typeId() == QMetaType::QString) {
        // Out of range (or not a number at all) reads as 0, never an undefined cast.
        const double d = v.toString().trimmed().toDouble();
        return std::isfinite(d) && std::abs(d) < 9.2e18 ? qint64(d) : 0;
    }
    return 0;
}

double DefaultsStore::doubleValue(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return 0.0;
}

std::optional<QString> DefaultsStore::string(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (isNumber(v))
        return v.toString();
    return std::nullopt;
}

std::optional<QByteArray> DefaultsStore::data(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}

std::optional<QVariantList> DefaultsStore::list(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        return v.toList();
    return std::nullopt;
}

std::optional<QVariantMap> DefaultsStore::dictionary(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    return std::nullopt;
}

bool DefaultsStore::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    if (!toJson(value)) {
        logFailure(QStringLiteral("Morvex: refused to store a value that cannot be kept for ") + key);
        return false;
    }
    bool written = false;
    {
        std::lock_guard lock(m_mutex);
        m_stored.insert(key, value.typeId() == QMetaType::QStringList ? QVariant(value.toList()) : value);
        written = writeLocked();
        if (!written)
            logFailure(QStringLiteral("Morvex: could not write settings file ") + m_path);
    }
    emit changed(key);
    return written;
}

void DefaultsStore::remove(const QString& key)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stored.remove(key))
            return;
        if (!writeLocked())
            logFailure(QStringLiteral("Morvex: could not write settings file ") + m_path);
    }
    emit changed(key);
}

} // namespace Platform
