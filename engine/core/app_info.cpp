/*
 * Reads the installed AppInfo through the service slot on each call.
 */
#include "engine/core/app_info.h"

namespace engine {

const AppInfo& app_info() {
    return ServiceSlot<AppInfo>::get();
}

}  // namespace engine
