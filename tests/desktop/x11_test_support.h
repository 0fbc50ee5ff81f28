// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dwellmark::test {

using namespace std::chrono_literals;

// Runs Qt's event loop until `condition` holds or `timeout` passes; true when it held. The
// default bound is generous: a loaded machine can hold a window manager or the X server up for
// seconds, and a condition that holds ends the wait at once.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);

// Runs a program found on PATH to its end; its exit code (-1 when it could not run).
int runProgram(const std::vector<std::string>& argv);

// Runs xdotool with `arguments` and expects it to succeed.
void xdotool(const std::vector<std::string>& arguments);

// A child process started by the test and stopped, by its pid, when this goes out of scope.
class ChildProcess {
public:
    // `environment` entries replace or add to the test's own environment.
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// An X client of its own, beside Qt's connection: it reads what the window manager and
// other clients really set, creates plain windows and holds key grabs, so the backend under
// test is never checked with its own code.
class TestXClient {
public:
    TestXClient();
    ~TestXClient();
    TestXClient(const TestXClient&) = delete;
    TestXClient& operator=(const TestXClient&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);

    xcb_window_t activeWindow();
    std::vector<xcb_window_t> clientList();
    // Managed windows from the bottom of the stack to the top (_NET_CLIENT_LIST_STACKING).
    std::vector<xcb_window_t> stackingOrder();
    // Whether `upper` is stacked above `lower`.
    bool isAbove(xcb_window_t upper, xcb_window_t lower);
    // Where the window's top-left corner lies on the root, and its size.
    struct Geometry {
        int x, y, width, height;
        bool operator==(const Geometry&) const = default;
    };
    Geometry geometry(xcb_window_t window);
    // The client window whose _NET_WM_PID is `pid`, once the window manager manages it.
    xcb_window_t waitForClientOfPid(pid_t pid);
    // Waits until the window manager lists `window` as a managed client.
    bool waitForClient(xcb_window_t window);
    // Switches to `window` the way a user or a pager does (xdotool windowactivate) and waits
    // until the window manager names it active; false when it never does.
    bool switchTo(xcb_window_t window);
    // Minimizes `window` as a user does (xdotool windowminimize) and waits until the window
    // manager has marked it Iconic; false when it never does.
    bool minimize(xcb_window_t window);
    // The type of `property` on `window` as an atom name; empty when the property is missing.
    std::string propertyType(xcb_window_t window, const std::string& property);
    // Whether `window`'s _NET_WM_STATE holds the named state.
    bool hasNetWmState(xcb_window_t window, const std::string& state);
    // The ICCCM WM_STATE (1 Normal, 3 Iconic); nothing when the window is withdrawn.
    std::optional<uint32_t> wmState(xcb_window_t window);

    // A plain top-level window carrying the given 8-bit properties (name -> {type, bytes}) and
    // 32-bit CARDINAL properties, mapped and managed by the window manager.
    struct Property8 {
        std::string type;
        std::string bytes;
    };
    xcb_window_t createManagedWindow(const std::map<std::string, Property8>& text,
                                     const std::map<std::string, uint32_t>& cardinals = {});
    // Both return once the server has carried the request out, so that a request of another
    // client sent afterwards sees the result.
    void destroyWindow(xcb_window_t window);
    void deleteRootProperty(const std::string& property);
    void sync();

    // Keycodes that give the keysym in the present keyboard mapping.
    std::vector<xcb_keycode_t> keycodesOf(uint32_t keysym);
    // A passive grab of `keycode` with exactly `modifiers` on the root; false on BadAccess.
    bool grabKey(xcb_keycode_t keycode, uint16_t modifiers);
    void ungrabKey(xcb_keycode_t keycode, uint16_t modifiers);
    // The modifier and lock bits now in effect.
    uint16_t modifierState();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::map<std::string, xcb_atom_t> atoms_;
};

// An xterm showing `titleUtf8`, started in a UTF-8 locale and running sleep, so that no shell
// prompt retitles it; found by its pid once the window manager manages it.
class Xterm {
public:
    Xterm(TestXClient& x, const std::string& titleUtf8);
    xcb_window_t window() const { return window_; }
    pid_t pid() const { return process_.pid(); }

private:
    ChildProcess process_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
};

// Text given as UTF-8 in the test, as the UTF-16 the backend returns.
std::u16string u16(const std::string& utf8);

// The program file of this test process, as /proc gives it.
std::u16string ownExecutablePath();

}  // namespace dwellmark::test
