/*
 * Checks a settings store that answers reads from stored values first and registered defaults
 * second, and saves only the stored ones as a JSON object. Changes reach the file at flush or when
 * the store is destroyed, so the tests close or flush a store and then read the file directly or
 * through a second store. Further tests cover refused values, damaged or oversized files that are
 * moved aside, killed writers, threads, file permissions and full disks. Failures come from the
 * step hook of AtomicFileWriter, a blocked path or a small mounted file system.
 */
#include "Platform/DefaultsStore.h"

#include "Platform/AtomicFileWriter.h"
#include "common/ScratchMount.h"
#include "common/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <csignal>
#include <limits>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using Platform::DefaultsStore;

namespace {

// Gives each test a temporary folder of its own. The morvex subfolder in path() is not created
// here, so a store that writes has to make it, which the permission test relies on.
class DefaultsStoreFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(QStringLiteral("morvex/defaults.json")); }

    // A file that is missing or cannot be opened gives the same empty result as an empty file;
    // tests that care about the difference check QFile::exists as well.
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Bytes that do not parse, or that hold no object at the top, give an empty object.
    QJsonObject fileObject() const { return QJsonDocument::fromJson(fileBytes()).object(); }

    // Puts bytes in place without going through a store, so call it before building the store that
    // should read them. The ASSERT leaves only this helper when it fails; the calling test goes
    // on.
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Returns bare file names, so callers put the folder in front before they open or remove one.
    // A missing folder gives an empty list.
    QStringList asideFiles() const
    {
        return QDir(QFileInfo(path()).absolutePath())
            .entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(DefaultsStore, RegisteredValueAppliesOnlyWhileNothingIsStored)
{
    DefaultsStore store;
    store.registerDefaults({{QStringLiteral("a"), 1}});

    // object() falls back to the registered value, while storedObject() and isStored() look at the
    // stored value alone. That is how a caller tells a choice of the user from a default.
    EXPECT_EQ(store.object(QStringLiteral("a")), QVariant(1));
    EXPECT_FALSE(store.storedObject(QStringLiteral("a")).has_value());
    EXPECT_FALSE(store.isStored(QStringLiteral("a")));

    // Storing the registered value itself still counts as stored.
    store.set(QStringLiteral("a"), 1);
    EXPECT_TRUE(store.isStored(QStringLiteral("a")));
    store.set(QStringLiteral("a"), 7);
    EXPECT_EQ(store.integer(QStringLiteral("a")), 7);
    EXPECT_EQ(store.storedObject(QStringLiteral("a")), QVariant(7));

    store.remove(QStringLiteral("a"));
    EXPECT_FALSE(store.isStored(QStringLiteral("a")));
    EXPECT_EQ(store.integer(QStringLiteral("a")), 1);

    // An invalid value removes, like remove().
    store.set(QStringLiteral("a"), 9);
    store.set(QStringLiteral("a"), QVariant());
    EXPECT_FALSE(store.isStored(QStringLiteral("a")));
    EXPECT_EQ(store.integer(QStringLiteral("a")), 1);

    // A key that is neither stored nor registered gives an invalid variant, not an error.
    EXPECT_FALSE(store.object(QStringLiteral("never")).isValid());
}

TEST_F(DefaultsStoreFile, RegistrationIsNeverWritten)
{
    {
        DefaultsStore store(path());
        store.registerDefaults({{QStringLiteral("registered"), true}, {QStringLiteral("also"), QStringLiteral("x")}});
        EXPECT_FALSE(QFile::exists(path())) << "registering alone must not write";
        // There is no flush here: the store's destructor at the end of the scope has to write the
        // value.
        store.set(QStringLiteral("stored"), 2);
    }
    EXPECT_EQ(fileObject().keys(), QStringList{QStringLiteral("stored")});

    // Registered values belong to one store object, so a new store does not know them until they
    // are registered again.
    DefaultsStore reopened(path());
    EXPECT_FALSE(reopened.object(QStringLiteral("registered")).isValid());
    EXPECT_FALSE(reopened.object(QStringLiteral("also")).isValid());
    EXPECT_EQ(reopened.integer(QStringLiteral("stored")), 2);
}

namespace {

// One stored value and what each typed getter makes of it. asString is optional so that "no
// string" differs from an empty string; for data, lists and dictionaries only their presence is
// compared.
struct TypedReadCase {
    const char* name;
    QVariant stored; // invalid: nothing stored
    bool asBool;
    qint64 asInteger;
    double asDouble;
    std::optional<QString> asString;
    bool hasData;
    bool hasList;
    bool hasDictionary;
};

} // namespace

TEST(DefaultsStore, TypedReads)
{
    // Doubles are cut towards zero, so 2.75 reads as 2 and -3.9 as -3. 1e30 does not fit a qint64
    // and reads as integer 0, though doubleValue still gives 1e30. The same number as text is
    // false as a bool, while the double is true. Text that parses to infinity counts as no number
    // and gives 0.0. Bools have no string form, and a string list also reads as a list.
    const TypedReadCase cases[] = {
        {"absent", {}, false, 0, 0.0, std::nullopt, false, false, false},
        {"true", true, true, 1, 1.0, std::nullopt, false, false, false},
        {"false", false, false, 0, 0.0, std::nullopt, false, false, false},
        {"integer", qint64(42), true, 42, 42.0, QStringLiteral("42"), false, false, false},
        {"zero", 0, false, 0, 0.0, QStringLiteral("0"), false, false, false},
        {"double truncates", 2.75, true, 2, 2.75, QStringLiteral("2.75"), false, false, false},
        {"negative double truncates", -3.9, true, -3, -3.9, QStringLiteral("-3.9"), false, false, false},
        {"huge double", 1e30, true, 0, 1e30, QStringLiteral("1e+30"), false, false, false},
        {"numeric string", QStringLiteral("17"), true, 17, 17.0, QStringLiteral("17"), false, false, false},
        {"yes string", QStringLiteral("YES"), true, 0, 0.0, QStringLiteral("YES"), false, false, false},
        {"word string", QStringLiteral("abc"), false, 0, 0.0, QStringLiteral("abc"), false, false, false},
        {"out-of-range string", QStringLiteral("1e30"), false, 0, 1e30, QStringLiteral("1e30"), false, false, false},
        {"infinite string", QStringLiteral("inf"), false, 0, 0.0, QStringLiteral("inf"), false, false, false},
        {"data", QByteArray("xy"), false, 0, 0.0, std::nullopt, true, false, false},
        {"list", QVariantList{1, QStringLiteral("a")}, false, 0, 0.0, std::nullopt, false, true, false},
        {"string list", QStringList{QStringLiteral("a")}, false, 0, 0.0, std::nullopt, false, true, false},
        {"dictionary", QVariantMap{{QStringLiteral("k"), 1}}, false, 0, 0.0, std::nullopt, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, since all cases use the same key and "absent" needs it unset.
        DefaultsStore store;
        const QString key = QStringLiteral("k");
        if (c.stored.isValid())
            store.set(key, c.stored);
        EXPECT_EQ(store.boolValue(key), c.asBool);
        EXPECT_EQ(store.integer(key), c.asInteger);
        EXPECT_EQ(store.doubleValue(key), c.asDouble);
        EXPECT_EQ(store.string(key), c.asString);
        EXPECT_EQ(store.data(key).has_value(), c.hasData);
        EXPECT_EQ(store.list(key).has_value(), c.hasList);
        EXPECT_EQ(store.dictionary(key).has_value(), c.hasDictionary);
    }
}

TEST(DefaultsStore, TypedReadsSeeRegisteredValues)
{
    DefaultsStore store;
    // Defaults pass through the same typed getters as stored values, here for bytes, a list, a
    // dictionary and a double.
    store.registerDefaults({{QStringLiteral("d"), QByteArray("\x01\x02", 2)},
                            {QStringLiteral("l"), QVariantList{QStringLiteral("x")}},
                            {QStringLiteral("m"), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}},
                            {QStringLiteral("f"), 0.5}});
    EXPECT_EQ(store.data(QStringLiteral("d")), QByteArray("\x01\x02", 2));
    EXPECT_EQ(store.list(QStringLiteral("l")), QVariantList{QStringLiteral("x")});
    EXPECT_EQ(store.dictionary(QStringLiteral("m"))->value(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(store.doubleValue(QStringLiteral("f")), 0.5);
}

TEST(DefaultsStore, ChangeSignal)
{
    DefaultsStore store;
    QSignalSpy spy(&store, &DefaultsStore::changed);

    // Registering can change what object() returns, yet it sends no changed signal; only stored
    // values do.
    store.registerDefaults({{QStringLiteral("r"), 1}});
    EXPECT_EQ(spy.count(), 0);

    store.set(QStringLiteral("a"), 1);
    ASSERT_EQ(spy.count(), 1);
    // takeFirst also empties the spy, so the next count starts from zero.
    EXPECT_EQ(spy.takeFirst().at(0).toString(), QStringLiteral("a"));

    store.remove(QStringLiteral("a"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toString(), QStringLiteral("a"));

    store.remove(QStringLiteral("a")); // nothing stored: nothing changed
    // NaN is refused, so the key stays unset and no signal goes out.
    store.set(QStringLiteral("b"), std::nan(""));
    EXPECT_EQ(spy.count(), 0);
}

namespace {

// A value to store and what comes back from the file. The two differ where the file does not keep
// the exact type: an int returns as a qint64 and a string list as a variant list.
struct RoundTripCase {
    const char* name;
    QVariant value;
    QVariant expected; // what a reopened store reads
    int typeId;
};

// Includes the zero byte and bytes from 128 up that are not valid UTF-8 in this order, so the data
// would not survive being saved as plain text.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

TEST_F(DefaultsStoreFile, EveryValueTypeSurvivesReopening)
{
    // This is 1152921504606846977. Doubles of that size lie 256 apart, so a trip through a double
    // would give 1152921504606846976 and lose the last 1.
    const qint64 big = (qint64(1) << 60) + 1; // not representable as a double
    // Bytes inside a list inside a dictionary show that values are converted at every depth of
    // this nesting. The length 2 is needed because the bytes start with a zero, which would
    // otherwise end the text.
    const QVariantMap nested{{QStringLiteral("inner"), QVariantList{1, QByteArray("\0z", 2)}},
                             {QStringLiteral("flag"), false}};
    // Dictionaries whose single key is "$data" or "$dict" must return as the dictionaries they
    // were, not as bytes or as their inner dictionary.
    const QVariantMap dataLike{{QStringLiteral("$data"), QStringLiteral("AAEC")}};
    const QVariantMap dictLike{{QStringLiteral("$dict"), QVariantMap{{QStringLiteral("x"), 1}}}};
    const RoundTripCase cases[] = {
        {"bool true", true, true, QMetaType::Bool},
        {"bool false", false, false, QMetaType::Bool},
        {"int", -7, qint64(-7), QMetaType::LongLong},
        {"int64 beyond double precision", big, big, QMetaType::LongLong},
        {"int64 minimum", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(), QMetaType::LongLong},
        {"double", 0.9, 0.9, QMetaType::Double},
        {"tiny double", -1e-300, -1e-300, QMetaType::Double},
        {"huge double", 1.5e300, 1.5e300, QMetaType::Double},
        {"empty string", QString(), QString(), QMetaType::QString},
        {"string", QStringLiteral("Screenshot %Y ü 🙂 \"q\" \\ \n"), QStringLiteral("Screenshot %Y ü 🙂 \"q\" \\ \n"),
         QMetaType::QString},
        {"data", everyByte(), everyByte(), QMetaType::QByteArray},
        {"empty data", QByteArray(), QByteArray(), QMetaType::QByteArray},
        {"list", QVariantList{1, QStringLiteral("a"), true, QVariantList{2.5}, nested},
         QVariantList{1, QStringLiteral("a"), true, QVariantList{2.5}, nested}, QMetaType::QVariantList},
        {"string list", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         QVariantList{QStringLiteral("a"), QStringLiteral("b")}, QMetaType::QVariantList},
        {"empty list", QVariantList(), QVariantList(), QMetaType::QVariantList},
        {"dictionary", nested, nested, QMetaType::QVariantMap},
        {"empty dictionary", QVariantMap(), QVariantMap(), QMetaType::QVariantMap},
        {"dictionary shaped like data", dataLike, dataLike, QMetaType::QVariantMap},
        {"dictionary shaped like a wrapper", dictLike, dictLike, QMetaType::QVariantMap},
    };
    {
        // All values go into one file, each under its case name, and are written when this scope
        // closes.
        DefaultsStore store(path());
        for (const auto& c : cases)
            store.set(QString::fromLatin1(c.name), c.value);
    }
    DefaultsStore reopened(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant read = reopened.object(QString::fromLatin1(c.name));
        // The type is compared separately because variants of different number types can be equal:
        // an int 7 equals a qint64 7, so the next check alone would miss a changed type.
        EXPECT_EQ(read.typeId(), c.typeId) << read.typeName();
        EXPECT_EQ(read, c.expected);
    }
    EXPECT_EQ(reopened.integer(QStringLiteral("int64 beyond double precision")), big);
}

TEST_F(DefaultsStoreFile, ValuesJsonCannotHoldAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"nan", std::nan("")},
        {"infinity", inf},
        {"minus infinity", -inf},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"nan inside a list", QVariantList{1, std::nan("")}},
        {"infinity inside a dictionary", QVariantMap{{QStringLiteral("k"), inf}}},
        {"date", QDateTime::currentDateTimeUtc()},
    };
    DefaultsStore store(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Storing 1 first makes a refusal visible: the old value has to stay, in the running store
        // and in the file that the temporary store reads. An invalid variant is different, as it
        // removes the key. One bad number inside a list or dictionary refuses the whole value.
        store.set(QStringLiteral("k"), 1);
        store.set(QStringLiteral("k"), c.value);
        EXPECT_EQ(store.object(QStringLiteral("k")), QVariant(1));
        store.flush();
        EXPECT_EQ(DefaultsStore(path()).object(QStringLiteral("k")), QVariant(1));
    }
}

TEST_F(DefaultsStoreFile, SetSaysWhetherTheValueWasTakenAndTheStoreWhetherItsFileIsWritten)
{
    DefaultsStore store(path());
    EXPECT_TRUE(store.set(QStringLiteral("k"), 1));
    EXPECT_FALSE(store.set(QStringLiteral("k"), std::nan(""))) << "refused";
    EXPECT_EQ(store.object(QStringLiteral("k")), QVariant(1));
    store.flush();
    EXPECT_FALSE(store.isWriteFailing());

    // The folder the file should go into is a file: nothing can be written there.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    // A plain file in place of the folder blocks the write whatever rights the user has. A
    // read-only folder would not stop root.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DefaultsStore unwritable(blocked + QStringLiteral("/defaults.json"));
    // set() reports only whether the value was accepted, so it is true here; the failed write
    // shows up in isWriteFailing() after the flush.
    EXPECT_TRUE(unwritable.set(QStringLiteral("k"), 2));
    unwritable.flush();
    EXPECT_TRUE(unwritable.isWriteFailing());
    EXPECT_EQ(unwritable.object(QStringLiteral("k")), QVariant(2)) << "kept for this run";
}

TEST_F(DefaultsStoreFile, CorruptFileIsMovedAsideAndStoreStartsWithDefaults)
{
    // Valid JSON is not enough: an array or a bare string has no keys to read and is moved aside
    // like garbage. An empty file counts as damaged too, unlike a missing one. The binary case
    // gives its length because it starts with a zero byte.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", "{ not json"},
        {"truncated", "{\"a\": 1"},
        {"empty", ""},
        {"array", "[1, 2]"},
        {"bare string", "\"text\""},
        {"binary", QByteArray("\0\xff\x10", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files kept by earlier cases are removed first, so that exactly one is expected below.
        for (const QString& old : asideFiles())
            QFile::remove(QFileInfo(path()).absolutePath() + QLatin1Char('/') + old);
        writeFile(c.bytes);

        DefaultsStore store(path());
        store.registerDefaults({{QStringLiteral("a"), 5}});
        EXPECT_FALSE(store.isStored(QStringLiteral("a")));
        EXPECT_EQ(store.integer(QStringLiteral("a")), 5);
        // The damaged file was moved, not copied; its old place stays free until the next write.
        EXPECT_FALSE(QFile::exists(path()));

        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes) << "the unreadable file is kept as it was";

        // The next write starts a fresh file and leaves the kept one alone.
        store.set(QStringLiteral("b"), 2);
        store.flush();
        EXPECT_EQ(fileObject().value(QStringLiteral("b")).toInt(), 2);
        EXPECT_EQ(asideFiles(), aside);
    }
}

TEST_F(DefaultsStoreFile, KillDuringWriteLeavesAWholeFile)
{
    const int payloadSize = 256 * 1024; // big enough that a kill lands inside a write
    {
        // Leaves a whole file with n = 0, so the first round has something to read even if its
        // child dies before finishing a write. The store is closed before the fork, because a
        // forked child gets only the calling thread and not a writer's thread.
        DefaultsStore store(path());
        store.set(QStringLiteral("entry"),
                  QVariantMap{{QStringLiteral("n"), 0}, {QStringLiteral("payload"), QString(payloadSize, QLatin1Char('a'))}});
    }
    int changes = 0;
    qint64 lastSeen = 0;
    // The child runs a little longer each round, from 29 ms in the first to 128 ms in the twelfth,
    // so the kills fall at different points of a write.
    for (int round = 1; round <= 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DefaultsStore writer(path());
            // Never leaves the loop: the child must not return into the test runner, and only the
            // kill ends it.
            for (qint64 i = 0;; ++i) {
                // Each n is used once as long as a round stays below a million changes, and it
                // also picks the payload letter. Round 1 starts at 1000000, which leaves 14 when
                // divided by 26, so its payload is all "o". A file mixed from two writes would not
                // match its own n.
                const qint64 n = round * 1000000 + i;
                writer.set(QStringLiteral("entry"),
                           QVariantMap{{QStringLiteral("n"), n},
                                       {QStringLiteral("payload"), QString(payloadSize, QLatin1Char('a' + n % 26))}});
            }
        }
        ::usleep(useconds_t(20000 + 9000 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so nothing can write the file while it is checked. The
        // next line confirms that a signal ended it and not an exit.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(fileBytes(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "round " << round << ": " << qPrintable(error.errorString());
        const QJsonObject entry = document.object().value(QStringLiteral("entry")).toObject();
        const qint64 n = entry.value(QStringLiteral("n")).toInteger();
        const QString payload = entry.value(QStringLiteral("payload")).toString();
        ASSERT_EQ(payload.size(), payloadSize);
        EXPECT_EQ(payload, QString(payloadSize, QLatin1Char('a' + n % 26)));
        // A child killed before its first finished write leaves the earlier n, which is allowed.
        // Counting the rounds that moved on shows that writes did happen.
        if (n != lastSeen)
            ++changes;
        lastSeen = n;
    }
    EXPECT_GT(changes, 0) << "the writers never finished a write; the test proved nothing";
    // The store itself must also accept the last file, not just the JSON parser.
    EXPECT_EQ(DefaultsStore(path()).dictionary(QStringLiteral("entry"))->value(QStringLiteral("n")).toLongLong(),
              lastSeen);
}

TEST_F(DefaultsStoreFile, SafeFromSeveralThreads)
{
    DefaultsStore store(path());
    std::atomic<int> changes{0};
    // A direct connection runs the lambda at once in the thread that called set(), hence the
    // atomic counter. By default, signals from the other threads would be queued for an event loop
    // that this test does not run, and they would not be counted.
    QObject::connect(&store, &DefaultsStore::changed, &store, [&] { ++changes; }, Qt::DirectConnection);

    constexpr int writers = 4;
    constexpr int rounds = 150;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&store, w] {
            // Keys of its own give each writer a final value that can be predicted, while "shared"
            // is fought over by all four.
            const QString own = QStringLiteral("writer%1").arg(w);
            for (int i = 0; i < rounds; ++i) {
                store.set(own, i);
                store.set(QStringLiteral("shared"), QVariantList{w, i, QStringLiteral("x")});
                store.set(own + QStringLiteral(".map"), QVariantMap{{QStringLiteral("i"), i}});
                store.registerDefaults({{QStringLiteral("registered%1").arg(w), i}});
            }
        });
    }
    for (int r = 0; r < 2; ++r) {
        // The readers check nothing; they are there to overlap with the writers, so that missing
        // locking shows up as a crash or a report from a thread checker.
        threads.emplace_back([&store, &done] {
            while (!done) {
                for (int w = 0; w < writers; ++w) {
                    const QString own = QStringLiteral("writer%1").arg(w);
                    (void)store.integer(own);
                    (void)store.string(own);
                    (void)store.dictionary(own + QStringLiteral(".map"));
                    (void)store.object(QStringLiteral("registered%1").arg(w));
                }
                (void)store.list(QStringLiteral("shared"));
            }
        });
    }
    // The first four threads are the writers. They are joined before done is set, so the readers
    // keep reading through all the writes; joining the readers first would wait for ever.
    for (int w = 0; w < writers; ++w)
        threads[size_t(w)].join();
    done = true;
    for (size_t t = writers; t < threads.size(); ++t)
        threads[t].join();

    // 4 writers times 150 rounds times 3 calls of set() makes 1800 signals. registerDefaults adds
    // none.
    EXPECT_EQ(changes.load(), writers * rounds * 3);
    store.flush();
    DefaultsStore reopened(path());
    for (int w = 0; w < writers; ++w) {
        EXPECT_EQ(store.integer(QStringLiteral("writer%1").arg(w)), rounds - 1);
        EXPECT_EQ(store.integer(QStringLiteral("registered%1").arg(w)), rounds - 1);
        EXPECT_EQ(reopened.integer(QStringLiteral("writer%1").arg(w)), rounds - 1);
        // The last round stores 149. Registered values are checked in the running store alone,
        // since they are not in the file.
        EXPECT_EQ(reopened.dictionary(QStringLiteral("writer%1.map").arg(w))->value(QStringLiteral("i")), rounds - 1);
    }
    // Which writer came last is open, so only the size of the list is checked.
    EXPECT_EQ(reopened.list(QStringLiteral("shared"))->size(), 3);
}

