#pragma once
// The ornate half of the UI kit: custom-drawn controls in the iron, bronze and gold look, and the
// builders that restyle ordinary controls to match. Every widget here switches off the toolkit's
// own backgrounds, borders and focus rings and draws itself with the Ornate primitives.
//
// They combine in three ways:
// - a framed panel: a PanelContainer whose panel style is `frame_margins(...)` and whose own
//   drawing is `draw_frame` (`make_framed` wires both);
// - a well: a control inside a `Well`, which draws the frame and the hover, focus, selection and
//   disabled look of what it holds (a `flat_button` draws only its text, so it always sits in one);
// - a notice: a `Notice` holding a row with a text label and the small mark buttons.
//
// Fonts: the plaque button, the title plaque and `heading` use the bold serif; the framed field,
// `text_label` (bold on request) and `flat_button` the regular serif; the bronze button's caption
// the default font at 16 px.
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/slider.h"
#include "engine/ui/style_box.h"

namespace game::Widgets {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;

// The plaque button's lettering.
inline constexpr Color INK{0.24f, 0.15f, 0.07f};
// The title plaque's lettering and `heading`; also for gold section labels.
inline constexpr Color TITLE_GOLD{0.96f, 0.8f, 0.46f};

// An empty style that only keeps content margins (`x` left and right, `y` top and bottom).
std::shared_ptr<engine::StyleBoxEmpty> frame_margins(float x = 30, float y = 28);
// The big dialog frame over a panel of `size`: a shadow 8 px beyond it, the iron frame, the dark
// fill and four gold corner brackets.
void draw_frame(DrawList& ci, Vec2 size);
// Makes `panel` a framed panel: `frame_margins(x, y)` as its panel style, `draw_frame` as its
// own drawing (before its children).
void make_framed(engine::PanelContainer& panel, float x = 30, float y = 28);
// A 22 by 22 check box square, ticked when `checked`, gold-edged when `hover`.
std::shared_ptr<engine::Texture> check_icon(bool checked, bool hover = false);
// A 20 by 20 gold diamond, brighter when `bright`, with a dark centre.
std::shared_ptr<engine::Texture> diamond_icon(bool bright);
// A centred, pointer-transparent bold serif title in TITLE_GOLD with a dark outline and a
// shadow 3 px below.
std::unique_ptr<engine::Label> heading(const std::string& text, int font_size = 46);
// A pointer-transparent serif label with a dark outline.
std::unique_ptr<engine::Label> text_label(const std::string& text, int font_size = 18,
                                          Color color = Color{0.9f, 0.86f, 0.76f}, bool bold = false);
// Restyles `button` as bare serif text (no background, no focus ring): for buttons in a Well.
void flat_button(engine::Button& button, int font_size = 19);
// Restyles a horizontal slider: dark iron track, gold fill, diamond grabbers, no focus ring.
void style_slider(engine::HSlider& slider);
// Restyles a progress bar as a dark iron track with a deep-iron border and a gold fill inside
// it, over the range 0 to 1, without the percentage text.
void style_progress(engine::ProgressBar& bar);

// The large parchment push button with iron end caps; takes keyboard, gamepad and click focus.
class PlaqueButton : public engine::Button {
public:
    explicit PlaqueButton(std::string text_ = "");

    const std::string& label() const { return _label; }
    void set_label(std::string text);
    int font_size = 24;

    // The look of the current state (what `_draw` uses).
    bool is_lit() const;
    bool is_down() const;
    Color tint() const;
    Color ink() const;

protected:
    void _draw(DrawList& ci) override;

private:
    std::string _label;
};

// A column of plaque buttons (a menu's or an overlay's top page): each added centred, named after
// its caption and listed in `buttons`; found again by its caption (null when none has it).
PlaqueButton* add_plaque(engine::Node& column, const std::string& caption,
                         std::vector<PlaqueButton*>& buttons);
PlaqueButton* find_plaque(const std::vector<PlaqueButton*>& buttons, const std::string& caption);

// A small bronze push button that never takes focus; subclasses draw the mark.
class MarkButton : public engine::Button {
public:
    MarkButton();

    // The look of the current state (what `_draw` uses).
    bool is_down() const;
    bool is_lit() const;
    Color bronze() const;
    Color face() const;
    Color mark() const;

protected:
    void _draw(DrawList& ci) override;
    // `rect` is the whole button; `shift` is (1, 1) while pressed; `mark` the state's colour.
    virtual void _draw_mark(DrawList& /*ci*/, const Rect2& /*rect*/, Vec2 /*shift*/, Color /*mark*/) {}
};

// A gold cross.
class CloseButton : public MarkButton {
protected:
    void _draw_mark(DrawList& ci, const Rect2& rect, Vec2 shift, Color mark) override;
};

// A gold tick.
class TickButton : public MarkButton {
protected:
    void _draw_mark(DrawList& ci, const Rect2& rect, Vec2 shift, Color mark) override;
};

// A 200 by 40 bronze button whose caption (the button's own `text`) is drawn as its mark, in the
// default font at 16 px.
class BronzeButton : public MarkButton {
public:
    BronzeButton();

protected:
    void _draw_mark(DrawList& ci, const Rect2& rect, Vec2 shift, Color mark) override;
};

// A large hexagonal iron-and-gold title with spikes; sized from its text when made.
class TitlePlaque : public engine::Control {
public:
    explicit TitlePlaque(std::string text_ = "", int font_size_ = 76);

    // Meant to be given at construction: the minimum size is measured only then.
    std::string text;
    int font_size = 76;

protected:
    void _draw(DrawList& ci) override;
};

// A gold hairline fading out at both ends, with a diamond in the middle; 14 px high.
class Rule : public engine::Control {
public:
    explicit Rule(float width = 320.0f);

protected:
    void _draw(DrawList& ci) override;
};

// A single-line text field in an iron frame, in the serif font.
class FieldFrame : public engine::MarginContainer {
public:
    explicit FieldFrame(std::unique_ptr<engine::LineEdit> field_);

    engine::LineEdit* field;

    bool is_hovered_field() const { return _hover; }

protected:
    void _draw(DrawList& ci) override;

private:
    bool _hover = false;
};

// A framed well around one control, showing its hover, focus, selection and disabled state.
// It does not watch the target's `disabled`: an owner that changes it calls `queue_redraw`.
class Well : public engine::MarginContainer {
public:
    explicit Well(std::unique_ptr<engine::Control> target_, int pad_x = 4, int pad_y = 4);

    engine::Control* target;

    bool selected() const { return _selected; }
    void set_selected(bool selected);
    bool is_hovered_target() const { return _hover; }
    // Only a disabled button counts.
    bool is_target_disabled() const;

protected:
    void _draw(DrawList& ci) override;

private:
    bool _selected = false;
    bool _hover = false;
};

// A small framed plate with two spikes on top, for one-line notices with mark buttons.
class Notice : public engine::PanelContainer {
public:
    Notice();

protected:
    void _draw(DrawList& ci) override;
};

}  // namespace game::Widgets
