// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace dwellmark::test {

namespace {

struct FreeReply {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

std::vector<char*> cStrings(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra)
{
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!extra.contains(name)) environment.push_back(text);
    }
    for (const auto& [name, value] : extra) environment.push_back(name + "=" + value);
    std::vector<char*> argPointers = cStrings(arguments);
    std::vector<char*> envPointers = cStrings(environment);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argPointers[0], nullptr, nullptr, argPointers.data(),
                     envPointers.data()) != 0) {
        return -1;
    }
    return pid;
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        QCoreApplication::processEvents();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

int runProgram(const std::vector<std::string>& argv)
{
    const pid_t pid = spawn(argv, {});
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string line;
    for (const std::string& part : argv) line += part + " ";
    ASSERT_EQ(runProgram(argv), 0) << line;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment)
    : pid_(spawn(argv, environment))
{
    if (pid_ < 0) throw std::runtime_error("cannot start " + argv.front());
}

ChildProcess::~ChildProcess()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

TestXClient::TestXClient()
{
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) throw std::runtime_error("no X display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (; screenNumber > 0; --screenNumber) xcb_screen_next(&screens);
    root_ = screens.data->root;
}

TestXClient::~TestXClient()
{
    xcb_disconnect(connection_);
}

xcb_atom_t TestXClient::atom(const std::string& name)
{
    if (auto known = atoms_.find(name); known != atoms_.end()) return known->second;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    atoms_[name] = value;
    return value;
}

namespace {

Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), &error));
    std::free(error);
    return reply;
}

std::vector<uint32_t> items32(const Reply<xcb_get_property_reply_t>& reply)
{
    if (!reply || reply->format != 32) return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + reply->value_len};
}

}  // namespace

xcb_window_t TestXClient::activeWindow()
{
    const auto items =
        items32(property(connection_, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW));
    return items.empty() ? xcb_window_t{XCB_WINDOW_NONE} : items.front();
}

std::vector<xcb_window_t> TestXClient::clientList()
{
    return items32(property(connection_, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW));
}

std::vector<xcb_window_t> TestXClient::stackingOrder()
{
    return items32(
        property(connection_, root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW));
}

bool TestXClient::isAbove(xcb_window_t upper, xcb_window_t lower)
{
    const std::vector<xcb_window_t> order = stackingOrder();
    const auto upperAt = std::ranges::find(order, upper);
    const auto lowerAt = std::ranges::find(order, lower);
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
}

TestXClient::Geometry TestXClient::geometry(xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!size || !place) return {};
    return {place->dst_x, place->dst_y, size->width, size->height};
}

xcb_window_t TestXClient::waitForClientOfPid(pid_t pid)
{
    xcb_window_t found = XCB_WINDOW_NONE;
    waitUntil(
        [&] {
            for (const xcb_window_t window : clientList()) {
                const auto pids =
                    items32(property(connection_, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL));
                if (!pids.empty() && pids.front() == static_cast<uint32_t>(pid)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        30s);
    return found;
}

bool TestXClient::waitForClient(xcb_window_t window)
{
    return waitUntil([&] { return std::ranges::count(clientList(), window) == 1; });
}

bool TestXClient::switchTo(xcb_window_t window)
{
    // xdotool's own --sync was seen to return before the switch, after failing to read
    // _NET_ACTIVE_WINDOW; waiting here is sturdier. The request is repeated in case it reached
    // openbox before the window could take the focus.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (runProgram({"xdotool", "windowactivate", std::to_string(window)}) != 0) return false;
        if (waitUntil([&] { return activeWindow() == window; }, 5s)) return true;
    }
    return false;
}

bool TestXClient::minimize(xcb_window_t window)
{
    constexpr uint32_t kIconicState = 3;
    if (runProgram({"xdotool", "windowminimize", std::to_string(window)}) != 0) return false;
    // The window is unmapped before openbox writes WM_STATE: wait for the state itself.
    return waitUntil([&] { return wmState(window) == kIconicState; });
}

std::string TestXClient::propertyType(xcb_window_t window, const std::string& name)
{
    const auto reply = property(connection_, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY);
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    Reply<xcb_get_atom_name_reply_t> typeName(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, reply->type), nullptr));
    if (!typeName) return {};
    return std::string(xcb_get_atom_name_name(typeName.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(typeName.get())));
}

bool TestXClient::hasNetWmState(xcb_window_t window, const std::string& state)
{
    return std::ranges::count(
               items32(property(connection_, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM)),
               atom(state)) == 1;
}

std::optional<uint32_t> TestXClient::wmState(xcb_window_t window)
{
    const auto items = items32(property(connection_, window, atom("WM_STATE"), atom("WM_STATE")));
    if (items.empty() || items.front() == 0) return std::nullopt;
    return items.front();
}

xcb_window_t TestXClient::createManagedWindow(const std::map<std::string, Property8>& text,
                                              const std::map<std::string, uint32_t>& cardinals)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 100, 100, 320, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    for (const auto& [name, value] : text) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(name),
                            atom(value.type), 8, static_cast<uint32_t>(value.bytes.size()),
                            value.bytes.data());
    }
    for (const auto& [name, value] : cardinals) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(name),
                            XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    EXPECT_TRUE(waitForClient(window)) << "the window manager never took window " << window;
    return window;
}

void TestXClient::destroyWindow(xcb_window_t window)
{
    xcb_destroy_window(connection_, window);
    sync();
}

void TestXClient::deleteRootProperty(const std::string& name)
{
    xcb_delete_property(connection_, root_, atom(name));
    sync();
}

void TestXClient::sync()
{
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

std::vector<xcb_keycode_t> TestXClient::keycodesOf(uint32_t keysym)
{
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
        xcb_key_symbols_alloc(connection_), &xcb_key_symbols_free);
    Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
    std::vector<xcb_keycode_t> result;
    for (const xcb_keycode_t* code = codes.get(); code != nullptr && *code != XCB_NO_SYMBOL;
         ++code) {
        result.push_back(*code);
    }
    return result;
}

bool TestXClient::grabKey(xcb_keycode_t keycode, uint16_t modifiers)
{
    Reply<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return !error;
}

void TestXClient::ungrabKey(xcb_keycode_t keycode, uint16_t modifiers)
{
    xcb_ungrab_key(connection_, keycode, root_, modifiers);
    xcb_flush(connection_);
}

uint16_t TestXClient::modifierState()
{
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    return pointer ? pointer->mask & 0xff : 0;
}

Xterm::Xterm(TestXClient& x, const std::string& titleUtf8)
    : process_({"/usr/bin/xterm", "-T", titleUtf8, "-e", "sleep", "600"}, {{"LC_ALL", "C.UTF-8"}})
{
    window_ = x.waitForClientOfPid(process_.pid());
    EXPECT_NE(window_, XCB_WINDOW_NONE) << "no window for xterm " << process_.pid();
}

std::u16string u16(const std::string& utf8)
{
    return QString::fromStdString(utf8).toStdU16String();
}

std::u16string ownExecutablePath()
{
    const std::string path = std::filesystem::read_symlink("/proc/self/exe").native();
    return QFile::decodeName(QByteArray::fromStdString(path)).toStdU16String();
}

}  // namespace dwellmark::test
