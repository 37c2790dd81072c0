#pragma once
// Where the backend lives: its base URL and every address derived from it. Nothing is
// cached; each call resolves the base afresh.
#include <string>
#include <string_view>

namespace game::Backend {

inline constexpr std::string_view LOCAL_URL = "http://127.0.0.1:7847";
inline constexpr std::string_view BAKED_URL_PATH = "backend_url.txt";
inline constexpr std::string_view API_PREFIX = "/api/v0";

std::string base_url();
std::string api_url(std::string_view path);
std::string sign_up_url();
std::string town_url();
std::string party_url();
std::string chat_url();

// The realtime address of a channel path below the prefix ("/town", "/party", "/chat").
std::string realtime_url(std::string_view channel_path);

}  // namespace game::Backend
