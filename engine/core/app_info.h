#pragma once
// What the application tells the engine about itself: its name, its window's title, the user
// agent of its HTTP requests and the name of its user data folder. The application installs its
// own first of all (ServiceSlot<AppInfo>); the engine carries no product name of its own, so
// without one these neutral values answer.
#include <string>

#include "engine/core/service.h"

namespace engine {

struct AppInfo {
    std::string name = "app";
    std::string window_title = "app";
    std::string user_agent = "app";
    std::string data_folder = "app";
};

const AppInfo& app_info();

}  // namespace engine
