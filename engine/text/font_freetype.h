#pragma once
// A Font drawn by FreeType: one face, a strike per pixel size with its glyph caches, and glyph
// atlas pages (white RGB, coverage in alpha) that the canvas draws from. Only the main thread
// uses fonts; nothing here locks.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/font.h"

namespace engine {

class FreeTypeFont final : public Font {
public:
    static constexpr int MIN_SIZE_PX = 1;
    static constexpr int MAX_SIZE_PX = 512;
    static constexpr int MAX_OUTLINE_PX = 128;
    static constexpr int ATLAS_PAGE_SIZE = 1024;

    // Null (with a log line) when the file or bytes are not a font FreeType reads.
    static std::shared_ptr<FreeTypeFont> open_file(const std::string& path, int face_index = 0);
    // `name` only labels log lines; the bytes are kept for the face's lifetime.
    static std::shared_ptr<FreeTypeFont> open_memory(std::string bytes, const std::string& name,
                                                     int face_index = 0);

    ~FreeTypeFont() override;
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    float ascent(int size_px) const override;
    float descent(int size_px) const override;
    float line_height(int size_px) const override;
    float string_width(std::string_view utf8, int size_px) const override;
    float layout_line(std::string_view utf8, int size_px, int outline_px,
                      std::vector<GlyphQuad>& out) override;
    std::string family() const override;

    bool has_kerning() const;
    // The pixel size actually used for a requested one: 0 for sizes below 1 (nothing drawn),
    // else clamped to MIN_SIZE_PX..MAX_SIZE_PX.
    static int effective_size(int size_px);
    int atlas_page_count() const;
    const Texture* atlas_page(int index) const;

    struct State;

private:
    explicit FreeTypeFont(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

}  // namespace engine
