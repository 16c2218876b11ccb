/*
 * Sends a capture result through the shared notification center and checks that the observer gets
 * it back field by field. Delivery has to finish inside post(), as the result is read right
 * afterwards without running an event loop.
 */
#include "Models/CaptureResult.h"
#include "Platform/NotificationCenter.h"

#include <QObject>

#include <gtest/gtest.h>

TEST(CaptureResult, FinishedNotificationCarriesTheResult)
{
    EXPECT_EQ(Platform::Notifications::captureFinished, QStringLiteral("com.morvex.captureFinished"));

    QImage image(8, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    const CaptureResult sent{QUuid::createUuid(), image, CaptureMode::timed, DisplayId(7),
                             QDateTime::currentDateTimeUtc(), 2.0};

    QObject listener;
    std::optional<CaptureResult> received;
    Platform::NotificationCenter::shared().observe(Platform::Notifications::captureFinished, &listener,
                                                   [&](const QVariant& object) {
                                                       // A failed ASSERT here leaves only the lambda, so
                                                       // the has_value() check after the post is what ends
                                                       // the test.
                                                       ASSERT_TRUE(object.canConvert<CaptureResult>());
                                                       received = object.value<CaptureResult>();
                                                   });
    Platform::NotificationCenter::shared().post(Platform::Notifications::captureFinished, QVariant::fromValue(sent));

    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->id, sent.id);
    // QImage shares its pixels between copies, and the key stays equal until one of them is
    // modified.
    EXPECT_EQ(received->image.cacheKey(), image.cacheKey()) << "the same image, not a copy";
    EXPECT_EQ(received->mode, CaptureMode::timed);
    EXPECT_EQ(received->displayID, DisplayId(7));
    EXPECT_EQ(received->date, sent.date);
    EXPECT_EQ(received->pixelScale, 2.0);
}
