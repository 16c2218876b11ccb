// Shared main of every test executable: a QApplication on the offscreen platform, private
// XDG folders, and fresh fakes of the platform services before each test.

#include "Platform/Fake/FakeServices.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FreshFakes : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Platform::Fake::installFakeServices(); }
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("MORVEX_TEST_MODE", "1");

    // Nothing a test does may reach the real user's folders.
    QTemporaryDir home;
    if (!home.isValid())
        return 3;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, path.toUtf8());
    }
    qputenv("HOME", home.path().toUtf8());

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshFakes); // gtest owns listeners
    const int result = RUN_ALL_TESTS();
    // End as the program does, through the event loop, so that what tidies up at quit runs: a
    // recognition a test left going must not outlive the recogniser's statics.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
