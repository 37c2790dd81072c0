/*
 * Checks that an App fills every listed service slot while it lives and restores the earlier
 * contents when it is destroyed. The test records each slot's pointer, builds a headless App in an
 * inner block, and compares the slots inside that block and again after it. In between it checks
 * that the accessors reflect the settings passed in and that a run releases the scene tree. The
 * order matters: the snapshot must come after the outer platform is installed and before the App
 * exists.
 */
#include "engine/app/app.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"

#ifndef HOLLOWQUINCE_ASSETS_DIR
// Used when the build defines no folder; being relative, it depends on the working directory.
#define HOLLOWQUINCE_ASSETS_DIR "assets"
#endif

namespace {

using engine::ServiceSlot;

// The getter looks the slot up at each call, so one list serves before, during and after the App.
// Returning const void* lets services of unrelated types be compared by address.
struct Slot {
    const char* name;
    std::function<const void*()> installed;
};

// Every engine service the App makes, read through its slot.
const std::vector<Slot>& engine_slots() {
    static const std::vector<Slot> slots = {
        {"app info", [] { return ServiceSlot<engine::AppInfo>::current(); }},
        {"platform", [] { return ServiceSlot<engine::PlatformInfo>::current(); }},
        {"data folder", [] { return ServiceSlot<engine::DataFolder>::current(); }},
        {"resources", [] { return ServiceSlot<engine::Resources>::current(); }},
        {"render counters", [] { return ServiceSlot<engine::RenderCounters>::current(); }},
        {"background loader", [] { return ServiceSlot<engine::BackgroundLoader>::current(); }},
        {"audio", [] { return ServiceSlot<engine::AudioServer>::current(); }},
        {"display", [] { return ServiceSlot<engine::DisplayServer>::current(); }},
        {"input", [] { return ServiceSlot<engine::Input>::current(); }},
        {"gui", [] { return ServiceSlot<engine::Gui>::current(); }},
        {"screens", [] { return ServiceSlot<engine::Screens>::current(); }},
    };
    return slots;
}

engine::AppInfo probe_info() {
    engine::AppInfo info;
    info.name = "probe";
    info.window_title = "Probe";
    info.user_agent = "probe-agent/1";
    info.data_folder = "probe-data";
    return info;
}

TEST(App, InstallsTheEngineServicesForItsLifeAndGivesTheEarlierOnesBack) {
    // What a test had installed before the App comes back after it.
    engine::PlatformInfo outer;
    // A recognisable value, so the last checks can tell that this very instance is back.
    outer.os_name = "outer";
    engine::ScopedService<engine::PlatformInfo> outer_scope(outer);
    std::vector<const void*> before;
    // Entry i belongs to slot i, which the loops below rely on.
    for (const Slot& s : engine_slots()) before.push_back(s.installed());

    {
        engine::PlatformInfo headless;
        headless.headless = true;
        engine::App app(probe_info(), headless, HOLLOWQUINCE_ASSETS_DIR);
        for (size_t i = 0; i < engine_slots().size(); ++i) {
            EXPECT_NE(engine_slots()[i].installed(), nullptr) << engine_slots()[i].name;
            // Not null is too weak for a slot that was already filled: the platform slot held
            // `outer`, and the App must have replaced it.
            EXPECT_NE(engine_slots()[i].installed(), before[i]) << engine_slots()[i].name;
        }
        // The accessors answer the App's instances, set up from what it was given.
        EXPECT_EQ(engine::app_info().user_agent, "probe-agent/1");
        EXPECT_TRUE(engine::platform().headless);
        EXPECT_TRUE(app.headless());
        EXPECT_TRUE(engine::display().is_headless());
        const std::string folder = engine::files::user_data_dir();
        // Compares just the ending, as the parent folder differs between machines.
        EXPECT_EQ(folder.substr(folder.size() - std::string("/probe-data").size()), "/probe-data");
        EXPECT_TRUE(engine::resources::exists("shaders/cutaway.glsl")) << "mounted from the packaged folder";
        EXPECT_EQ(engine::screens().tree(), &app.tree());
        EXPECT_EQ(engine::gui().tree(), &app.tree());

        // A headless run with no frame count makes one frame and frees the scene.
        app.tree().root()->emplace_child<engine::Node>("screen");
        EXPECT_EQ(app.run(std::nullopt), 0);
        EXPECT_EQ(engine::render_counters().last().frames, 1u);
        // The App is still alive here, so it is the end of the run that detaches the tree from
        // both services, not the destructor.
        EXPECT_EQ(engine::screens().tree(), nullptr);
        EXPECT_EQ(engine::gui().tree(), nullptr);
    }

    // The App was destroyed at the closing brace above, so each slot must hold its recorded
    // pointer again, null included.
    for (size_t i = 0; i < engine_slots().size(); ++i)
        EXPECT_EQ(engine_slots()[i].installed(), before[i]) << engine_slots()[i].name;
    EXPECT_EQ(engine::platform().os_name, "outer");
    EXPECT_FALSE(engine::resources::is_ready()) << "the App's resources went with it";
}

}  // namespace
