/*
 * Drives a bus table through its public calls and checks how single settings are stored and read
 * back, and how they combine into one linear gain. A bus names its send by string, so a send can
 * point at a bus that is added later or does not exist. The gain test follows those names from a
 * leaf through a middle bus to Master, building a fresh table for each case.
 */
#include "engine/audio/audio_buses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using engine::AudioBuses;

// Adds a bus named `name` sending to `send`, as the settings do on demand.
int add(AudioBuses& a, const std::string& name, const std::string& send, double db = 0.0, bool mute = false) {
    EXPECT_TRUE(a.add_bus());
    // A new bus goes to the end of the table, so its index has to be read before another one is
    // added.
    const int i = a.bus_count() - 1;
    a.set_bus_name(i, name);
    a.set_bus_send(i, send);
    a.set_bus_volume_db(i, db);
    a.set_bus_mute(i, mute);
    return i;
}

TEST(AudioBuses, StartsWithMasterAndCreatesBusesOnDemand) {
    AudioBuses a;
    ASSERT_EQ(a.bus_count(), 1);
    EXPECT_EQ(a.bus_name(0), "Master");
    EXPECT_EQ(a.bus_index("Master"), 0);
    EXPECT_EQ(a.bus_index("Music"), -1);
    const int music = add(a, "Music", "Master", -6.0, true);
    EXPECT_EQ(a.bus_index("Music"), music);
    EXPECT_EQ(a.bus_send(music), "Master");
    EXPECT_TRUE(a.bus_mute(music));
    EXPECT_DOUBLE_EQ(a.bus_volume_db(music), -6.0);
    EXPECT_FALSE(a.bus_mute(0));

    // Indices that name no bus change nothing and read as defaults.
    for (int bad : {-1, a.bus_count(), 1000}) {
        a.set_bus_name(bad, "Ghost");
        a.set_bus_mute(bad, true);
        a.set_bus_volume_db(bad, -3.0);
        a.set_bus_send(bad, "Master");
        EXPECT_EQ(a.bus_name(bad), "");
        EXPECT_EQ(a.bus_send(bad), "");
        EXPECT_FALSE(a.bus_mute(bad));
        EXPECT_EQ(a.bus_volume_db(bad), 0.0);
        EXPECT_EQ(a.linear_gain(bad), 0.0f);
    }
    EXPECT_EQ(a.bus_index("Ghost"), -1);
    // NaN is refused and the earlier -6.0 stays; once stored, it would turn the product of each
    // chain through this bus into NaN.
    a.set_bus_volume_db(music, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(a.bus_volume_db(music), -6.0);

    while (a.bus_count() < AudioBuses::MAX_BUSES) ASSERT_TRUE(a.add_bus());
    EXPECT_FALSE(a.add_bus());
    EXPECT_EQ(a.bus_count(), AudioBuses::MAX_BUSES);
}

TEST(AudioBuses, GainMultipliesDownTheSendChain) {
    struct Case {
        const char* name;
        double master_db;
        bool master_mute;
        double mid_db;
        bool mid_mute;
        const char* mid_send;
        double leaf_db;
        bool leaf_mute;
        const char* leaf_send;
        float leaf_gain;
    };
    // Gain is the product of 10^(dB/20) along the chain: -20 dB is 0.1 and 20*log10(0.5) is 0.5,
    // so "chain multiplies" gives 0.1 * 0.5 * 0.1 = 0.005. In the loop case Leaf and Mid count
    // once each, 0.1 * 0.1 = 0.01; Master at -20 dB is not reached, or the result would be 0.001.
    const Case cases[] = {
        {"unity", 0, false, 0, false, "Master", 0, false, "Mid", 1.0f},
        {"half on the leaf", 0, false, 0, false, "Master", 20 * std::log10(0.5), false, "Mid", 0.5f},
        {"chain multiplies", -20, false, 20 * std::log10(0.5), false, "Master", -20, false, "Mid", 0.005f},
        {"leaf straight to master", -20, false, -40, false, "Master", 0, false, "Master", 0.1f},
        {"master muted", 0, true, 0, false, "Master", 0, false, "Mid", 0.0f},
        {"middle muted", 0, false, 0, true, "Master", 0, false, "Mid", 0.0f},
        {"silent by decibels", 0, false, 0, false, "Master", -80, false, "Mid", 1e-4f},
        {"unknown send goes to master", -20, false, -40, false, "Master", 0, false, "Nowhere", 0.1f},
        {"empty send goes to master", -20, false, -40, false, "Master", 0, false, "", 0.1f},
        {"a loop ends at the repeat", -20, false, -20, false, "Leaf", -20, false, "Mid", 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioBuses a;
        a.set_bus_volume_db(0, c.master_db);
        a.set_bus_mute(0, c.master_mute);
        const int mid = add(a, "Mid", c.mid_send, c.mid_db, c.mid_mute);
        const int leaf = add(a, "Leaf", c.leaf_send, c.leaf_db, c.leaf_mute);
        // A fresh unnamed bus must not capture empty sends.
        ASSERT_TRUE(a.add_bus());
        // -60 dB is a factor of 0.001, so a wrongly chosen unnamed bus would pull the empty-send
        // case far below its 0.1.
        a.set_bus_volume_db(a.bus_count() - 1, -60.0);
        // The absolute 1e-6 leaves the muted cases, whose expected gain is 0, some tolerance.
        EXPECT_NEAR(a.linear_gain(leaf), c.leaf_gain, 1e-6f + c.leaf_gain * 1e-5f);
        EXPECT_GE(a.linear_gain(mid), 0.0f);
    }
}

}  // namespace
