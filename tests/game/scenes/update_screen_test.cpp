#include "game/scenes/update/update_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/api/version_check.h"
#include "game/ui/widgets.h"
#include "game/version.h"
#include "support/front_end_fixture.h"

namespace {

using game::UpdateScreen;
using State = game::UpdateScreen::State;
namespace Key = engine::Key;

class Update : public test_support::FrontEndFixture {
protected:
    UpdateScreen* open_update(bool web = false) {
        set_platform([&](engine::PlatformInfo& p) { p.web = web; });
        open(std::make_unique<UpdateScreen>());
        auto* s = current<UpdateScreen>();
        EXPECT_NE(s, nullptr);
        return s;
    }
    // The captions of the plaque buttons shown now, top to bottom.
    static std::vector<std::string> shown_buttons(UpdateScreen* s) {
        std::vector<std::string> out;
        for (game::Widgets::PlaqueButton* b : {s->retry_button(), s->download_button(), s->quit_button()})
            if (b && b->is_visible()) out.push_back(b->label());
        return out;
    }
    bool esc_quits() {
        quit.clear();
        key(Key::ESCAPE);
        return quit.requested();
    }
};

TEST(UpdateScreenSizes, MegabytesWithOneDecimal) {
    EXPECT_EQ(UpdateScreen::size_text(0), "0.0 MB");
    EXPECT_EQ(UpdateScreen::size_text(1048576), "1.0 MB");
    EXPECT_EQ(UpdateScreen::size_text(1572864), "1.5 MB");
    EXPECT_EQ(UpdateScreen::size_text(52428), "0.0 MB");
    EXPECT_EQ(UpdateScreen::size_text(52429), "0.1 MB");
    EXPECT_EQ(UpdateScreen::size_text(int64_t{3} << 30), "3072.0 MB");
}

TEST(UpdateScreenPlatforms, OnlyDesktopSystemsRestart) {
    struct Case {
        std::string os;
        bool web;
        bool mobile;
        bool restarts;
    };
    const std::vector<Case> cases = {
        {"Linux", false, false, true},    {"Windows", false, false, true}, {"macOS", false, false, true},
        {"Android", false, true, false},  {"iOS", false, true, false},     {"Linux", true, false, false},
        {"FreeBSD", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os + (c.web ? " web" : ""));
        engine::PlatformInfo info;
        info.os_name = c.os;
        info.web = c.web;
        info.mobile = c.mobile;
        engine::ScopedService<engine::PlatformInfo> slot(info);
        EXPECT_EQ(UpdateScreen::restarts_here(), c.restarts);
    }
}

TEST_F(Update, WithoutANewestVersionItIsOutOfDateAtOnce) {
    ASSERT_TRUE(latest.value.empty());
    UpdateScreen* s = open_update();
    // Answered before the screen's first frame: no manifest was asked for.
    EXPECT_EQ(s->state(), State::OUT_OF_DATE);
    EXPECT_EQ(s->heading()->text(), UpdateScreen::OUT_OF_DATE);
    EXPECT_EQ(s->hint()->text(), UpdateScreen::MANUAL_HINT);
    EXPECT_TRUE(s->hint()->is_visible());
    EXPECT_FALSE(s->bar()->is_visible());
    EXPECT_EQ(s->latest_line(), nullptr) << "no announced version, no line";
    EXPECT_EQ(shown_buttons(s), std::vector<std::string>{"Quit"});
    EXPECT_EQ(focused(), s->quit_button());
    EXPECT_EQ(s->find_descendant(game::Version::CORNER_NAME) != nullptr, !game::Version::text().empty());
    EXPECT_TRUE(backend.sent.empty()) << "nothing goes to the backend either";
    run_for(0.5);
    EXPECT_EQ(s->state(), State::OUT_OF_DATE);
    EXPECT_TRUE(esc_quits());
}

TEST_F(Update, TheWebBuildHasNoButtonAtAllAndEscStillQuits) {
    latest.value = "1.1.0";
    UpdateScreen* s = open_update(/*web=*/true);
    EXPECT_EQ(s->state(), State::OUT_OF_DATE) << "the web build never fetches";
    EXPECT_EQ(s->hint()->text(), UpdateScreen::MANUAL_HINT);
    EXPECT_EQ(s->quit_button(), nullptr);
    EXPECT_TRUE(shown_buttons(s).empty());
    ASSERT_NE(s->latest_line(), nullptr);
    EXPECT_EQ(s->latest_line()->text(), "Current version: 1.1.0");
    EXPECT_TRUE(esc_quits());
}

TEST_F(Update, TheProgressBarIsTheKitsIronAndGold) {
    UpdateScreen* s = open_update();
    engine::ProgressBar* bar = s->bar();
    EXPECT_FALSE(bar->show_percentage());
    EXPECT_EQ(bar->min_value(), 0.0);
    EXPECT_EQ(bar->max_value(), 1.0);
    EXPECT_EQ(bar->combined_minimum_size(),
              (engine::Vec2{UpdateScreen::BAR_WIDTH, UpdateScreen::BAR_HEIGHT}));
}

}  // namespace
