/*
 * Holds settings as a map of QVariants in memory, read once from a JSON file at construction and
 * written back whole in the background after a change. Reads prefer a stored value and fall back
 * to the registered default, and the typed getters convert on the way out. m_mutex guards the maps
 * and the failure flag, because the writer thread enters through contents() and reportWrite().
 * Signals are emitted after that mutex is released, so a slot may call the getters.
 */
#include "Platform/DefaultsStore.h"

#include "Platform/CoalescingFileWriter.h"
#include "Platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace Platform {

namespace {

// Data has no JSON type of its own; it is kept as {"$data": "<base64>"}. A dictionary that
// would read back as one of these tagged forms is wrapped as {"$dict": {...}}.
const QString kDataTag = QStringLiteral("$data");
const QString kDictTag = QStringLiteral("$dict");

constexpr unsigned kPrivateFile = 0600;
// Doubles at or beyond this do not fit a qint64.
constexpr double kIntegerLimit = 9.2e18;

// Looks at the key alone, whatever the value's type. A caller's map {"$data": "abc"} is therefore
// written as {"$dict": {"$data": "abc"}} and comes back as a map, not as bytes.
bool looksTagged(const QJsonObject& object)
{
    return object.size() == 1 && (object.contains(kDataTag) || object.contains(kDictTag));
}

// Recurses through lists and maps, and one element without a JSON form makes the whole value fail.
// set() relies on that to refuse a value up front instead of losing part of it at the next write.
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
        // Larger values would turn negative in toLongLong(), so they are refused.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QJsonValue(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // JSON has no form for infinity or NaN.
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
        // Through a double, 9007199254740993 would come back as 9007199254740992.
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
        // A "$data" whose value is not a string falls through and is read as an ordinary map.
        if (object.size() == 1 && object.contains(kDataTag) && object.value(kDataTag).isString())
            return QByteArray::fromBase64(object.value(kDataTag).toString().toLatin1());
        // Takes off one wrapper and does not test the inner object for tags again, which is what
        // keeps a wrapped {"$data": "abc"} a map. The values inside still go through fromJson()
        // one by one.
        if (object.size() == 1 && object.value(kDictTag).isObject())
            object = object.value(kDictTag).toObject();
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        // Null becomes an invalid QVariant, for which toJson() has no form.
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

// A number as an integer (doubles truncated, numbers written out parsed), when it is one
// that fits.
std::optional<qint64> integerFrom(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::ULong || v.typeId() == QMetaType::ULongLong) {
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v.toLongLong();
    }
    if (isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
        return v.toLongLong();
    double d = 0;
    if (isNumber(v)) {
        d = v.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        bool ok = false;
        // Tried before the double parse so that long integers keep all their digits. " 12.9 "
        // fails here once trimmed, parses as a double below and ends up as 12; "-12.9" gives -12.
        if (const qint64 exact = text.toLongLong(&ok); ok)
            return exact;
        d = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Must precede the cast: converting a double outside the range of qint64 is undefined. "1e19"
    // therefore reads as no integer, though doubleFrom() accepts it.
    if (!std::isfinite(d) || std::abs(d) >= kIntegerLimit)
        return std::nullopt;
    return qint64(d);
}

std::optional<double> doubleFrom(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    double d = 0;
    if (isNumber(v)) {
        d = v.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

DefaultsStore::DefaultsStore(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath))
{
    // Without a path the store lives in memory only: m_writer stays null, which is why each use of
    // it is guarded.
    if (m_path.isEmpty())
        return;
    // Fills m_stored without locking, which works because the writer thread does not exist yet.
    load();
    m_writer = std::make_unique<CoalescingFileWriter>(
        m_path, [this](const AtomicFileWriter::Result& result) { reportWrite(result.path ? QString() : result.error); },
        kPrivateFile);
}

// The writer goes first and finishes the pending write; what changed since a failed write
// gets its last try.
DefaultsStore::~DefaultsStore() = default;

void DefaultsStore::setRetryDelay(std::chrono::milliseconds delay)
{
    if (m_writer)
        m_writer->setRetryDelay(delay);
}

QString DefaultsStore::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/morvex/defaults.json");
}

void DefaultsStore::load()
{
    const QFileInfo info(m_path);
    // exists() follows links, so a dangling link looks absent; the second test sends it on to be
    // set aside instead of being taken for a first start.
    if (!info.exists() && !info.isSymLink())
        return;
    if (!info.isFile()) {
        setAside(QStringLiteral("is not a file"));
        return;
    }
    if (info.size() > maximumFileBytes) {
        setAside(QStringLiteral("is too large to read (") + QString::number(info.size()) + QStringLiteral(" bytes)"));
        return;
    }
    QFile file(m_path);
    QJsonParseError error{};
    QJsonDocument document;
    // At most one byte more than allowed: a file that grew meanwhile is still refused.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.read(maximumFileBytes + 1);
        if (bytes.size() > maximumFileBytes) {
            setAside(QStringLiteral("is too large to read"));
            return;
        }
        document = QJsonDocument::fromJson(bytes, &error);
    }
    // Closed before setAside() may rename it. A file that could not be opened leaves the document
    // null and so is set aside too, as are an empty file and valid JSON whose top level is an
    // array.
    file.close();
    if (document.isObject() && error.error == QJsonParseError::NoError) {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            m_stored.insert(it.key(), fromJson(it.value()));
        return;
    }
    setAside(QStringLiteral("was unreadable"));
}

// Moves the file out of the way because the next write replaces whatever is at m_path. The store
// then starts with what was read so far, which is nothing. The time in the name goes down to
// milliseconds to keep several such files apart, and QFile::rename() does not overwrite an
// existing one.
void DefaultsStore::setAside(const QString& reason)
{
    const QString aside = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(m_path, aside)) {
        m_setAside = aside;
        logFailure(QStringLiteral("Morvex: settings file ") + reason + QStringLiteral(" and was moved to ") + aside);
    } else {
        logFailure(QStringLiteral("Morvex: settings file ") + reason + QStringLiteral(" and could not be moved: ") + m_path);
    }
}

