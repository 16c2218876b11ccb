#include "Platform/Linux/LocalApplicationEvents.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

using Platform::ApplicationEvents;
using Platform::Linux::LocalApplicationEvents;

// A socket file bound by a process that went away without removing it.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(LocalApplicationEvents, TheFirstStartServesFromThePrivateRuntimeFolderAlsoOverALeftOverSocket)
{
    const QString path = LocalApplicationEvents::socketPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "left-over socket" : "no socket");
        QFile::remove(path);
        if (stale) {
            leaveStaleSocket(path);
            ASSERT_TRUE(QFileInfo::exists(path));
        }
        LocalApplicationEvents events;
        EXPECT_EQ(events.claimInstance({}), ApplicationEvents::Role::primary);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

} // namespace
