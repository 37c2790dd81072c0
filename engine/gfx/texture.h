#pragma once
// A 2D texture: CPU pixels plus a GL object uploaded lazily by the renderer on the main
// thread. Replacing the image in place bumps the revision, so the renderer re-uploads.
#include <cstdint>
#include <memory>

#include "engine/gfx/image.h"

namespace engine {

enum class TextureFilter { NEAREST, LINEAR };

class Texture {
public:
    explicit Texture(Image image, TextureFilter filter = TextureFilter::LINEAR, bool repeat = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> create(Image image, TextureFilter filter = TextureFilter::LINEAR,
                                           bool repeat = false) {
        return std::make_shared<Texture>(std::move(image), filter, repeat);
    }
    // A texture whose pixels exist only on the GPU (what an offscreen view renders into): no CPU
    // image, width() and height() give the GPU size, and the GL backend binds it but never
    // uploads it. Whoever renders into it sets gl_name and registers it with the live context
    // (gl_resources.h); the texture releases the name when it dies, as any other.
    static std::shared_ptr<Texture> create_gpu_owned(int width, int height,
                                                     TextureFilter filter = TextureFilter::LINEAR);

    int width() const { return _gpu_owned ? _gpu_width : _image.width(); }
    int height() const { return _gpu_owned ? _gpu_height : _image.height(); }
    bool gpu_owned() const { return _gpu_owned; }
    // The size of a GPU-owned texture's storage (its owner reallocates it); ignored otherwise.
    void set_gpu_size(int width, int height);
    const Image& image() const { return _image; }
    void replace(Image image);
    // Writes into the CPU copy and marks the texture for re-upload (e.g. a glyph atlas).
    Image& edit_image() {
        ++_revision;
        return _image;
    }
    TextureFilter filter() const { return _filter; }
    void set_filter(TextureFilter f) {
        _filter = f;
        ++_revision;
    }
    bool repeat() const { return _repeat; }
    uint64_t revision() const { return _revision; }
    // A process-unique id (draw batching keys on it).
    uint64_t id() const { return _id; }

    // Renderer-side state; only the GL backend reads or writes these.
    uint32_t gl_name = 0;
    uint64_t gl_revision = 0;

private:
    Image _image;
    TextureFilter _filter;
    bool _repeat;
    bool _gpu_owned = false;
    int _gpu_width = 0;
    int _gpu_height = 0;
    uint64_t _revision = 1;
    uint64_t _id;
};

}  // namespace engine