TEST_F(DefaultsStoreFile, FileIsPrivateToTheUser)
{
    DefaultsStore store(path());
    store.set(QStringLiteral("a"), 1);
    store.flush();
    ASSERT_TRUE(QFile::exists(path()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(path()) & others);
    // The folder is checked as well, because the store created it along with the file.
    EXPECT_FALSE(QFile::permissions(QFileInfo(path()).absolutePath()) & others);
}

namespace {

// Every write fails at its bytes, as on a full disk, until the end of the scope.
struct FullDisk {
    // Works as a scope guard. It replaces whatever hook was set, and its destructor clears the
    // hook instead of putting the earlier one back, so two of these must not overlap.
    FullDisk()
    {
        AtomicFileWriter::setStepHookForTesting(
            [](AtomicFileWriter::Step step) { return step == AtomicFileWriter::Step::write ? ENOSPC : 0; });
    }
    ~FullDisk() { AtomicFileWriter::setStepHookForTesting({}); }
};

} // namespace

TEST_F(DefaultsStoreFile, AFailedWriteKeepsTheLastGoodFileAndIsSaidOnceUntilWritesWorkAgain)
{
    DefaultsStore store(path());
    store.set(QStringLiteral("kept"), 1);
    store.flush();
    // Watches from after the first good write, and is never emptied, so the counts below add up
    // over both spells of failure.
    QSignalSpy failures(&store, &DefaultsStore::writeFailed);
    {
        const FullDisk disk;
        store.set(QStringLiteral("lost"), QString(100000, QLatin1Char('x')));
        store.flush();
        store.set(QStringLiteral("lost too"), 2);
        store.flush();
    }
    EXPECT_EQ(fileObject(), (QJsonObject{{QStringLiteral("kept"), 1}}));
    // Two writes failed in this scope but the signal came once. It carries the system's own text
    // for the error.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0][0].toString(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(store.integer(QStringLiteral("lost too")), 2) << "the running store keeps what it was told";

    store.set(QStringLiteral("back"), 3);
    store.flush();
    // Each write carries all stored values, so the change to "back" also brings in the two that
    // were lost before. The keys come back in sorted order.
    EXPECT_EQ(fileObject().keys(), (QStringList{QStringLiteral("back"), QStringLiteral("kept"), QStringLiteral("lost"),
                                                QStringLiteral("lost too")}));
    {
        const FullDisk disk;
        store.set(QStringLiteral("again"), 4);
        store.flush();
    }
    EXPECT_EQ(failures.size(), 2) << "a new spell of failures is said again";
}

TEST(DefaultsStore, AFullFileSystemKeepsTheLastGoodSettings)
{
    // A real file system of 64 KB, so the failure comes from the system and not from the hook.
    // Where it cannot be mounted, the test is skipped.
    ScratchMount disk(64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.problem());
    const QString path = disk.path() + QStringLiteral("/morvex/defaults.json");
    {
        DefaultsStore store(path);
        store.set(QStringLiteral("hasCompletedOnboarding"), true);
    }
    ASSERT_TRUE(disk.fill());
    {
        DefaultsStore store(path);
        // 2000 colours of 7 characters come to at least 14000 bytes, for which the filled disk has
        // no room. The write happens as the store closes.
        store.set(QStringLiteral("savedSwatches"), QStringList(2000, QStringLiteral("#FF3B30")));
    }
    DefaultsStore reopened(path);
    // The setting saved before the disk filled up must still be there, which shows that the failed
    // write did not cut or empty the old file.
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("hasCompletedOnboarding")));
    EXPECT_TRUE(reopened.setAsideFile().isEmpty()) << "the file was whole";
}

