/*
 * Runs a virtual X server as a child process for as long as the object lives and reads its screen
 * back as an image. The constructor spawns the server and waits on a pipe for the display number,
 * ending with either a display name or a reason for failure. Capturing opens a fresh connection by
 * that name each time, so it holds no X state between calls. The destructor stops and reaps the
 * child.
 */
#include "integration/private_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

namespace {

constexpr const char* XVFB = "/usr/bin/Xvfb";

// The value of one colour channel of an X pixel under its mask, from 0 to 1.
float channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0.0f;
    // The mask's lowest set bit gives the shift: pixel 0x336699 under mask 0xff00 shifts by 8 to
    // 0x66, and 102 / 255 gives 0.4.
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return static_cast<float>((pixel & mask) >> shift) / static_cast<float>(max);
}

}  // namespace

PrivateDisplay::PrivateDisplay(int width, int height) {
    if (::access(XVFB, X_OK) != 0) {
        _why = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        _why = "no pipe";
        return;
    }
    if (fds[1] == 3) {
        // dup2 onto itself would keep the close-on-exec flag.
        const int moved = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
        ::close(fds[1]);
        fds[1] = moved;
    }
    // Xvfb writes the display number it took to descriptor 3 once it is ready.
    std::vector<std::string> args = {
        XVFB,        "-displayfd", "3",
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    // These pointers lead into the strings of `args`, which must stay alive and unchanged until
    // the spawn returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 3 loses the close-on-exec flag, so it alone of the pipe survives into
    // Xvfb.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A failed spawn leaves the pid unspecified, so it is reset for the checks here and in the
    // destructor.
    if (posix_spawn(&_pid, XVFB, &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (_pid <= 0) {
        ::close(fds[0]);
        _why = "Xvfb did not start";
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the loop look at the deadline again; a timeout or an
        // interrupted poll just goes round once more.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        // With the parent's write end closed, an Xvfb that exits early shows up as end of file
        // instead of using up the whole wait.
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // The newline proves the number is complete: "99\n" becomes ":99". Without a name the child
    // may still be running, and `_pid` keeps it for the destructor.
    if (const size_t end = number.find('\n'); end != std::string::npos && end > 0) {
        _name = ":" + number.substr(0, end);
    } else {
        _why = "Xvfb named no display";
    }
}

PrivateDisplay::~PrivateDisplay() {
    // A pid of 0 or -1 would make kill signal a whole group of processes.
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Zero means the child has not exited yet; any other result ends the wait, with an exited
    // child reaped.
    while (::waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

engine::Image PrivateDisplay::capture() const {
    if (_name.empty()) return {};
    Display* display = XOpenDisplay(_name.c_str());
    if (!display) return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    engine::Image out;
    if (XGetWindowAttributes(display, root, &attributes)) {
        XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image) {
            out = engine::Image(attributes.width, attributes.height);
            for (int y = 0; y < attributes.height; ++y) {
                for (int x = 0; x < attributes.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    out.set_pixel(
                        x, y,
                        engine::Color{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                      channel(pixel, image->blue_mask), 1.0f});
                }
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return out;
}

}  // namespace test_support
