/*
 * Checks that the shared notification center calls observers by exact name, hands them the posted
 * value, and stops calling one whose context is destroyed or whose connection is cut. The counters
 * are read right after post() returns, so the tests rely on delivery having finished by then. The
 * center outlives each test, so every test uses its own names and contexts that end with it.
 */
#include "Platform/NotificationCenter.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using Platform::NotificationCenter;

TEST(NotificationCenter, DeliversOnlyTheObservedName)
{
    QObject context;
    QVariantList seen;
    int otherCalls = 0;
    NotificationCenter::shared().observe(QStringLiteral("test.first"), &context,
                                         [&](const QVariant& object) { seen.append(object); });
    NotificationCenter::shared().observe(QStringLiteral("test.second"), &context, [&](const QVariant&) { ++otherCalls; });

    NotificationCenter::shared().post(QStringLiteral("test.first"), 42);
    NotificationCenter::shared().post(QStringLiteral("test.First")); // names match exactly
    NotificationCenter::shared().post(QStringLiteral("test.first"));

    // Stops the test here if a delivery is missing, since at(1) below would index past the end.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0), QVariant(42));
    // A post without a value reaches the observer as an invalid QVariant.
    EXPECT_FALSE(seen.at(1).isValid());
    EXPECT_EQ(otherCalls, 0);
}

TEST(NotificationCenter, EveryObserverOfANameIsCalled)
{
    QObject first;
    QObject second;
    int calls = 0;
    NotificationCenter::shared().observe(QStringLiteral("test.both"), &first, [&](const QVariant&) { ++calls; });
    NotificationCenter::shared().observe(QStringLiteral("test.both"), &second, [&](const QVariant&) { ++calls; });
    NotificationCenter::shared().post(QStringLiteral("test.both"));
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenter, ObserverGoesWithItsContext)
{
    int calls = 0;
    auto context = std::make_unique<QObject>();
    NotificationCenter::shared().observe(QStringLiteral("test.gone"), context.get(), [&](const QVariant&) { ++calls; });
    NotificationCenter::shared().post(QStringLiteral("test.gone"));
    // Destroying the context is the only disconnect here, so the count stays at 1 after the second
    // post.
    context.reset();
    NotificationCenter::shared().post(QStringLiteral("test.gone"));
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, DisconnectedObserverIsNotCalled)
{
    QObject context;
    int calls = 0;
    const auto connection = NotificationCenter::shared().observe(QStringLiteral("test.off"), &context,
                                                                 [&](const QVariant&) { ++calls; });
    QObject::disconnect(connection);
    NotificationCenter::shared().post(QStringLiteral("test.off"));
    EXPECT_EQ(calls, 0);
}
