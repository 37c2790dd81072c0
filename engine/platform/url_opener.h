#pragma once
// Opening a web address in the system browser. Only http and https addresses with a host are
// handed on, and the platform's opener receives the address as one argument of its own
// (never a shell command line), so an address cannot run anything.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    virtual ~UrlOpener();
    // Hands a checked address to the platform; false when it refused.
    virtual bool open(const std::string& url) = 0;
};

// The desktop's opener (SDL's, which starts the system's URL handler with the address as its
// argument).
class SystemUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override;
};

// Keeps what it was asked to open (tests, headless runs).
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// "http://" or "https://" (any case) followed by a host, and no spaces or control bytes.
bool is_web_address(std::string_view url);
// Opens a web address with the installed opener; anything else is refused (false, a log line).
bool open_url(const std::string& url);

// The process-wide opener (ServiceSlot<UrlOpener>): a recording one until the application
// installs the system's.
UrlOpener& url_opener();

}  // namespace engine
