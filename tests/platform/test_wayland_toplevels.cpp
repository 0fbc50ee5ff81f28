// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland backend against a fake compositor whose windows the test makes up: what sway
// cannot show (a minimized window brought back by find), the protocol's pieces that only count
// once `done` says so, closed windows, and a compositor that goes away.
#include <QCoreApplication>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "fake_compositor.h"
#include "platform/wayland/toplevel_list.h"
#include "platform/wayland/wayland_desktop.h"

namespace dwellmark::test {
namespace {

namespace fs = std::filesystem;
using platform::WaylandDesktop;
using platform::WindowId;
using platform::wayland::ToplevelList;
using Window = FakeCompositor::Window;

class WaylandToplevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "platform_tests";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QCoreApplication>(argc, argv);
        }
        char pattern[] = "/tmp/dwellmark-wayland-runtime.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "SWAYSOCK"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // Only the desktop entry can name a program here.
        ::unsetenv("SWAYSOCK");
        compositor_ = std::make_unique<FakeCompositor>();
        ::setenv("WAYLAND_DISPLAY", compositor_->socketName().c_str(), 1);
    }

    void TearDown() override
    {
        desktop_.reset();
        compositor_.reset();
        for (const auto& [name, value] : saved_) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        fs::remove_all(runtime_);
    }

    // Connects the backend while the compositor answers its round trips.
    void connect()
    {
        std::future<std::unique_ptr<ToplevelList>> connecting =
            std::async(std::launch::async, [] { return ToplevelList::connect(); });
        while (connecting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            compositor_->dispatch();
        }
        std::unique_ptr<ToplevelList> list = connecting.get();
        ASSERT_NE(list, nullptr);
        desktop_ = std::make_unique<WaylandDesktop>(std::move(list));
    }

    // Lets requests reach the compositor and its answers come back.
    void exchange()
    {
        for (int i = 0; i < 3; ++i) {
            compositor_->dispatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            desktop_->sampleForeground();
        }
    }

    std::u16string sampledTitle()
    {
        exchange();
        return desktop_->sampleForeground().title;
    }

    std::unique_ptr<QCoreApplication> app_;
    fs::path runtime_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::unique_ptr<FakeCompositor> compositor_;
    std::unique_ptr<WaylandDesktop> desktop_;
};

TEST_F(WaylandToplevels, FindBringsAMinimizedWindowBackUnminimizedFirst)
{
    compositor_->addWindow({"Front", "org.example.front", true, false});
    const std::size_t minimized = compositor_->addWindow({"Tucked away ü", "foot", false, true});
    compositor_->addWindow({"Plain", "foot", false, false});
    connect();
    EXPECT_EQ(sampledTitle(), u"Front");

    const WindowId window = desktop_->findWindowByTitle(u"Tucked away ü");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(desktop_->isIconic(window));
    desktop_->restoreWindow(window);
    EXPECT_EQ(sampledTitle(), u"Tucked away ü");
    EXPECT_FALSE(desktop_->isIconic(window));
    EXPECT_FALSE(compositor_->window(minimized).minimized);
    EXPECT_EQ(compositor_->requests(), (std::vector<std::string>{"unset_minimized Tucked away ü",
                                                                 "activate Tucked away ü"}));

    // A window that is not minimized is only activated.
    const WindowId plain = desktop_->findWindowByTitle(u"Plain");
    EXPECT_FALSE(desktop_->isIconic(plain));
    desktop_->activateWindow(plain);
    EXPECT_EQ(sampledTitle(), u"Plain");
    EXPECT_EQ(compositor_->requests().back(), "activate Plain");
    EXPECT_EQ(compositor_->requests().size(), 3u);
}

// The protocol sends a change in pieces and says with `done` when they form a whole.
TEST_F(WaylandToplevels, ChangesCountOnceDone)
{
    const std::size_t front = compositor_->addWindow({"First title", "app", true, false});
    connect();
    EXPECT_EQ(sampledTitle(), u"First title");
    compositor_->changeTitle(front, "Half-told title", false);
    EXPECT_EQ(sampledTitle(), u"First title");
    EXPECT_EQ(desktop_->findWindowByTitle(u"Half-told title"), 0u);
    compositor_->changeTitle(front, "Second title", true);
    EXPECT_EQ(sampledTitle(), u"Second title");

    // Nothing activated: an empty sample.
    compositor_->changeState(front, false, false);
    EXPECT_EQ(sampledTitle(), u"");
    EXPECT_EQ(desktop_->sampleForeground().imagePath, u"");
}

TEST_F(WaylandToplevels, TheLatestActivationIsInFront)
{
    const std::size_t a = compositor_->addWindow({"A", "app", true, false});
    const std::size_t b = compositor_->addWindow({"B", "app", false, false});
    connect();
    EXPECT_EQ(sampledTitle(), u"A");
    // A second seat's focus (or a compositor late to deactivate) leaves two activated windows.
    compositor_->changeState(b, true, false);
    EXPECT_EQ(sampledTitle(), u"B");
    compositor_->changeState(a, false, false);
    compositor_->changeState(a, true, false);
    EXPECT_EQ(sampledTitle(), u"A");
}

TEST_F(WaylandToplevels, ClosedWindowsAndALostCompositor)
{
    const std::size_t front = compositor_->addWindow({"Soon gone", "app", true, false});
    compositor_->addWindow({"Stays", "app", false, false});
    connect();
    const WindowId gone = desktop_->findWindowByTitle(u"Soon gone");
    ASSERT_NE(gone, 0u);
    compositor_->closeWindow(front);
    EXPECT_EQ(sampledTitle(), u"");
    EXPECT_EQ(desktop_->findWindowByTitle(u"Soon gone"), 0u);
    // Our handle of it is given back.
    exchange();
    EXPECT_EQ(compositor_->requests(), std::vector<std::string>{"destroy Soon gone"});
    desktop_->activateWindow(gone);
    exchange();
    EXPECT_EQ(compositor_->requests().size(), 1u);

    const WindowId stays = desktop_->findWindowByTitle(u"Stays");
    ASSERT_NE(stays, 0u);
    compositor_.reset();
    EXPECT_EQ(desktop_->sampleForeground().title, u"");
    EXPECT_EQ(desktop_->findWindowByTitle(u"Stays"), 0u);
    desktop_->activateWindow(stays);
}

}  // namespace
}  // namespace dwellmark::test
