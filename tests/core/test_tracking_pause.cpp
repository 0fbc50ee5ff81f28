// SPDX-License-Identifier: GPL-3.0-or-later
// Pausing from the tray and setting time away apart decide where a sample goes.
#include <gtest/gtest.h>

#include "core/tracking_pause.h"

using namespace dwellmark::core;

TEST(TrackingPause, TimedPauseEndsByItselfAndResumeEndsAny)
{
    constexpr std::int64_t t = 1'700'000'000;
    TrackingPause pause;
    EXPECT_FALSE(pause.isPaused(t));
    EXPECT_EQ(pause.endsAt(t), std::nullopt);

    pause.pauseFor(t, 900);
    EXPECT_TRUE(pause.isPaused(t));
    EXPECT_TRUE(pause.isPaused(t + 899));
    EXPECT_EQ(pause.endsAt(t + 10), std::optional<std::int64_t>(t + 900));
    EXPECT_FALSE(pause.isPaused(t + 900));
    EXPECT_EQ(pause.endsAt(t + 900), std::nullopt);

    // A new choice replaces the one before, whichever was longer.
    pause.pauseFor(t, 3600);
    pause.pauseFor(t + 60, 900);
    EXPECT_FALSE(pause.isPaused(t + 960));

    pause.pauseUntilResumed();
    EXPECT_TRUE(pause.isPaused(t + 1'000'000));
    EXPECT_EQ(pause.endsAt(t), std::nullopt);
    pause.resume();
    EXPECT_FALSE(pause.isPaused(t));

    pause.pauseFor(t, 3600);
    pause.resume();
    EXPECT_FALSE(pause.isPaused(t + 1));
}

TEST(TrackingPause, WhereASampleGoes)
{
    struct Case {
        bool paused, optionOn, away;
        SampleCharge expected;
    };
    const Case cases[] = {
        {false, false, false, SampleCharge::Window},
        // With the option off the desktop's idle state changes nothing.
        {false, false, true, SampleCharge::Window},
        {false, true, false, SampleCharge::Window},
        {false, true, true, SampleCharge::Away},
        {true, false, false, SampleCharge::Paused},
        {true, true, true, SampleCharge::Paused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideSampleCharge(c.paused, c.optionOn, c.away), c.expected)
            << c.paused << c.optionOn << c.away;
    }
}