TEST_F(DefaultsStoreFile, AnOversizedFileIsSetAsideLikeADamagedOne)
{
    // Valid JSON of about 24.9 million bytes, so its size is the only reason to refuse it. The key
    // that is looked for comes last.
    QByteArray json = "{";
    for (int i = 0; i < 2'000'000; ++i)
        json += "\"k" + QByteArray::number(i) + "\":0,";
    json += "\"hasCompletedOnboarding\":true}";
    writeFile(json);

    DefaultsStore store(path());
    EXPECT_FALSE(store.isStored(QStringLiteral("hasCompletedOnboarding")));
    EXPECT_FALSE(QFile::exists(path()));
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    // setAsideFile() gives the full path of the kept file, whereas asideFiles() gives just its
    // name.
    EXPECT_EQ(store.setAsideFile(), QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());
    EXPECT_EQ(QFileInfo(store.setAsideFile()).size(), json.size()) << "kept as it was";
}

// A file written compact near the size the store reads (lists of small lists, which an indented
// writer spreads over several lines each) is still read after the store has rewritten it.
TEST_F(DefaultsStoreFile, ASettingsFileNearTheLimitStaysReadableAfterChanges)
{
    QByteArray json = "{\"hasCompletedOnboarding\":true,\"recentColours\":[";
    // Fills up to eight tenths of the limit. Each "[1,2]," takes 6 bytes; indented by four spaces
    // a level it would take about 50, which would push the rewritten file far over the limit.
    while (json.size() < DefaultsStore::maximumFileBytes * 8 / 10)
        json += "[1,2],";
    // Drops the comma after the last list, which JSON does not allow.
    json.chop(1);
    json += "]}";
    writeFile(json);
    // Each round reads what the round before wrote, so growth that adds up from one rewrite to the
    // next would show as well.
    for (int change = 1; change <= 3; ++change) {
        SCOPED_TRACE(change);
        {
            DefaultsStore store(path());
            ASSERT_TRUE(store.setAsideFile().isEmpty());
            store.set(QStringLiteral("change"), change);
        }
        EXPECT_LE(QFileInfo(path()).size(), DefaultsStore::maximumFileBytes);
        DefaultsStore reopened(path());
        EXPECT_TRUE(reopened.setAsideFile().isEmpty()) << "read, not set aside";
        EXPECT_TRUE(reopened.boolValue(QStringLiteral("hasCompletedOnboarding")));
        EXPECT_EQ(reopened.integer(QStringLiteral("change")), change);
    }
}

