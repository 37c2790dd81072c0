// The game's UI kit drawn for real: every widget in each of its states, the palette, the text and
// panel builders, every item icon in the four rarities in an overlay window with a tooltip, and
// the confirmation dialog over it. Written to render-out/ui_gallery_*.png and checked at pixels.
//
// Hover, press and focus exist once at a time, so each such state is its own frame: the gallery
// is drawn at rest, then once per state shot, and each shot's cell is copied into the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/service.h"
#include "engine/input/events.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/containers.h"
#include "engine/ui/gui.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture_rect.h"
#include "game/generated/content.h"
#include "game/items/item_icons.h"
#include "game/items/items.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/game_overlay_window.h"
#include "game/ui/item_tooltip.h"
#include "game/ui/ornate.h"
#include "game/ui/ui.h"
#include "game/ui/widgets.h"
#include "render/item_shapes.h"
#include "support/color_checks.h"
#include "support/pixel_probes.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Control;
using engine::Image;
using engine::Rect2;
using engine::Vec2;
using engine::json::Json;
using engine::test::RenderHarness;
using test_support::brightness;
using test_support::color_text;
namespace Ornate = game::Ornate;
namespace UI = game::UI;
namespace Widgets = game::Widgets;

constexpr int W = 1280;
constexpr int H = 720;
const Color BACKGROUND{0.13f, 0.12f, 0.13f, 1};

// One item icon, drawn to fit the control.
class IconCell : public Control {
public:
    explicit IconCell(game::Item item) : Control("Icon"), _item(std::move(item)) {
        set_custom_minimum_size({44, 44});
        set_mouse_filter(engine::MouseFilter::STOP);
    }

protected:
    void _draw(engine::DrawList& l) override {
        // A hairline in the rarity colour tells the four rows apart.
        l.rect_outline({Vec2{1, 1}, size() - Vec2{2, 2}}, game::Items::rarity_color(_item).with_alpha(0.7f),
                       1);
        game::Items::draw_icon(l, _item, size() * 0.5f, size().x / game::Items::ICON_CELL);
    }

private:
    game::Item _item;
};

// A scene with its own input and Gui in the harness's tree, drawn by the harness's runner.
class Gallery {
public:
    explicit Gallery(RenderHarness& h) : tree(h.tree()), _input_scope(input), _gui_scope(gui) {
        engine::set_ui_viewport_size({W, H});
        gui.attach(tree, input.dispatcher());
        layer = tree.root()->emplace_child<engine::CanvasLayer>("Gallery", 1);
        auto* bg = layer->emplace_child<engine::ColorRect>(BACKGROUND, "Background");
        bg->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        bg->set_mouse_filter(engine::MouseFilter::IGNORE);
        root = layer->emplace_child<Control>("Root");
        root->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        root->set_mouse_filter(engine::MouseFilter::IGNORE);
    }
    ~Gallery() {
        // The controls go while their Gui is still the installed one.
        tree.root()->free_child(layer);
        gui.detach();
    }

    template <class T, class... A>
    T* place(Rect2 r, A&&... args) {
        T* c = root->emplace_child<T>(std::forward<A>(args)...);
        c->set_offsets(r.position.x, r.position.y, r.end().x, r.end().y);
        return c;
    }
    template <class T>
    T* place_owned(Rect2 r, std::unique_ptr<T> c) {
        T* raw = root->add_child(std::move(c));
        raw->set_offsets(r.position.x, r.position.y, r.end().x, r.end().y);
        return raw;
    }

    // One frame of the runner: GUI, layout, canvas; a still picture (no time passes).
    Image render(RenderHarness& h) {
        h.runner().set_clear_color(BACKGROUND);
        return h.frame(0.0);
    }

    void move(Vec2 p, uint32_t buttons = 0) {
        input.inject(engine::MouseMotionEvent{.position = p, .buttons = buttons});
    }
    void press(Vec2 p, bool down) {
        input.inject(
            engine::MouseButtonEvent{.button = engine::MouseButton::LEFT, .position = p, .pressed = down});
    }

    engine::Input input;
    engine::Gui gui;
    engine::SceneTree& tree;
    engine::CanvasLayer* layer = nullptr;
    Control* root = nullptr;

private:
    engine::ScopedService<engine::Input> _input_scope;
    engine::ScopedService<engine::Gui> _gui_scope;
};

