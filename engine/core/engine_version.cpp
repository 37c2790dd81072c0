/*
 * Formats the three version numbers with dots, so {1, 0, 0} gives "1.0.0".
 */
#include "engine/core/engine_version.h"

#include "engine/core/log.h"

namespace engine {

std::string engine_version_text() {
    return strformat("%d.%d.%d", ENGINE_VERSION.major, ENGINE_VERSION.minor, ENGINE_VERSION.patch);
}

}  // namespace engine