// Settings that would not be read back are not written: the last good file stays, the failure is
// said, and a later change that fits is written again.
TEST_F(DefaultsStoreFile, SettingsThatWouldBeTooLargeToReadAreNotWritten)
{
    DefaultsStore store(path());
    store.set(QStringLiteral("hasCompletedOnboarding"), true);
    store.flush();
    const QByteArray good = fileBytes();
    QSignalSpy failures(&store, &DefaultsStore::writeFailed);

    // The text alone is as long as the whole file may be, so with its key and quotes it is over
    // the limit.
    store.set(QStringLiteral("savedText"), QString(int(DefaultsStore::maximumFileBytes), QLatin1Char('x')));
    store.flush();
    EXPECT_EQ(fileBytes(), good);
    EXPECT_TRUE(store.isWriteFailing());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0][0].toString().contains(QStringLiteral("4 MB"))) << qPrintable(failures[0][0].toString());
    EXPECT_EQ(store.string(QStringLiteral("savedText"))->size(), DefaultsStore::maximumFileBytes) << "held for this run";

    // Taking the large value out lets the next write fit, and that success clears the failing
    // state.
    store.remove(QStringLiteral("savedText"));
    store.flush();
    EXPECT_FALSE(store.isWriteFailing());
    const DefaultsStore reopened(path());
    EXPECT_TRUE(reopened.setAsideFile().isEmpty());
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("hasCompletedOnboarding")));
    EXPECT_FALSE(reopened.isStored(QStringLiteral("savedText")));
}

