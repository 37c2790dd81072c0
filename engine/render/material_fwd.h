#pragma once
// Materials are defined by the renderer; geometry only holds them.
#include <memory>

namespace engine {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
