/*
 * Covers the two readers behind the reduced-motion setting, an environment value and the output of
 * GNOME's animation switch, and then the combined answer.
 */
#include "DesignSystem/ReduceMotion.h"

#include <gtest/gtest.h>

namespace {

TEST(ReduceMotion, EnvironmentValue)
{
    struct Case {
        const char* value;
        // Empty means the variable gives no answer, as with a blank value; "maybe" does answer,
        // with false.
        std::optional<bool> result;
    };
    for (const Case& c : {Case{"1", true}, Case{"true", true}, Case{" YES\n", true}, Case{"On", true},
                          Case{"0", false}, Case{"false", false}, Case{"off", false}, Case{"maybe", false},
                          Case{"", std::nullopt}, Case{"  ", std::nullopt}}) {
        EXPECT_EQ(ReduceMotion::fromEnvironment(QByteArray(c.value)), c.result) << '"' << c.value << '"';
    }
}

TEST(ReduceMotion, GnomeAnimationsSwitchedOffMeansReduce)
{
    // The sense is inverted: animations off means reduce. Empty output leaves motion on.
    EXPECT_TRUE(ReduceMotion::fromGnomeEnableAnimations(QStringLiteral("false\n")));
    EXPECT_FALSE(ReduceMotion::fromGnomeEnableAnimations(QStringLiteral("true\n")));
    EXPECT_FALSE(ReduceMotion::fromGnomeEnableAnimations(QString()));
}

TEST(ReduceMotion, EnvironmentOfTheTestsDecides)
{
    // The test runner sets MORVEX_REDUCE_MOTION=0, which must win over the desktop's setting.
    EXPECT_FALSE(ReduceMotion::enabled());
}

} // namespace