enum class Shot { HOVER, PRESS, FOCUS };

// Draws one frame per shot and copies the shot control's cell (with room for its glow) over
// `picture`.
void take_shots(Gallery& g, RenderHarness& h, Image& picture,
                const std::vector<std::pair<Control*, Shot>>& shots) {
    const Vec2 away{W - 2, H - 2};
    for (const auto& [c, shot] : shots) {
        g.gui.update_layout();
        Control* focus_target = c;
        if (auto* well = dynamic_cast<Widgets::Well*>(c)) focus_target = well->target;
        if (auto* frame = dynamic_cast<Widgets::FieldFrame*>(c)) focus_target = frame->field;
        const Vec2 point = focus_target->screen_rect().center();
        switch (shot) {
            case Shot::HOVER:
                g.move(point);
                break;
            case Shot::PRESS:
                g.move(point);
                g.press(point, true);
                break;
            case Shot::FOCUS:
                focus_target->grab_focus();
                break;
        }
        const Image frame = g.render(h);
        const Rect2 cell = c->screen_rect().grown(7);
        const int x0 = std::max(0, static_cast<int>(cell.position.x));
        const int y0 = std::max(0, static_cast<int>(cell.position.y));
        const int x1 = std::min(W, static_cast<int>(cell.end().x) + 1);
        const int y1 = std::min(H, static_cast<int>(cell.end().y) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) picture.set_pixel(x, y, frame.get_pixel(x, y));
        // Back to rest: let go off the control (no click), pointer away, no focus.
        if (shot == Shot::PRESS) {
            g.move(away, engine::mouse_button_mask(engine::MouseButton::LEFT));
            g.press(away, false);
        }
        g.move(away);
        g.gui.set_focus(nullptr);
    }
}

void check_probes(const Image& img, const std::vector<test_support::PixelProbe>& probes) {
    test_support::expect_pixels(img, probes, 4.0f / 255.0f);
}

// Straight-alpha "over" onto an opaque colour.
Color over(Color top, Color below) {
    return {top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
            top.b * top.a + below.b * (1 - top.a), 1};
}

