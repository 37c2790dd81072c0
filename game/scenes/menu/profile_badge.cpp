/*
 * Sizes and paints the badge from a user name copied out of the session when it is built. Layout
 * asks for a width through _minimum_size(), and drawing then cuts the name again to the width it
 * really got; both measure with the same bold serif font and _fit(). The frame and medal need no
 * font, so they appear even when the text has to be left out.
 */
#include "game/scenes/menu/profile_badge.h"

#include <algorithm>

#include "engine/text/utf8.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/label.h"
#include "game/session.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"

namespace game {

namespace {

constexpr const char* ELLIPSIS = "\xE2\x80\xA6";
constexpr engine::Color CAPTION_COLOUR{0.74f, 0.68f, 0.56f};
constexpr engine::Color FILL{0.035f, 0.032f, 0.035f, 0.96f};
constexpr engine::Color NAME_SHADOW{0.16f, 0.09f, 0.03f, 0.9f};

}  // namespace

ProfileBadge::ProfileBadge() : engine::Control("ProfileBadge"), _username(session().username) {
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

std::string ProfileBadge::_fit(const engine::Font& font, std::string_view text, int size_px,
                               float max_width) {
    if (font.string_width(text, size_px) <= max_width) return std::string(text);
    std::u32string chars = engine::utf8::decode(text);
    // Rebuilt from `chars` on each call, so the loop measures the shortened name with the ellipsis
    // included, not the bare letters.
    auto with_ellipsis = [&] { return engine::utf8::encode(chars) + ELLIPSIS; };
    while (chars.size() > 1 && font.string_width(with_ellipsis(), size_px) > max_width) chars.pop_back();
    return with_ellipsis();
}

std::string ProfileBadge::initial() const {
    if (_username.empty()) return "";
    size_t pos = 0;
    // Reads one whole code point from byte 0, so a name starting with "é" gives that letter and
    // not half of its two bytes.
    const char32_t first = engine::utf8::decode_next(_username, pos);
    return engine::text::to_upper(engine::utf8::encode(first));
}

float ProfileBadge::_text_width() const {
    auto regular = Ornate::serif(false);
    auto bold = Ornate::serif(true);
    const float caption = regular ? regular->string_width(CAPTION, CAPTION_SIZE) : 0.0f;
    // The name is cut before it is measured, so a long one cannot stretch the badge: a name
    // filling TEXT_MAX gives 58 + 220 + 16 = 294 wide.
    const float name =
        bold ? bold->string_width(_fit(*bold, _username, NAME_SIZE, TEXT_MAX), NAME_SIZE) : 0.0f;
    return std::max(caption, name);
}

engine::Vec2 ProfileBadge::_minimum_size() const {
    return {_text_left() + _text_width() + INSET, HEIGHT};
}

std::string ProfileBadge::shown_name() const {
    auto bold = Ornate::serif(true);
    if (!bold) return _username;
    // Undoes the sum in _minimum_size(): 294 wide leaves 294 - 58 - 16 = 220. A badge narrower
    // than 74 would go negative, hence the floor at 0.
    const float block = std::max(0.0f, size().x - _text_left() - INSET);
    return _fit(*bold, _username, NAME_SIZE, block);
}

void ProfileBadge::_draw(engine::DrawList& ci) {
    const engine::Vec2 s = size();
    const engine::Rect2 whole{{0, 0}, s};
    ci.rect(Ornate::shrunk(whole, -6), engine::Color{0, 0, 0, 0.35f});
    const engine::Rect2 inner = Ornate::frame(ci, whole, 4);
    ci.rect(inner, FILL);
    Ornate::corner(ci, {0, 0}, {1, 1}, 12, 6);
    Ornate::corner(ci, {s.x, 0}, {-1, 1}, 12, 6);
    Ornate::corner(ci, {0, s.y}, {1, -1}, 12, 6);
    Ornate::corner(ci, {s.x, s.y}, {-1, -1}, 12, 6);

    // The medal.
    const engine::Vec2 centre{INSET + MEDAL / 2, s.y / 2};
    const float r = MEDAL / 2;
    ci.circle(centre, r, Ornate::IRON_DEEP);
    Ornate::ring(ci, centre, r - 3.5f, r - 1.0f, Ornate::GOLD);
    // With r = 16 this disc of radius 12 covers the iron one, leaving the gold ring from 12.5 to
    // 15 between thin iron edges.
    ci.circle(centre, r - 4.0f, engine::Color{0.02f, 0.018f, 0.02f});
    auto bold = Ornate::serif(true);
    auto regular = Ornate::serif(false);
    if (bold) {
        const std::string letter = initial();
        const float w = bold->string_width(letter, INITIAL_SIZE);
        // Centres the letter's full height: ascent 15 and descent 5 put the baseline 5 below the
        // centre, with 10 above and 10 below.
        const float baseline = centre.y + (bold->ascent(INITIAL_SIZE) - bold->descent(INITIAL_SIZE)) / 2;
        ci.text(bold, {centre.x - w / 2, baseline}, letter, INITIAL_SIZE, Ornate::GOLD_HI);
    }

    // Caption over name, one block centred vertically.
    if (!regular || !bold) return;
    const float caption_h = regular->ascent(CAPTION_SIZE) + regular->descent(CAPTION_SIZE);
    const float name_h = bold->ascent(NAME_SIZE) + bold->descent(NAME_SIZE);
    const float top = (s.y - (caption_h + 2 + name_h)) / 2;
    const float x = _text_left();
    ci.text(regular, {x, top + regular->ascent(CAPTION_SIZE)}, CAPTION, CAPTION_SIZE, CAPTION_COLOUR);
    const std::string name = shown_name();
    const float name_baseline = top + caption_h + 2 + bold->ascent(NAME_SIZE);
    // The shadow goes first, one pixel lower, so the gold name covers it.
    ci.text(bold, {x, name_baseline + 1}, name, NAME_SIZE, NAME_SHADOW);
    ci.text(bold, {x, name_baseline}, name, NAME_SIZE, Widgets::TITLE_GOLD);
}

}  // namespace game
