/*
 * Resolves the backend's base address and builds the REST and realtime addresses on it. The user
 * arguments are asked first, then the other arguments, then the baked text file, and LOCAL_URL
 * answers when none of them gives a value.
 */
#include "game/api/backend.h"

#include <vector>

#include "engine/core/platform.h"
#include "engine/io/resources.h"

namespace game::Backend {

namespace {

constexpr std::string_view ARG_PREFIX = "--backend-url=";

std::string drop_one_trailing_slash(std::string text) {
    if (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

std::string from_args(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg.rfind(ARG_PREFIX, 0) == 0) return drop_one_trailing_slash(arg.substr(ARG_PREFIX.size()));
    }
    return "";
}

bool starts_with(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string base_url() {
    // The first argument with the prefix decides its source; an empty value falls through.
    if (auto url = from_args(engine::platform().user_args); !url.empty()) return url;
    if (auto url = from_args(engine::platform().args); !url.empty()) return url;
    if (auto baked = engine::resources::read_text_trimmed(std::string(BAKED_URL_PATH))) {
        if (auto url = drop_one_trailing_slash(*baked); !url.empty()) return url;
    }
    return std::string(LOCAL_URL);
}

std::string api_url(std::string_view path) {
    return base_url() + std::string(API_PREFIX) + std::string(path);
}

// Sign-up sits directly under the base, outside API_PREFIX.
std::string sign_up_url() {
    return base_url() + "/sign-up";
}

std::string realtime_url(std::string_view channel_path) {
    std::string base = base_url();
    if (starts_with(base, "https://")) {
        base = "wss://" + base.substr(8);
    } else if (starts_with(base, "http://")) {
        base = "ws://" + base.substr(7);
    }
    return base + std::string(API_PREFIX) + std::string(channel_path);
}

std::string town_url() {
    return realtime_url("/town");
}
std::string party_url() {
    return realtime_url("/party");
}
std::string chat_url() {
    return realtime_url("/chat");
}

}  // namespace game::Backend