// A setting changed while the disk is full is written once there is room again: with the next
// change, by the store trying again a while later, or at quit.
TEST(DefaultsStore, ASettingChangedWhileTheDiskIsFullIsWrittenOnceSpaceReturns)
{
    ScratchMount disk(96 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.problem());
    enum class Then { nextChange, retryLater, quit };
    const struct {
        const char* name;
        Then then;
    } cases[] = {{"the next change", Then::nextChange}, {"a later retry", Then::retryLater}, {"quit", Then::quit}};
    const QString large(20000, QLatin1Char('x')); // more than the room the full disk leaves
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder on the same mount, so no case finds the settings of
        // another; the small files of earlier cases stay on the disk.
        const QString path = disk.path() + QLatin1Char('/') + QString::fromLatin1(c.name) + QStringLiteral("/defaults.json");
        {
            DefaultsStore store(path);
            // The short delay is for the retry case only. With an hour in the others, the retry
            // timer cannot be what saved the value.
            store.setRetryDelay(c.then == Then::retryLater ? std::chrono::milliseconds(50) : std::chrono::hours(1));
            store.set(QStringLiteral("hasCompletedOnboarding"), true);
            store.flush();
            ASSERT_TRUE(disk.fill());
            store.set(QStringLiteral("savedText"), large);
            store.flush();
            ASSERT_TRUE(store.isWriteFailing());
            // Removing the filler file gives the disk room again. It comes after the failing
            // check, so the first try has surely met a full disk.
            ASSERT_TRUE(QFile::remove(disk.path() + QStringLiteral("/filler")));

            switch (c.then) {
            case Then::nextChange:
                store.set(QStringLiteral("later"), 2);
                store.flush();
                break;
            case Then::retryLater:
                // No call to the store asks for a write here; the test only watches until the
                // store's own retry has worked, for up to 30 seconds.
                EXPECT_TRUE(TestSupport::waitUntil([&] { return !store.isWriteFailing(); }, 30000));
                break;
            case Then::quit:
                store.flush(); // as the application does when it quits
                break;
            }
            EXPECT_FALSE(store.isWriteFailing());
        }
        // Opened after the first store is gone, so both values come from the file. The large text
        // must be complete, and the setting saved before the disk was full must still be there.
        const DefaultsStore reopened(path);
        EXPECT_TRUE(reopened.boolValue(QStringLiteral("hasCompletedOnboarding")));
        EXPECT_EQ(reopened.string(QStringLiteral("savedText")), large);
    }
}
