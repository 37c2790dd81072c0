#pragma once
// The update screen, shown when the backend says this build is out of date. It asks the release
// store for the newest version's pack or build, downloads and installs it, then restarts where
// the platform allows; otherwise it tells the player what to do by hand or offers the build in
// the browser.
//
// States (status heading, hint, bar, buttons):
//   checking       "Checking for an update…", -, hidden, Quit
//   out of date    "This build is out of date.", MANUAL_HINT, hidden, Quit
//   browser offer  "A new version is ready.", BROWSER_HINT, hidden, Download and Quit
//   downloading    "Downloading update…", "<size> MB", from 0, Quit
//   failed         "The update could not be downloaded.", FAILED_HINT, hidden,
//                  Retry, Download (when the entry names a build URL) and Quit
//   restarting     "Update installed.", "Restarting…", full, none (desktop systems)
//   installed      "Update installed.", INSTALLED_HINT, full, Quit (every other system)
// Quit is never shown on the web build; Esc quits in every state.
#include <string>

#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "game/api/patch.h"
#include "game/scenes/screen.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class UpdateScreen : public Screen {
public:
    enum class State { CHECKING, OUT_OF_DATE, BROWSER_OFFER, DOWNLOADING, FAILED, RESTARTING, INSTALLED };

    static constexpr double RESTART_DELAY_SEC = 1.2;
    static constexpr const char* CHECKING = "Checking for an update…";
    static constexpr const char* OUT_OF_DATE = "This build is out of date.";
    static constexpr const char* MANUAL_HINT = "Close the game and update it manually.";
    static constexpr const char* READY = "A new version is ready.";
    static constexpr const char* BROWSER_HINT = "Download and install it, then open the game again.";
    static constexpr const char* DOWNLOADING = "Downloading update…";
    static constexpr const char* FAILED = "The update could not be downloaded.";
    static constexpr const char* FAILED_HINT = "Try again, or close the game and update it manually.";
    static constexpr const char* INSTALLED = "Update installed.";
    static constexpr const char* RESTARTING_HINT = "Restarting…";
    static constexpr const char* INSTALLED_HINT = "Close the game and open it again to play.";
    static constexpr float BAR_WIDTH = 340.0f;
    static constexpr float BAR_HEIGHT = 14.0f;

    UpdateScreen();

    // "%.1f MB": `bytes` in mebibytes with one decimal.
    static std::string size_text(int64_t bytes);
    // Windows, macOS and Linux, outside the web build: where an installed update restarts.
    static bool restarts_here();

    State state() const { return _state; }
    const Patch::patch_entry& entry() const { return _entry; }

    // The parts, for tests.
    engine::Label* heading() const { return _heading; }
    engine::Label* hint() const { return _hint; }
    engine::Label* latest_line() const { return _latest; }
    engine::ProgressBar* bar() const { return _bar; }
    Widgets::PlaqueButton* retry_button() const { return _retry; }
    Widgets::PlaqueButton* download_button() const { return _download; }
    Widgets::PlaqueButton* quit_button() const { return _quit; }

protected:
    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(engine::InputEvent& event) override;

private:
    // Status, hint (hidden when empty) and bar always change together.
    void _show(State state, const char* status, const std::string& hint, bool bar);
    void _on_entry(const Patch::patch_entry& entry);
    void _start_download();
    void _on_downloaded(bool ok);

    State _state = State::CHECKING;
    Patch::patch_entry _entry;
    // Which download the callbacks belong to: a callback of an earlier one changes nothing.
    int _attempt = 0;
    double _restart_in = 0.0;

    engine::Label* _heading = nullptr;
    engine::Label* _hint = nullptr;
    engine::Label* _latest = nullptr;
    engine::ProgressBar* _bar = nullptr;
    Widgets::PlaqueButton* _retry = nullptr;
    Widgets::PlaqueButton* _download = nullptr;
    Widgets::PlaqueButton* _quit = nullptr;
};

}  // namespace game
