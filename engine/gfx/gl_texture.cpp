/*
 * Gives a Texture its GL object when it is first bound and keeps the two in step. bind_texture()
 * checks the stored name against the registry, makes a new one if needed, and calls upload() when
 * gl_revision differs from the texture's revision. Textures marked gpu_owned() take a separate
 * path that binds their rendered contents and refreshes only the filter. allocate_target_storage()
 * works on bare names and knows nothing of Texture or the registry.
 */
#include "engine/gfx/gl_texture.h"

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"

namespace engine::gl {

namespace {

// Writes to whatever is bound to GL_TEXTURE_2D on the active unit, so bind_texture() must bind the
// texture's name first.
void upload(Texture& texture) {
    const Image& image = texture.image();
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    static const uint8_t transparent[4] = {0, 0, 0, 0};
    const uint8_t* pixels = transparent;
    int w = 1, h = 1;
    if (!image.empty()) {
        // Too large on either side falls back to the single transparent pixel. With a limit of
        // 8192, a 10000x100 image is stored as 1x1. The revision is still recorded at the end, so
        // the warning comes once per revision rather than at every bind.
        if (image.width() > max_size || image.height() > max_size) {
            log::warn(strformat("texture: %dx%d is beyond this GPU's %d; drawn transparent", image.width(),
                                image.height(), max_size));
        } else {
            pixels = image.data().data();
            w = image.width();
            h = image.height();
        }
    }
    // Image rows are tightly packed, so GL must not expect padding left over from another
    // alignment setting.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const GLint filter = texture.filter() == TextureFilter::NEAREST ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    texture.gl_revision = texture.revision();
}

}  // namespace

bool bind_texture(Texture& texture, int unit) {
    if (!context_current()) return false;
    // The unit is chosen before any bind, since glBindTexture and the parameter calls act on the
    // active unit. It stays active afterwards.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    if (texture.gpu_owned()) {
        // Its pixels are whatever its owner rendered: bind them, never upload over them. A name
        // from another context (or none yet) binds nothing until the owner renders again.
        if (texture.gl_name == 0 || !texture_name_valid(texture.gl_name, texture.id())) {
            glBindTexture(GL_TEXTURE_2D, 0);
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, texture.gl_name);
        if (texture.gl_revision != texture.revision()) {
            const GLint filter = texture.filter() == TextureFilter::NEAREST ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            texture.gl_revision = texture.revision();
        }
        return true;
    }
    // A name from an earlier context is dead; in this one the number may be someone else's.
    if (texture.gl_name != 0 && !texture_name_valid(texture.gl_name, texture.id())) {
        // The name is forgotten, not deleted: deleting it here could destroy an object that now
        // carries the same number.
        texture.gl_name = 0;
        texture.gl_revision = 0;
    }
    if (texture.gl_name == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0) return false;
        texture.gl_name = name;
        texture.gl_revision = 0;
        // Without this entry the next bind would take the name for a dead one and create another
        // object.
        register_texture(name, texture.id());
    }
    glBindTexture(GL_TEXTURE_2D, texture.gl_name);
    if (texture.gl_revision != texture.revision()) upload(texture);
    return true;
}

void unbind_texture(int unit) {
    if (!context_current()) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Needs a current context, which it does not check. It binds on whichever unit is active and so
// replaces that unit's 2D texture. The null pixel pointer reserves storage with undefined
// contents, so the target must be cleared or fully drawn before it is sampled.
void allocate_target_storage(unsigned int name, int internal_format, unsigned int format, unsigned int type,
                             int width, int height, int filter) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace engine::gl
