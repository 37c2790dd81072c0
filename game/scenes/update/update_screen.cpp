/*
 * Builds the screen's widgets once, then moves them from state to state as the patch callbacks
 * report back. The fetch started in _ready leads to _on_entry, which stops at a manual hint,
 * offers the browser or starts a download; _on_downloaded then ends in a failure that can be
 * retried, a countdown finished by _process, or a request to reopen the game. _state decides
 * whether a late reply still counts, and _entry keeps the fetched patch for the retry, the browser
 * button and the restart. _show changes state, texts and bar together, while the buttons are left
 * to its callers.
 */
#include "game/scenes/update/update_screen.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/platform/url_opener.h"
#include "engine/text/utf8.h"
#include "game/api/version_check.h"
#include "game/scenes/front_end_frame.h"
#include "game/ui/widgets.h"
#include "game/version.h"

namespace game {

namespace {

constexpr double BYTES_PER_MB = 1048576.0;
// The backend's text is shown, not trusted: a version is a short name, and a reply of megabytes
// would otherwise be laid out whole.
constexpr size_t MAX_LATEST_SHOWN = 64;

std::string shown_version(const std::string& text) {
    // The limit counts UTF-8 characters, not bytes, so accented names are not cut early. A text of
    // exactly 64 passes unchanged; one of 65 is shortened and ends in "…", spelled below as its
    // three bytes.
    if (engine::utf8::count(text) <= MAX_LATEST_SHOWN) return text;
    return engine::utf8::shorten(text, MAX_LATEST_SHOWN) + "\xE2\x80\xA6";
}

// Hands back the label it was given, so the constructor can create, name and store one in a single
// expression.
engine::Label* centred(engine::Label* label, const char* name) {
    label->set_name(name);
    label->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    return label;
}

Widgets::PlaqueButton* plaque(engine::VBoxContainer& column, const char* caption) {
    auto* b = column.emplace_child<Widgets::PlaqueButton>(caption);
    // The caption doubles as the node's name, so changing a button's text also changes the name it
    // is found by.
    b->set_name(caption);
    b->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    return b;
}

}  // namespace

std::string UpdateScreen::size_text(int64_t bytes) {
    // For example, 1572864 bytes give "1.5 MB".
    return engine::strformat("%.1f MB", static_cast<double>(bytes) / BYTES_PER_MB);
}

bool UpdateScreen::restarts_here() {
    const engine::PlatformInfo& p = engine::platform();
    // These flags outrank the system name: a browser running on Windows still counts as a place
    // without restart.
    if (p.web || p.mobile) return false;
    return p.os_name == "Windows" || p.os_name == "macOS" || p.os_name == "Linux";
}

UpdateScreen::UpdateScreen() : Screen("Update") {
    FrontEnd::add_backdrop(*this);
    engine::VBoxContainer* column = FrontEnd::add_title_column(*this);
    _heading = centred(column->add_child(Widgets::heading(CHECKING, 30)), "Heading");
    _hint = centred(column->add_child(Widgets::text_label("", 18)), "Hint");
    _hint->hide();
    // The newest version the backend announced, as it stood when the screen was made; the corner
    // label shows the running build's.
    if (!VersionCheck::latest().empty()) {
        // Without an announced version this line is not created, and latest_line() stays null.
        _latest = centred(column->add_child(Widgets::text_label(
                              "Current version: " + shown_version(VersionCheck::latest()), 16)),
                          "Latest");
    }
    _bar = column->emplace_child<engine::ProgressBar>("Progress");
    Widgets::style_progress(*_bar);
    _bar->set_custom_minimum_size({BAR_WIDTH, BAR_HEIGHT});
    _bar->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    _bar->set_mouse_filter(engine::MouseFilter::IGNORE);
    _bar->hide();
    auto* gap = column->emplace_child<engine::Control>("Gap");
    gap->set_custom_minimum_size({0, 10});
    gap->set_mouse_filter(engine::MouseFilter::IGNORE);

    _retry = plaque(*column, "Retry");
    _retry->hide();
    _retry->pressed.connect([this] {
        // The same entry again: no new manifest.
        if (_state == State::FAILED) _start_download();
    });
    _download = plaque(*column, "Download");
    _download->hide();
    // One button serves both the browser offer and a failed download. Pressing it leaves the state
    // alone, so the player can press it again.
    _download->pressed.connect([this] {
        if (!_entry.build_url.empty()) engine::open_url(_entry.build_url);
    });
    // On the web build _quit stays null, which is why each later use tests the pointer first.
    if (!engine::platform().web) {
        _quit = plaque(*column, "Quit");
        _quit->pressed.connect([] { engine::quit_request().request(); });
    }
    Version::add_corner(*this);
}

void UpdateScreen::_ready() {
    if (_quit) _quit->grab_focus();
    // This has to come before the fetch: an answer given during that call would otherwise have its
    // state overwritten with CHECKING.
    _show(State::CHECKING, CHECKING, "", false);
    // An empty or unusable version answers at once, without asking the network.
    Patch::fetch(this, VersionCheck::latest(), [this](const Patch::patch_entry& entry) { _on_entry(entry); });
}

void UpdateScreen::_show(State state, const char* status, const std::string& hint, bool bar) {
    _state = state;
    _heading->set_text(status);
    _hint->set_text(hint);
    _hint->set_visible(!hint.empty());
    _bar->set_visible(bar);
}

void UpdateScreen::_on_entry(const Patch::patch_entry& entry) {
    // One entry is accepted per screen, because each path below leaves CHECKING.
    if (_state != State::CHECKING) return;
    // Copied because the size text, the retry, the browser button and the restart all read it
    // after this callback has returned.
    _entry = entry;
    if (_entry.empty()) {
        _show(State::OUT_OF_DATE, OUT_OF_DATE, MANUAL_HINT, false);
        return;
    }
    // Only a full build that cannot be installed here goes to the browser; any other usable entry
    // is downloaded by the game itself.
    if (_entry.is_build() && !Patch::can_install_build()) {
        _show(State::BROWSER_OFFER, READY, BROWSER_HINT, false);
        _download->show();
        _download->grab_focus();
        return;
    }
    _start_download();
}

void UpdateScreen::_start_download() {
    // A keyboard player keeps a button to stand on when the one in focus goes.
    const bool lose_focus = _retry->has_focus() || _download->has_focus();
    // Focus was read above, before hiding, since a hidden button may no longer report it.
    _retry->hide();
    _download->hide();
    if (lose_focus && _quit) _quit->grab_focus();
    // After a failed try the bar still holds the fraction it had reached, so it is emptied before
    // _show makes it visible again.
    _bar->set_value(0.0);
    _show(State::DOWNLOADING, DOWNLOADING, size_text(_entry.size), true);
    // The callbacks capture this number. If try 1 fails and Retry starts try 2, a late callback
    // still carries 1 and no longer matches. The state test beside it also drops progress that
    // arrives after its own download has finished.
    const int attempt = ++_attempt;
    Patch::download(
        this, _entry,
        [this, attempt](double fraction) {
            if (attempt == _attempt && _state == State::DOWNLOADING) _bar->set_value(fraction);
        },
        [this, attempt](bool ok) {
            if (attempt == _attempt && _state == State::DOWNLOADING) _on_downloaded(ok);
        });
}

void UpdateScreen::_on_downloaded(bool ok) {
    if (!ok) {
        _show(State::FAILED, FAILED, FAILED_HINT, false);
        _retry->show();
        // Offered for a pack as well as a build, as long as the entry names a URL.
        _download->set_visible(!_entry.build_url.empty());
        _retry->grab_focus();
        return;
    }
    // The last progress report may have stopped short of 1, and both success states keep the bar
    // in view.
    _bar->set_value(1.0);
    if (restarts_here()) {
        _show(State::RESTARTING, INSTALLED, RESTARTING_HINT, true);
        if (_quit) _quit->hide();
        // Arms the countdown in _process, which does nothing while this is 0.
        _restart_in = RESTART_DELAY_SEC;
        return;
    }
    _show(State::INSTALLED, INSTALLED, INSTALLED_HINT, true);
}

void UpdateScreen::_process(double delta) {
    // The state stays RESTARTING after the restart call, so the zeroed timer is what keeps it from
    // being called again each frame. With frames of 0.5 s the 1.2 s run 0.7, 0.2, -0.3, and the
    // third frame restarts.
    if (_state != State::RESTARTING || _restart_in <= 0.0) return;
    _restart_in -= delta;
    if (_restart_in > 0.0) return;
    _restart_in = 0.0;
    Patch::restart(tree(), _entry.target);
}

void UpdateScreen::_unhandled_input(engine::InputEvent& event) {
    // Esc quits in every state, a download or the restart delay included.
    if (!is_cancel_press(event)) return;
    event.set_handled();
    engine::quit_request().request();
}

}  // namespace game