TEST(UiGalleryRender, EveryWidgetInEachState) {
    RenderHarness h(W, H);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    Gallery g(h);

    // Columns: the state shown; rows: one widget kind each.
    const char* columns[] = {"rest", "hover", "pressed", "focus", "disabled", "other"};
    const float X0 = 130, PITCH = 190, CW = 176;
    auto col = [&](int i) { return X0 + PITCH * static_cast<float>(i); };
    for (int i = 0; i < 6; ++i) {
        auto l = Widgets::text_label(columns[i], 16, Widgets::TITLE_GOLD, true);
        g.place_owned<engine::Label>({col(i), 12, CW, 24}, std::move(l));
    }
    const char* rows[] = {"plaque", "marks",     "well",   "framed field",
                          "slider", "check box", "button", "text field"};
    const float ROW_Y[] = {48, 124, 192, 256, 324, 384, 444, 512};
    for (int r = 0; r < 8; ++r)
        g.place_owned<engine::Label>({12, ROW_Y[r] + 10, 110, 24}, UI::label(rows[r], 15, UI::TEXT_MUTED, 3));

    std::vector<std::pair<Control*, Shot>> shots;
    const Shot by_column[] = {Shot::HOVER, Shot::HOVER, Shot::PRESS, Shot::FOCUS};

    // Plaque buttons.
    std::vector<Widgets::PlaqueButton*> plaques;
    for (int i = 0; i < 5; ++i) {
        auto* p = g.place<Widgets::PlaqueButton>({col(i), ROW_Y[0], CW, 52}, "Yes");
        p->set_custom_minimum_size({CW, 52});
        plaques.push_back(p);
    }
    plaques[4]->set_disabled(true);
    // The sixth: at its own minimum size, as the front-end screens use them (it overhangs).
    g.place<Widgets::PlaqueButton>({col(5), ROW_Y[0] - 4, 0, 0}, "Play")->set_custom_minimum_size({176, 60});

    // Mark buttons: close, tick and bronze side by side in each cell.
    std::vector<std::array<Widgets::MarkButton*, 3>> marks;
    for (int i = 0; i < 5; ++i) {
        if (i == 3) continue;  // marks never take focus
        auto* close = g.place<Widgets::CloseButton>({col(i), ROW_Y[1] + 4, 32, 32});
        auto* tick = g.place<Widgets::TickButton>({col(i) + 44, ROW_Y[1] + 4, 32, 32});
        auto* bronze = g.place<Widgets::BronzeButton>({col(i) + 88, ROW_Y[1], 88, 40});
        bronze->set_custom_minimum_size({88, 40});
        bronze->set_text("Claim");
        marks.push_back({close, tick, bronze});
        if (i == 4)
            for (auto* m : marks.back()) m->set_disabled(true);
    }
    {
        auto notice = std::make_unique<Widgets::Notice>();
        auto* row = notice->emplace_child<engine::HBoxContainer>("Row");
        row->set_separation(8);
        row->add_child(Widgets::text_label("Invite?", 15))
            ->set_vertical_alignment(engine::VerticalAlignment::CENTER);
        row->emplace_child<Widgets::TickButton>();
        row->emplace_child<Widgets::CloseButton>();
        g.place_owned<Widgets::Notice>({col(3) - 8, ROW_Y[1] - 4, 0, 0}, std::move(notice));
    }

    // Wells around flat buttons.
    std::vector<Widgets::Well*> wells;
    for (int i = 0; i < 6; ++i) {
        auto b = std::make_unique<engine::Button>(i == 5 ? "Selected" : "Settings");
        Widgets::flat_button(*b);
        if (i == 4) b->set_disabled(true);
        auto* well = g.place_owned<Widgets::Well>({col(i), ROW_Y[2], CW, 44},
                                                  std::make_unique<Widgets::Well>(std::move(b)));
        wells.push_back(well);
    }
    wells[5]->set_selected(true);

    // Framed text fields.
    std::vector<Widgets::FieldFrame*> fields;
    for (int i = 0; i < 6; ++i) {
        if (i == 2) {  // a field has no pressed look
            fields.push_back(nullptr);
            continue;
        }
        auto edit = std::make_unique<engine::LineEdit>(i == 5 ? "" : "Ada");
        edit->set_font_size(18);
        if (i == 5) edit->set_placeholder("Your name");
        if (i == 4) edit->set_editable(false);
        fields.push_back(g.place_owned<Widgets::FieldFrame>(
            {col(i), ROW_Y[3], CW, 48}, std::make_unique<Widgets::FieldFrame>(std::move(edit))));
    }

    // Sliders in wells.
    std::vector<Widgets::Well*> sliders;
    for (int i = 0; i < 6; ++i) {
        auto s = std::make_unique<engine::HSlider>();
        Widgets::style_slider(*s);
        s->set_value(i == 5 ? 100 : 60);
        if (i == 4) s->set_disabled(true);
        sliders.push_back(g.place_owned<Widgets::Well>({col(i), ROW_Y[4], CW, 36},
                                                       std::make_unique<Widgets::Well>(std::move(s), 8, 6)));
    }

    // Check boxes with the ornate icons.
    std::vector<engine::CheckBox*> checks;
    for (int i = 0; i < 6; ++i) {
        auto* c = g.place<engine::CheckBox>({col(i), ROW_Y[5], CW, 32}, "Vsync");
        c->set_check_icon(false, Widgets::check_icon(false));
        c->set_check_icon(true, Widgets::check_icon(true));
        c->set_check_icon(false, Widgets::check_icon(false, true), true);
        c->set_check_icon(true, Widgets::check_icon(true, true), true);
        Widgets::flat_button(*c, 17);
        c->set_toggle_mode(true);
        if (i == 1 || i == 5) c->set_button_pressed(true);
        if (i == 4) c->set_disabled(true);
        checks.push_back(c);
    }

    // The palette's buttons and fields.
    std::vector<engine::Button*> buttons;
    for (int i = 0; i < 6; ++i) {
        auto* b = g.place<engine::Button>({col(i), ROW_Y[6], CW, 40}, i == 5 ? "Confirm" : "Buy");
        UI::style_button(*b, i == 5);
        if (i == 4) b->set_disabled(true);
        buttons.push_back(b);
    }
    std::vector<engine::LineEdit*> edits;
    for (int i = 0; i < 6; ++i) {
        if (i == 2 || i == 4) continue;
        auto* e = g.place<engine::LineEdit>({col(i), ROW_Y[7], CW, 40}, i == 5 ? "Hello there" : "");
        e->set_placeholder("Say something");
        UI::style_line_edit(*e);
        edits.push_back(e);
    }

    // Hover, press and focus: one frame each.
    for (int i = 1; i <= 3; ++i) {
        const Shot s = by_column[i];
        shots.push_back({plaques[static_cast<size_t>(i)], s});
        shots.push_back({wells[static_cast<size_t>(i)], s});
        if (fields[static_cast<size_t>(i)]) shots.push_back({fields[static_cast<size_t>(i)], s});
        shots.push_back({sliders[static_cast<size_t>(i)], s});
        shots.push_back({checks[static_cast<size_t>(i)], s});
        shots.push_back({buttons[static_cast<size_t>(i)], s});
        if (i != 3)
            for (auto* m : marks[static_cast<size_t>(i)]) shots.push_back({m, s});
    }
    shots.push_back({edits[1], Shot::HOVER});
    shots.push_back({edits[2], Shot::FOCUS});
    shots.push_back({plaques[4], Shot::HOVER});  // disabled: hovering changes nothing
    shots.push_back({marks[3][0], Shot::HOVER});

    g.gui.update_layout();
    Image picture = g.render(h);
    const Image rest = picture;
    take_shots(g, h, picture, shots);
    EXPECT_FALSE(h.save(picture, "ui_gallery_widgets").empty());

    // Plaques: paper brightens when lit, darkens when pressed and more when disabled.
    auto paper = [&](const Image& img, Widgets::PlaqueButton* p) {
        const Rect2 r = p->screen_rect();
        return RenderHarness::pixel(img, static_cast<int>(r.position.x + 64),
                                    static_cast<int>(r.position.y + 14));
    };
    const float rest_paper = brightness(paper(picture, plaques[0]));
    EXPECT_GT(brightness(paper(picture, plaques[1])), rest_paper) << "hovered";
    EXPECT_GT(brightness(paper(picture, plaques[3])), rest_paper) << "focused";
    EXPECT_LT(brightness(paper(picture, plaques[2])), rest_paper) << "pressed";
    EXPECT_LT(brightness(paper(picture, plaques[4])), brightness(paper(picture, plaques[2]))) << "disabled";
    const Color paper_rest = paper(picture, plaques[0]);
    EXPECT_GT(paper_rest.r, paper_rest.g);
    EXPECT_GT(paper_rest.g, paper_rest.b);
    // The glow shows just outside a lit plaque and nowhere around a resting or disabled one.
    auto beside = [&](Widgets::PlaqueButton* p) {
        const Rect2 r = p->screen_rect();
        return RenderHarness::pixel(picture, static_cast<int>(r.center().x),
                                    static_cast<int>(r.position.y - 2));
    };
    EXPECT_TRUE(RenderHarness::near(beside(plaques[0]), BACKGROUND));
    EXPECT_TRUE(RenderHarness::near(beside(plaques[4]), BACKGROUND));
    EXPECT_GT(beside(plaques[1]).r, BACKGROUND.r + 0.1f);
    EXPECT_GT(beside(plaques[3]).r, BACKGROUND.r + 0.1f);

    // Wells: fills by state, taken away from the text.
    auto well_fill = [&](Widgets::Well* w) {
        const Rect2 r = w->screen_rect();
        return RenderHarness::pixel(picture, static_cast<int>(r.position.x + 9),
                                    static_cast<int>(r.end().y - 9));
    };
    EXPECT_TRUE(
        RenderHarness::near(well_fill(wells[0]), over(Color{0.05f, 0.045f, 0.045f, 0.97f}, BACKGROUND)));
    EXPECT_TRUE(
        RenderHarness::near(well_fill(wells[1]), over(Color{0.09f, 0.08f, 0.075f, 0.97f}, BACKGROUND)))
        << color_text(well_fill(wells[1]));
    EXPECT_TRUE(RenderHarness::near(well_fill(wells[5]), over(Color{0.17f, 0.12f, 0.06f, 0.97f}, BACKGROUND)))
        << color_text(well_fill(wells[5]));
    EXPECT_LT(brightness(well_fill(wells[4])), brightness(well_fill(wells[0]))) << "the disabled veil";

    // Mark buttons: the pressed face is the darkest; a disabled mark is dim gold.
    auto face = [&](Widgets::MarkButton* m) {
        const Rect2 r = m->screen_rect();
        return RenderHarness::pixel(picture, static_cast<int>(r.position.x + 5),
                                    static_cast<int>(r.end().y - 5));
    };
    EXPECT_TRUE(RenderHarness::near(face(marks[0][0]), Color{0.07f, 0.055f, 0.045f, 1}));
    EXPECT_TRUE(RenderHarness::near(face(marks[1][0]), Color{0.16f, 0.11f, 0.06f, 1}));
    EXPECT_TRUE(RenderHarness::near(face(marks[2][0]), Color{0.04f, 0.03f, 0.025f, 1}));
    EXPECT_TRUE(RenderHarness::near(face(marks[3][0]), Color{0.05f, 0.04f, 0.035f, 1}))
        << "disabled ignores hover";

    // The shots changed only their cells: the resting plaque is the same pixel for pixel.
    EXPECT_EQ(paper(picture, plaques[0]), paper(rest, plaques[0]));
}

