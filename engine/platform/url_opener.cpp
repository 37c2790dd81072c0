/*
 * Checks that a string is an http or https address with a host before passing it to the installed
 * opener. open_url is the checked path: it runs is_web_address, then calls open on whatever
 * url_opener returns. SystemUrlOpener::open does no checking of its own, so callers go through
 * open_url.
 */
#include "engine/platform/url_opener.h"

#include <SDL.h>

#include <cctype>

#include "engine/core/log.h"
#include "engine/core/service.h"

namespace engine {

UrlOpener::~UrlOpener() = default;

bool SystemUrlOpener::open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::warn(strformat("could not open a browser: %s", SDL_GetError()));
        return false;
    }
    return true;
}

bool is_web_address(std::string_view url) {
    size_t scheme = 0;
    auto starts_with = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    if (starts_with("https://")) {
        // The length of the matched prefix, so the search for the host's end does not stop at the
        // prefix's own slashes.
        scheme = 8;
    } else if (starts_with("http://")) {
        scheme = 7;
    } else {
        return false;
    }
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // A host: something before the path, query or fragment begins.
    const size_t host_end = url.find_first_of("/?#", scheme);
    const std::string_view host =
        url.substr(scheme, host_end == std::string_view::npos ? url.npos : host_end - scheme);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool open_url(const std::string& url) {
    if (!is_web_address(url)) {
        log::warn("open_url: refused an address that is not http or https");
        return false;
    }
    return url_opener().open(url);
}

UrlOpener& url_opener() {
    static RecordingUrlOpener fallback;
    return ServiceSlot<UrlOpener>::get_or(fallback);
}

}  // namespace engine
