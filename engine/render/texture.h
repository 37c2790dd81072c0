#pragma once
// A 2D texture: CPU pixels plus a GL object uploaded lazily by the renderer on the main
// thread. Replacing the image in place bumps the revision, so the renderer re-uploads.
#include <cstdint>
#include <memory>

#include "engine/render/image.h"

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

    int width() const { return _image.width(); }
    int height() const { return _image.height(); }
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
    uint64_t _revision = 1;
    uint64_t _id;
};

}  // namespace engine
