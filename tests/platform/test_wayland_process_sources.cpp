// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Wayland backend finds a window's program: sway's layout tree for the process, and
// the application's desktop entry when no process can be had.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wayland/desktop_entry_program.h"
#include "platform/wayland/hyprland_ipc.h"
#include "platform/wayland/sway_ipc.h"

namespace fs = std::filesystem;
using dwellmark::platform::wayland::execProgramWord;
using dwellmark::platform::wayland::HyprlandIpc;
using dwellmark::platform::wayland::hyprlandPidOf;
using dwellmark::platform::wayland::hyprlandWindowsOfProcess;
using dwellmark::platform::wayland::programOfAppId;
using dwellmark::platform::wayland::swayPidOf;
using dwellmark::platform::wayland::swayWindowsOfProcess;
using dwellmark::platform::wayland::WindowName;

namespace {

// A trimmed GET_TREE answer of sway 1.7: two workspaces, tiled and floating windows, two foot
// windows of one server process with equal titles, and an XWayland window.
constexpr const char* kSwayTree = R"({
  "type": "root", "name": "root", "nodes": [
    {"type": "output", "name": "HEADLESS-1", "nodes": [
      {"type": "workspace", "name": "1", "nodes": [
        {"type": "con", "name": "Alpha", "app_id": "foot", "pid": 101, "focused": false,
         "nodes": [], "floating_nodes": []},
        {"type": "con", "name": "Beta", "app_id": "foot", "pid": 102, "focused": true,
         "nodes": [], "floating_nodes": []},
        {"type": "con", "name": null, "nodes": [
          {"type": "con", "name": "Twin", "app_id": "footclient", "pid": 300, "focused": false,
           "nodes": [], "floating_nodes": []},
          {"type": "con", "name": "Twin", "app_id": "footclient", "pid": 300, "focused": false,
           "nodes": [], "floating_nodes": []}
        ], "floating_nodes": []}
      ], "floating_nodes": [
        {"type": "floating_con", "name": "Gamma ü 日本", "app_id": "org.example.Gamma",
         "pid": 103, "focused": false, "nodes": [], "floating_nodes": []}
      ]},
      {"type": "workspace", "name": "2", "nodes": [
        {"type": "con", "name": "Same", "app_id": "foot", "pid": 201, "focused": false,
         "nodes": [], "floating_nodes": []},
        {"type": "con", "name": "Same", "app_id": "foot", "pid": 202, "focused": false,
         "nodes": [], "floating_nodes": []},
        {"type": "con", "name": "xterm here", "app_id": null, "shell": "xwayland", "pid": 401,
         "window_properties": {"class": "XTerm", "instance": "xterm"}, "focused": false,
         "nodes": [], "floating_nodes": []}
      ], "floating_nodes": []}
    ], "floating_nodes": []}
  ], "floating_nodes": []})";

QJsonObject swayTree()
{
    return QJsonDocument::fromJson(kSwayTree).object();
}

TEST(SwayTree, ProcessOfTheWindowInFront)
{
    struct Case {
        const char* title;
        const char* appId;
        std::optional<std::uint32_t> pid;
    };
    const Case cases[] = {
        {"Beta", "foot", 102},                       // focused
        {"Alpha", "foot", 101},                      // not focused, but the only one
        {"Gamma ü 日本", "org.example.Gamma", 103},  // floating, non-ASCII title
        {"Twin", "footclient", 300},                 // two windows, one process
        {"Same", "foot", std::nullopt},              // two processes: cannot tell
        {"xterm here", "XTerm", 401},                // XWayland: the class stands for app id
        {"Alpha", "other", std::nullopt},            // app id must match too
        {"Gone", "foot", std::nullopt},
        {"", "", std::nullopt},  // nameless containers are no windows
    };
    const QJsonObject tree = swayTree();
    ASSERT_FALSE(tree.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(swayPidOf(tree, c.title, c.appId), c.pid);
    }
    EXPECT_EQ(swayPidOf(QJsonObject(), "Beta", "foot"), std::nullopt);
}

