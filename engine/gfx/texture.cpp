#include "engine/gfx/texture.h"

#include <atomic>

#include "engine/gfx/gl_resources.h"

namespace engine {

namespace {
uint64_t next_texture_id() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}
}  // namespace

Texture::Texture(Image image, TextureFilter filter, bool repeat)
    : _image(std::move(image)), _filter(filter), _repeat(repeat), _id(next_texture_id()) {}

Texture::~Texture() {
    // The GL object may belong to a context that is gone, or this may run off the main
    // thread: the registry decides, and the renderer deletes on its next frame.
    if (gl_name != 0) gl::release_texture(gl_name, _id);
}

std::shared_ptr<Texture> Texture::create_gpu_owned(int width, int height, TextureFilter filter) {
    auto texture = std::make_shared<Texture>(Image{}, filter, false);
    texture->_gpu_owned = true;
    texture->set_gpu_size(width, height);
    return texture;
}

void Texture::set_gpu_size(int width, int height) {
    if (!_gpu_owned) return;
    _gpu_width = width > 0 ? width : 0;
    _gpu_height = height > 0 ? height : 0;
}

void Texture::replace(Image image) {
    _image = std::move(image);
    ++_revision;
}

}  // namespace engine