// Runs on the writer thread, once for each try. It reads m_stored when called, not when scheduled,
// so a retry after a failed write also carries the changes made since.
std::optional<QByteArray> DefaultsStore::contents()
{
    QVariantMap stored;
    {
        std::lock_guard lock(m_mutex);
        // A set() during serialising detaches m_stored and leaves this snapshot as it was.
        stored = m_stored; // shared, not copied: serialising happens outside the lock
    }
    const QFileInfo info(m_path);
    QDir dir = info.dir();
    if (!dir.exists()) {
        // A folder that cannot be made fails the write, which says so.
        if (dir.mkpath(QStringLiteral(".")))
            QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner);
    }
    QJsonObject object;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (const auto json = toJson(it.value()))
            object.insert(it.key(), *json);
    }
    // Compact: indented, the same settings take several times the room, and a file past what
    // load() reads would cost every setting at the next start. One that would be past it even
    // so is not written; the last good file stays, and nothing is tried again before the next
    // change (the writer tries only a write that failed).
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Reported from here because the writer reports nothing when it gets no bytes. The shift turns
    // bytes into whole MB, 1048576 giving 1.
    if (bytes.size() > maximumFileBytes) {
        reportWrite(QStringLiteral("They would take more than the %1 MB Morvex reads at start; the changes hold until it quits.")
                        .arg(maximumFileBytes >> 20));
        return std::nullopt;
    }
    return bytes;
}

// Call with m_mutex held, so that writes are scheduled in the order of the changes. Only
// scheduling is possible here: waiting for the writer would deadlock, since contents() needs the
// same mutex.
void DefaultsStore::scheduleWriteLocked()
{
    if (m_writer)
        m_writer->schedule([this] { return contents(); });
}

// An empty error means success and ends a run of failures. Only the first failure of a run is
// logged and signalled: for fail, fail, success, fail those are the first and the last. Calls come
// from the writer thread, so with Qt's automatic connections a receiver living in another thread
// gets writeFailed queued.
void DefaultsStore::reportWrite(const QString& error)
{
    {
        std::lock_guard lock(m_mutex);
        const bool first = !error.isEmpty() && !m_writeFailing;
        m_writeFailing = !error.isEmpty();
        if (!first)
            return;
    }
    logFailure(QStringLiteral("Morvex: could not write settings file ") + m_path + QStringLiteral(": ") + error);
    emit writeFailed(error);
}

