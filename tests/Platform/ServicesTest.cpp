/*
 * Checks the registry that holds one current implementation per interface type, including
 * replacement while other threads look it up. find() gives a shared pointer, null when nothing is
 * installed, while get() gives a reference for callers that know the service is there. The
 * registry is shared between tests, so those that install a Greeter uninstall it again.
 */
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual int value() const = 0;
};

// The number tells which installation a lookup returned.
struct FixedGreeter : Greeter {
    explicit FixedGreeter(int v) : v(v) {}
    int value() const override { return v; }
    int v;
};

} // namespace

TEST(Services, InstallFindReplaceUninstall)
{
    auto& registry = Platform::services();
    EXPECT_EQ(registry.find<Greeter>(), nullptr);

    registry.install<Greeter>(std::make_shared<FixedGreeter>(1));
    EXPECT_EQ(registry.get<Greeter>().value(), 1);

    // Installing again replaces; holders of the old one keep it alive.
    const auto old = registry.find<Greeter>();
    registry.install<Greeter>(std::make_shared<FixedGreeter>(2));
    EXPECT_EQ(registry.get<Greeter>().value(), 2);
    EXPECT_EQ(old->value(), 1);

    registry.uninstall<Greeter>();
    EXPECT_EQ(registry.find<Greeter>(), nullptr);
}

TEST(Services, TestsStartWithAFreshMemoryOnlyDefaultsStore)
{
    auto& store = Platform::services().get<Platform::DefaultsStore>();
    EXPECT_TRUE(store.filePath().isEmpty());
    EXPECT_FALSE(store.isStored(QStringLiteral("afterCaptureActions")));
}

TEST(Services, LookupsFromSeveralThreads)
{
    auto& registry = Platform::services();
    registry.install<Greeter>(std::make_shared<FixedGreeter>(0));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Thread 0 keeps replacing the service while the other three look it up. The shared
        // pointer from find() keeps a greeter alive through value() even if it is replaced
        // meanwhile.
        threads.emplace_back([&registry, t] {
            for (int i = 0; i < 500; ++i) {
                if (t == 0)
                    registry.install<Greeter>(std::make_shared<FixedGreeter>(i));
                else if (const auto greeter = registry.find<Greeter>())
                    (void)greeter->value();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Only thread 0 installs, counting up from 0 to 499, so its last one remains after the joins.
    EXPECT_EQ(registry.get<Greeter>().value(), 499);
    registry.uninstall<Greeter>();
}
