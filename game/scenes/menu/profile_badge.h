#pragma once
// The signed-in player's badge in the menu's corner: a medal with the name's first letter, the
// caption "Signed in" and the name, shortened with "…" to fit. Text is measured and cut by code
// points, never bytes. The user name is read once, when the badge is made.
#include <memory>
#include <string>
#include <string_view>

#include "engine/text/font.h"
#include "engine/ui/control.h"

namespace game {

class ProfileBadge : public engine::Control {
public:
    static constexpr const char* CAPTION = "Signed in";
    static constexpr int CAPTION_SIZE = 12;
    static constexpr int NAME_SIZE = 20;
    static constexpr float HEIGHT = 70;
    static constexpr float INSET = 16;
    static constexpr float MEDAL = 32;
    static constexpr float GAP = 10;
    static constexpr float TEXT_MAX = 220;
    static constexpr int INITIAL_SIZE = 16;

    ProfileBadge();

    const std::string& username() const { return _username; }
    // The name as drawn in the badge (shortened to its text block).
    std::string shown_name() const;
    // The first character of the name, upper-cased ("" for no name).
    std::string initial() const;

    // `text` whole when it fits `max_width` at `size_px`; otherwise characters come off its end,
    // one at a time, while more than one remains and the rest with "…" is still too wide; the
    // result ends in "…". At least one character always stays.
    static std::string _fit(const engine::Font& font, std::string_view text, int size_px, float max_width);

protected:
    engine::Vec2 _minimum_size() const override;
    void _draw(engine::DrawList& ci) override;

private:
    float _text_left() const { return INSET + MEDAL + GAP; }
    float _text_width() const;

    std::string _username;
};

}  // namespace game
