#pragma once
// The map-loading screen every journey passes through. It resolves the map named in the
// session, asks the backend to build it (up to three attempts, 1.5 s apart; a 4xx ends the
// attempts) while the play scene loads in the background, and hands the built map to the
// play scene once it has been on screen for at least 0.6 s. When the backend cannot build the
// map it goes back to the main menu with the hand-off reset.
//
// An id that names no map is replaced by a theme that needs no item to enter (as a portal
// would roll), so an unknown id never sends the player where the backend refuses.
#include <memory>
#include <string>

#include "engine/core/background_loader.h"
#include "engine/io/json.h"
#include "engine/ui/label.h"
#include "game/scenes/screen.h"

namespace game {

class MapLoadingScreen : public Screen {
public:
    static constexpr double MIN_DISPLAY_SEC = 0.6;
    static constexpr int FETCH_ATTEMPTS = 3;
    static constexpr double RETRY_SEC = 1.5;
    static constexpr const char* RETRYING = "Can't reach the server. Trying again...";
    static constexpr const char* GIVING_UP = "The map could not be built. Back to the menu...";
    static constexpr engine::Color BACKDROP{0.05f, 0.045f, 0.06f};

    // How the play scene loads in the background (work off the main thread, then a finishing
    // step on it that makes the screen).
    struct Load {
        engine::BackgroundLoader::CpuWork work;
        engine::BackgroundLoader::Finish finish;
    };
    static Load play_scene_load();
    // Where the play scene's switches lead: "map_loading" to a new map-loading screen, "menu"
    // to the main menu, at the end of the frame. Any other name stays put and logs an error.
    static void switch_from_play(const std::string& scene_name);

    explicit MapLoadingScreen(Load load = play_scene_load());

    // State, for tests.
    const std::string& map_id() const { return _map_id; }
    int attempts() const { return _attempts; }
    bool accepted() const { return !_accepted.is_null(); }
    // The background load has ended, one way or the other.
    bool load_settled() const { return _play != nullptr || _load_failed; }
    engine::Label* title() const { return _title; }
    engine::Label* subtitle() const { return _subtitle; }
    engine::Label* status() const { return _status; }
    engine::Label* hint() const { return _hint; }

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    enum class After { NOTHING, RETRY, GIVE_UP };

    void _build_widgets(const std::string& name, const std::string& loading_text);
    void _attempt();
    void _on_reply(int code, const engine::json::Json& data, int attempt);
    void _poll_load();
    void _give_up();

    Load _load;
    engine::Ticket _ticket;
    std::string _map_id;
    double _elapsed = 0.0;
    std::unique_ptr<engine::Node> _play;
    bool _load_failed = false;
    engine::json::Json _accepted;
    int _attempts = 0;
    double _wait = 0.0;
    After _after = After::NOTHING;
    bool _done = false;
    engine::Label* _title = nullptr;
    engine::Label* _subtitle = nullptr;
    engine::Label* _status = nullptr;
    engine::Label* _hint = nullptr;
};

}  // namespace game
