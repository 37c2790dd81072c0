/*
 * Checks the recording display and audio servers, and how a scoped service puts them in place of
 * the process-wide ones. A setter on a recorder changes what the matching getter returns and also
 * adds a line of text to calls(), so the tests compare both the final state and the order of
 * calls. In the last test the recorders are declared outside the block that holds the scopes, so
 * they outlive their installation.
 */
#include "engine/platform/display.h"
#include "engine/audio/audio_buses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::RecordingAudio;
using engine::RecordingDisplay;
using Calls = std::vector<std::string>;

TEST(RecordingDisplay, KeepsWhatWasSetAndRecordsInOrder) {
    RecordingDisplay d({.headless = false, .web = true, .screen = {2560, 1440}});
    EXPECT_FALSE(d.is_headless());
    EXPECT_TRUE(d.is_web());
    // The window starts at a size of its own, not at the 2560x1440 given for the screen.
    EXPECT_EQ(d.window_size(), (engine::Size2i{1280, 720}));
    d.set_window_mode(engine::WindowModeKind::FULLSCREEN);
    d.set_window_size({800, 600});
    d.set_window_position({-5, 7});
    d.set_vsync(engine::VSync::ADAPTIVE);
    d.set_emulate_touch_from_mouse(true);
    EXPECT_EQ(d.calls(),
              (Calls{"set_window_mode FULLSCREEN", "set_window_size 800x600", "set_window_position -5,7",
                     "set_vsync ADAPTIVE", "set_emulate_touch_from_mouse true"}));
    EXPECT_EQ(d.window_mode(), engine::WindowModeKind::FULLSCREEN);
    EXPECT_EQ(d.window_size(), (engine::Size2i{800, 600}));
    EXPECT_EQ(d.window_position(), (engine::Point2i{-5, 7}));
    EXPECT_EQ(d.vsync(), engine::VSync::ADAPTIVE);
    EXPECT_EQ(d.screen_size(), (engine::Size2i{2560, 1440}));
    EXPECT_TRUE(d.emulate_touch_from_mouse());
}

TEST(RecordingAudio, BusesAndBadIndices) {
    // The limit of 2 counts the Master bus that is there from the start, so one add succeeds and
    // the next returns false.
    RecordingAudio a(2);
    ASSERT_EQ(a.bus_count(), 1);
    EXPECT_EQ(a.bus_index("Master"), 0);
    EXPECT_EQ(a.bus_index("Music"), -1);
    EXPECT_TRUE(a.add_bus());
    EXPECT_FALSE(a.add_bus());  // at the limit
    a.set_bus_name(1, "Music");
    a.set_bus_send(1, "Master");
    a.set_bus_volume_db(1, -6.0206);
    a.set_bus_mute(5, true);  // no such bus: ignored
    a.set_bus_name(-1, "Ghost");
    EXPECT_EQ(a.bus_index("Music"), 1);
    EXPECT_EQ(a.bus_send(1), "Master");
    EXPECT_NEAR(a.bus_volume_db(1), -6.0206, 1e-9);
    // Reading a bus that does not exist gives a neutral value, false here and an empty name below.
    EXPECT_FALSE(a.bus_mute(5));
    EXPECT_EQ(a.bus_name(9), "");
    EXPECT_EQ(a.bus_index("Ghost"), -1);
    // Calls without effect are logged too: the refused second add_bus and the setters for buses 5
    // and -1. The log shortens the volume to -6.02, while the getter above still gives -6.0206.
    EXPECT_EQ(a.calls(),
              (Calls{"add_bus", "add_bus", "set_bus_name 1 Music", "set_bus_send 1 Master",
                     "set_bus_volume_db 1 -6.02", "set_bus_mute 5 true", "set_bus_name -1 Ghost"}));
}

TEST(DisplayServers, InstallAndRestoreDefaults) {
    EXPECT_TRUE(engine::display().is_headless());
    EXPECT_EQ(engine::audio().bus_index("Master"), 0);
    RecordingDisplay mine({.headless = false});
    RecordingAudio audio;
    {
        engine::ScopedService<engine::DisplayServer> display_scope(mine);
        engine::ScopedService<engine::AudioServer> audio_scope(audio);
        EXPECT_EQ(&engine::display(), &mine);
        EXPECT_EQ(&engine::audio(), &audio);
    }
    // The scopes have ended, so the accessors must no longer refer to the two local recorders.
    EXPECT_NE(&engine::display(), &mine);
    EXPECT_TRUE(engine::display().is_headless());
    EXPECT_NE(&engine::audio(), &audio);
}

}  // namespace