void DefaultsStore::flush()
{
    // m_mutex must not be held here: the write being waited for takes it in contents() and
    // reportWrite().
    if (m_writer)
        m_writer->flush();
}

bool DefaultsStore::isWriteFailing() const
{
    std::lock_guard lock(m_mutex);
    return m_writeFailing;
}

// Defaults stay in memory: registering them neither schedules a write nor emits changed(). A key
// registered again takes the later value.
void DefaultsStore::registerDefaults(const QVariantMap& values)
{
    std::lock_guard lock(m_mutex);
    for (auto it = values.begin(); it != values.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

void DefaultsStore::registerRanges(const QHash<QString, NumberRange>& ranges)
{
    std::lock_guard lock(m_mutex);
    // Merges into the ranges already known; a key given again gets the new range.
    m_ranges.insert(ranges);
}

// A stored value hides the default even when its type is not what the caller expects; the numeric
// getters are stricter. A key found in neither map gives an invalid QVariant.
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
    // Text counts as true for "yes", "true" or a non-zero whole number, ignoring case and outer
    // spaces. "2" is true, while "on" and "0.5" are false because neither parses as an integer.
    if (v.typeId() == QMetaType::Bool || isNumber(v))
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return false;
}

bool DefaultsStore::readsAsNumber(const QVariant& value) { return doubleFrom(value).has_value() || integerFrom(value).has_value(); }

// Takes no lock itself; the caller holds m_mutex.
std::optional<DefaultsStore::NumberRange> DefaultsStore::rangeLocked(const QString& key) const
{
    const auto it = m_ranges.constFind(key);
    return it == m_ranges.constEnd() ? std::nullopt : std::optional<NumberRange>(*it);
}

// A stored value that is no integer or lies outside the range is passed over for the default, not
// clamped: with a range of 1 to 10, a default of 5 and 50 stored, the result is 5. The bounds are
// inclusive, and the default itself is not checked against them. Without a usable default the
// result is 0.
qint64 DefaultsStore::integer(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.constEnd()) {
        const auto value = integerFrom(*stored);
        const auto range = rangeLocked(key);
        if (value && (!range || (double(*value) >= range->minimum && double(*value) <= range->maximum)))
            return *value;
    }
    return integerFrom(m_registered.value(key)).value_or(0);
}

double DefaultsStore::doubleValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.constEnd()) {
        const auto value = doubleFrom(*stored);
        const auto range = rangeLocked(key);
        // Compared untruncated, unlike in integer(): with a maximum of 10, a stored 10.7 is
        // rejected here, while integer() cuts it to 10 first and accepts it.
        if (value && (!range || (*value >= range->minimum && *value <= range->maximum)))
            return *value;
    }
    return doubleFrom(m_registered.value(key)).value_or(0.0);
}

std::optional<QString> DefaultsStore::string(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // Numbers are written out, 42 as "42"; a bool gives nothing.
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
    // Both types occur: set() turns string lists into plain lists, but a registered default keeps
    // the type it was given.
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
    // Storing an invalid QVariant means removal, and it succeeds even when the key was not stored.
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    // Converts only to find out whether the value can be written; the result is dropped and
    // contents() converts again later.
    if (!toJson(value)) {
        logFailure(QStringLiteral("Morvex: refused to store a value that cannot be kept for ") + key);
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        // A string list is kept as a QVariantList, the type fromJson() produces, so the value has
        // the same type before and after a restart.
        m_stored.insert(key, value.typeId() == QMetaType::QStringList ? QVariant(value.toList()) : value);
        scheduleWriteLocked();
    }
    // Emitted even when the new value equals the old one, and after the lock is released so that a
    // slot can read the store.
    emit changed(key);
    return true;
}

void DefaultsStore::remove(const QString& key)
{
    {
        std::lock_guard lock(m_mutex);
        // A key that was not stored causes neither a write nor a signal. After a real removal,
        // object() returns the registered default again.
        if (!m_stored.remove(key))
            return;
        scheduleWriteLocked();
    }
    emit changed(key);
}

} // namespace Platform