TEST(UiGalleryRender, PaletteTextAndPanels) {
    RenderHarness h(W, H);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    Gallery g(h);

    auto* plaque = g.place<Widgets::TitlePlaque>({0, 0, 0, 0}, "Gallery");
    g.gui.update_layout();
    const Vec2 plaque_size = plaque->size();
    plaque->set_offsets(20, 16, 20 + plaque_size.x, 16 + plaque_size.y);

    // A framed panel with a heading, a rule and serif text.
    auto* framed = g.place<engine::PanelContainer>({560, 16, 0, 0});
    Widgets::make_framed(*framed);
    auto* fc = framed->emplace_child<engine::VBoxContainer>("Column");
    fc->set_separation(10);
    fc->add_child(Widgets::heading("Heading", 34));
    fc->emplace_child<Widgets::Rule>(240.0f);
    fc->add_child(Widgets::text_label("Serif text for messages.", 18));
    fc->add_child(Widgets::text_label("A gold section label", 18, Widgets::TITLE_GOLD, true));

    // The flat panel with palette labels.
    auto* panel = g.place<engine::PanelContainer>({950, 16, 300, 0});
    panel->set_panel_style(UI::panel());
    auto* pc = panel->emplace_child<engine::VBoxContainer>("Column");
    pc->set_separation(8);
    pc->add_child(UI::label("Panel title", 22, UI::ACCENT, 4));
    auto divider = UI::rule(0);
    divider->set_h_size_flags(engine::SizeFlags::FILL);
    pc->add_child(std::move(divider));
    pc->add_child(UI::label("Gained 12 gold", 16, UI::GOOD, 3));
    pc->add_child(UI::label("Too poor", 16, UI::WARNING, 3));
    pc->add_child(UI::label("Inventory full", 16, UI::DANGER, 3));
    pc->add_child(UI::hint("Press E to talk"));

    // A notice, as the town's trade offers show.
    auto* notice = g.place<Widgets::Notice>({40, 190, 0, 0});
    auto* row = notice->emplace_child<engine::HBoxContainer>("Row");
    row->set_separation(10);
    row->add_child(Widgets::text_label("Ada wants to trade", 17))
        ->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    row->emplace_child<Widgets::TickButton>();
    row->emplace_child<Widgets::CloseButton>();

    // The palette: every named colour as a swatch with its name.
    const std::pair<const char*, Color> palette[] = {
        {"TEXT", UI::TEXT},
        {"TEXT_BRIGHT", UI::TEXT_BRIGHT},
        {"TEXT_MUTED", UI::TEXT_MUTED},
        {"TEXT_FAINT", UI::TEXT_FAINT},
        {"TEXT_DISABLED", UI::TEXT_DISABLED},
        {"OUTLINE", UI::OUTLINE},
        {"BACKDROP", UI::BACKDROP},
        {"PANEL", UI::PANEL},
        {"SURFACE", UI::SURFACE},
        {"SURFACE_HOVER", UI::SURFACE_HOVER},
        {"SURFACE_PRESSED", UI::SURFACE_PRESSED},
        {"SURFACE_SUNKEN", UI::SURFACE_SUNKEN},
        {"SHADOW", UI::SHADOW},
        {"BORDER", UI::BORDER},
        {"BORDER_STRONG", UI::BORDER_STRONG},
        {"BORDER_DISABLED", UI::BORDER_DISABLED},
        {"ACCENT", UI::ACCENT},
        {"ACCENT_DIM", UI::ACCENT_DIM},
        {"ACCENT_SURFACE", UI::ACCENT_SURFACE},
        {"DANGER", UI::DANGER},
        {"WARNING", UI::WARNING},
        {"GOOD", UI::GOOD},
    };
    // On a light strip, so the dark surface colours stand apart from each other.
    g.place<engine::ColorRect>({0, 440, W, 280}, Color{0.55f, 0.55f, 0.55f, 1});
    std::vector<std::pair<Vec2, Color>> swatches;
    for (size_t i = 0; i < std::size(palette); ++i) {
        const float x = 20 + 112 * static_cast<float>(i % 11);
        const float y = 460 + 120 * static_cast<float>(i / 11);
        g.place<engine::ColorRect>({x, y, 100, 60}, palette[i].second);
        g.place_owned<engine::Label>({x, y + 64, 110, 20},
                                     UI::label(palette[i].first, 11, UI::TEXT_BRIGHT, 3));
        swatches.push_back({Vec2{x + 50, y + 30}, palette[i].second});
    }
    // The kit's own icons at a readable size.
    int k = 0;
    for (bool checked : {false, true})
        for (bool hover : {false, true}) {
            auto* t = g.place<engine::TextureRect>({40 + 40 * static_cast<float>(k++), 300, 22, 22},
                                                   Widgets::check_icon(checked, hover));
            t->set_texture_filter(engine::TextureFilter::NEAREST);
        }
    for (bool bright : {false, true})
        g.place<engine::TextureRect>({40 + 40 * static_cast<float>(k++), 301, 20, 20},
                                     Widgets::diamond_icon(bright));

    const Image img = g.render(h);
    EXPECT_FALSE(h.save(img, "ui_gallery_palette").empty());

    const Color strip{0.55f, 0.55f, 0.55f, 1};
    for (const auto& [at, color] : swatches) {
        SCOPED_TRACE(color_text(color));
        EXPECT_TRUE(
            RenderHarness::near(RenderHarness::pixel(img, static_cast<int>(at.x), static_cast<int>(at.y)),
                                over(color, strip), 3.0f / 255));
    }
    // The framed panel's dark fill, the title plaque's gold band, the notice's face.
    const Rect2 f = framed->screen_rect();
    check_probes(
        img, {
                 {"framed panel fill", static_cast<int>(f.position.x + 14), static_cast<int>(f.end().y - 40),
                  over(Color{0.06f, 0.055f, 0.06f, 0.96f}, BACKGROUND)},
                 {"framed panel shadow", static_cast<int>(f.center().x), static_cast<int>(f.end().y + 4),
                  over(Color{0, 0, 0, 0.35f}, BACKGROUND)},
                 {"title plaque gold band", static_cast<int>(plaque->screen_rect().center().x),
                  static_cast<int>(plaque->screen_rect().position.y + 8 + 5), Ornate::GOLD},
             });
    const Rect2 n = notice->screen_rect();
    check_probes(img, {{"notice face", static_cast<int>(n.position.x + 30), static_cast<int>(n.end().y - 12),
                        over(Color{0.085f, 0.075f, 0.07f, 0.97f}, BACKGROUND)}});
}