// What the backend asks to find its own windows among the toplevels.
TEST(SwayTree, WindowsOfOneProcess)
{
    struct Case {
        std::uint32_t pid;
        std::vector<WindowName> windows;
    };
    const Case cases[] = {
        {103, {{"Gamma ü 日本", "org.example.Gamma"}}},           // floating
        {300, {{"Twin", "footclient"}, {"Twin", "footclient"}}},  // nested, both
        {401, {{"xterm here", "XTerm"}}},                         // XWayland: the class
        {999, {}},
        {0, {}},  // containers have no process
    };
    const QJsonObject tree = swayTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(swayWindowsOfProcess(tree, c.pid), c.windows);
    }
}

TEST(DesktopEntryExec, ProgramWordOfExecValues)
{
    struct Case {
        const char* exec;
        const char* program;
    };
    const Case cases[] = {
        {"foot", "foot"},
        {"foot --server", "foot"},
        {"/usr/bin/foot %U", "/usr/bin/foot"},
        {"  spaced   out ", "spaced"},
        {R"("/opt/My App/run" --x)", "/opt/My App/run"},
        {R"("/opt/quote\"d/run")", "/opt/quote\"d/run"},
        {R"("/opt/My\sApp/run")", "/opt/My App/run"},
        {R"("/opt/back\\\\slash/run")", R"(/opt/back\slash/run)"},
        {"env GDK_BACKEND=x11 LANG=C gimp %f", "gimp"},
        {"env", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(execProgramWord(c.exec), c.program);
    }
}

class DesktopEntryLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dwellmark-entries.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "home/applications");
        fs::create_directories(root_ / "system/applications");
        fs::create_directories(root_ / "bin");
        saved_ = {save("XDG_DATA_HOME"), save("XDG_DATA_DIRS"), save("PATH")};
        ::setenv("XDG_DATA_HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_DATA_DIRS",
                 (root_ / "none").string().append(":").append((root_ / "system").string()).c_str(),
                 1);
        ::setenv("PATH", (root_ / "bin").c_str(), 1);
    }
    void TearDown() override
    {
        restore("XDG_DATA_HOME", saved_[0]);
        restore("XDG_DATA_DIRS", saved_[1]);
        restore("PATH", saved_[2]);
        fs::remove_all(root_);
    }

    static std::optional<std::string> save(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    void write(const fs::path& path, const std::string& text) const
    {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    void program(const std::string& name, bool executable = true) const
    {
        write("bin/" + name, "#!/bin/sh\n");
        ::chmod((root_ / "bin" / name).c_str(), executable ? 0755 : 0644);
    }
    std::u16string path(const std::string& relative) const
    {
        return fs::canonical(root_ / relative).u16string();
    }

    fs::path root_;
    std::array<std::optional<std::string>, 3> saved_;
};

TEST_F(DesktopEntryLookup, FindsTheProgramOnPathThroughTheEntry)
{
    program("foot");
    program("gamma-bin");
    program("noexec", false);
    fs::create_symlink(root_ / "bin/gamma-bin", root_ / "bin/gamma");
    write("system/applications/foot.desktop",
          "[Desktop Entry]\nType=Application\nName=Foot\nExec=foot\n");
    // The user's entry wins over the system's.
    write("system/applications/org.example.Gamma.desktop", "[Desktop Entry]\nExec=foot\n");
    write("home/applications/org.example.Gamma.desktop",
          "[Desktop Entry]\nName=Gamma\nExec[de]=falsch\nExecute=falsch\nExec = gamma --new %U\n"
          "[Desktop Action new]\nExec=foot\n");
    write("system/applications/absolute.desktop",
          "[Desktop Entry]\nExec=" + (root_ / "bin/foot").string() + " -e top\n");
    write("system/applications/action-only.desktop",
          "[Desktop Entry]\nName=x\n[Desktop Action one]\nExec=foot\n");
    write("system/applications/missing.desktop", "[Desktop Entry]\nExec=not-installed\n");
    write("system/applications/noexec.desktop", "[Desktop Entry]\nExec=noexec\n");

    EXPECT_EQ(programOfAppId("foot"), path("bin/foot"));
    // Links resolved, as /proc shows a running program.
    EXPECT_EQ(programOfAppId("org.example.Gamma"), path("bin/gamma-bin"));
    EXPECT_EQ(programOfAppId("absolute"), path("bin/foot"));
    for (const char* none : {"action-only", "missing", "noexec", "unknown", "",
                             "../system/applications/foot", ".hidden"}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(programOfAppId(none), u"");
    }
}

// Hyprland's answer to "j/activewindow", from a stand-in socket that answers once as Hyprland
// does: the JSON object, then the end of the connection.
TEST(HyprlandActiveWindow, ProcessOfTheActiveWindow)
{
    char pattern[] = "/tmp/dwellmark-hypr.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "hypr/abc123");
    const fs::path socketPath = root / "hypr/abc123/.socket.sock";
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    std::string request;
    std::thread answer([&] {
        const int client = ::accept(server, nullptr, nullptr);
        char buffer[64] = {};
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        request.assign(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        const std::string reply =
            R"({"address": "0x55d0", "title": "Gamma \u00fc 日本", "class": "org.example.Gamma", "pid": 4242})";
        ::send(client, reply.data(), reply.size(), 0);
        ::close(client);
    });

    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = savedRuntime ? savedRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    ::setenv("HYPRLAND_INSTANCE_SIGNATURE", "abc123", 1);
    const std::optional<HyprlandIpc> hyprland = HyprlandIpc::fromEnvironment();
    ::unsetenv("HYPRLAND_INSTANCE_SIGNATURE");
    savedRuntime ? ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(hyprland.has_value());
    const QJsonObject active = hyprland->activeWindow();
    answer.join();
    ::close(server);
    fs::remove_all(root);

    EXPECT_EQ(request, "j/activewindow");
    EXPECT_EQ(hyprlandPidOf(active, "Gamma ü 日本", "org.example.Gamma"), 4242u);
    // Another window came to the front in between: no pid rather than the wrong one.
    EXPECT_EQ(hyprlandPidOf(active, "Other", "org.example.Gamma"), std::nullopt);
    EXPECT_EQ(hyprlandPidOf(active, "Gamma ü 日本", "other"), std::nullopt);
    EXPECT_EQ(hyprlandPidOf(QJsonObject(), "", ""), std::nullopt);
    // Nothing listening: nothing known.
    EXPECT_TRUE(HyprlandIpc("/nonexistent/.socket.sock").activeWindow().isEmpty());
    EXPECT_FALSE(HyprlandIpc::fromEnvironment().has_value());
}

TEST(HyprlandClients, WindowsOfOneProcess)
{
    const QJsonArray clients = QJsonDocument::fromJson(R"([
        {"title": "Dwellmark", "class": "dwellmark", "pid": 77},
        {"title": "Dwellmark", "class": "foot", "pid": 78},
        {"title": "Einstellungen ü", "class": "dwellmark", "pid": 77},
        {"title": "No pid", "class": "dwellmark"}
    ])")
                                   .array();
    ASSERT_EQ(clients.size(), 4);
    EXPECT_EQ(
        hyprlandWindowsOfProcess(clients, 77),
        (std::vector<WindowName>{{"Dwellmark", "dwellmark"}, {"Einstellungen ü", "dwellmark"}}));
    EXPECT_EQ(hyprlandWindowsOfProcess(clients, 78),
              (std::vector<WindowName>{{"Dwellmark", "foot"}}));
    EXPECT_TRUE(hyprlandWindowsOfProcess(clients, 0).empty());
    EXPECT_TRUE(hyprlandWindowsOfProcess(QJsonArray(), 77).empty());
}

}  // namespace