// A framed window holding every item icon in the four rarities, a tooltip beside one slot, and
// then the confirmation dialog over it all.
TEST(UiGalleryRender, OverlayWindowTooltipAndDialog) {
    RenderHarness h(W, H);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    Gallery g(h);

    auto* window = g.root->emplace_child<game::GameOverlayWindow>("Satchel");
    window->set_offsets(30, 30, 30, 30);
    window->add_header(UI::label("68/68", 16, UI::TEXT_MUTED, 3));
    auto* grid = window->column->emplace_child<engine::GridContainer>(
        "Grid", static_cast<int>(test_support::ICON_SHAPES.size()));
    grid->set_h_separation(4);
    grid->set_v_separation(4);
    std::vector<Widgets::Well*> slots;
    for (int rarity = 0; rarity < 4; ++rarity)
        for (const std::string& shape : test_support::ICON_SHAPES) {
            const game::Item item{
                .name = "Item", .rarity = rarity, .tint = test_support::icon_tint(shape), .shape = shape};
            slots.push_back(
                grid->add_child(std::make_unique<Widgets::Well>(std::make_unique<IconCell>(item))));
        }
    slots[2 * test_support::ICON_SHAPES.size() + 4]->set_selected(true);
    window->column->add_child(UI::hint("Click an item to use it  ·  I or Esc to close", 13));

    auto* tooltip = g.root->emplace_child<game::ItemTooltip>();
    const game::Item cap{.name = "Gilded Tricorne",
                         .rarity = 3,
                         .slot = "hat",
                         .shape = "tricorne",
                         .stats = {"+12 Max Life", "+4% Move Speed", "+2 Armor"}};
    g.gui.update_layout();
    Widgets::Well* anchor =
        slots[3 * test_support::ICON_SHAPES.size() + test_support::ICON_SHAPES.size() - 1];
    tooltip->show_item(cap, anchor, false, "Click to equip");
    g.tree.process_frame(0.016);

    const Image img = g.render(h);
    EXPECT_FALSE(h.save(img, "ui_gallery_window").empty());
    const Rect2 wr = window->screen_rect();
    const Rect2 tr = tooltip->screen_rect();
    // Beside the last slot of the bottom row there is no room on the right: it flips to the left.
    EXPECT_FLOAT_EQ(tr.position.x, anchor->screen_rect().position.x - tr.size.x - game::ItemTooltip::GAP);
    EXPECT_FLOAT_EQ(tr.position.y, anchor->screen_rect().position.y);
    const Color panel_bg = over(UI::PANEL, BACKGROUND);
    check_probes(img, {
                          {"bronze frame's dark outline", static_cast<int>(wr.center().x),
                           static_cast<int>(wr.end().y - 1), Ornate::IRON_DEEP, 8.0f / 255},
                          {"window background inside the frame", static_cast<int>(wr.position.x + 14),
                           static_cast<int>(wr.center().y), panel_bg},
                          {"tooltip's sunken face", static_cast<int>(tr.position.x + 4),
                           static_cast<int>(tr.end().y - 4), over(UI::SURFACE_SUNKEN, BACKGROUND)},
                      });

    // Now the question over it: the screen dims; the panel stands framed in the middle.
    auto* dialog = g.tree.root()->emplace_child<game::ConfirmDialog>();
    ASSERT_TRUE(dialog->ask("Discard the Gilded Tricorne?", "It will be gone for good.", [](bool) {}));
    const Image asked = g.render(h);
    EXPECT_FALSE(h.save(asked, "ui_gallery_dialog").empty());
    const Color dim = over(UI::BACKDROP.with_alpha(0.72f), BACKGROUND);
    check_probes(asked, {{"dimmed background", W - 10, H - 10, dim}});
    // The dimmed window is darker than it was, and the Yes button (focused) glows gold above itself.
    const Rect2 yes = dialog->yes_button()->screen_rect();
    const Color glow =
        RenderHarness::pixel(asked, static_cast<int>(yes.center().x), static_cast<int>(yes.position.y - 2));
    EXPECT_GT(glow.r, glow.b + 0.1f) << color_text(glow);
    const Color paper_yes = RenderHarness::pixel(asked, static_cast<int>(yes.position.x + 64),
                                                 static_cast<int>(yes.position.y + 14));
    const Rect2 no = dialog->no_button()->screen_rect();
    const Color paper_no = RenderHarness::pixel(asked, static_cast<int>(no.position.x + 64),
                                                static_cast<int>(no.position.y + 14));
    EXPECT_GT(brightness(paper_yes), brightness(paper_no)) << "Yes has focus";
    g.tree.root()->free_child(dialog);
}

}  // namespace
