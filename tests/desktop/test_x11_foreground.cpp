// SPDX-License-Identifier: GPL-3.0-or-later
// Foreground samples of real windows, switched to with xdotool as a user would switch.
#include <QWidget>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_foreground.h"
#include "platform/x11/x11_foreground_watch.h"
#include "x11_test_support.h"

namespace dwellmark::test {
namespace {

using platform::ForegroundSample;
using platform::X11Desktop;

std::string thisHost()
{
    std::array<char, 256> name{};
    gethostname(name.data(), name.size() - 1);
    return name.data();
}

class X11Foreground : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = X11Desktop::create();
        ASSERT_NE(desktop_, nullptr) << "Qt does not run on X11 here";
    }

    ForegroundSample switchToAndSample(xcb_window_t window)
    {
        EXPECT_TRUE(x_.switchTo(window)) << "window " << window << " never became active";
        return desktop_->sampleForeground();
    }

    TestXClient x_;
    std::unique_ptr<X11Desktop> desktop_;
};

TEST_F(X11Foreground, BackendSamplesOnX11)
{
    EXPECT_TRUE(desktop_->canSampleForeground());
}

// xterm sets no _NET_WM_NAME at all: every title below comes through the WM_NAME fallback, as
// Latin-1 STRING or, beyond Latin-1, as COMPOUND_TEXT switching between several charsets.
TEST_F(X11Foreground, XtermTitlesComeThroughWmNameInEachEncoding)
{
    struct Case {
        std::string title;
        std::string wmNameType;
    };
    const Case cases[] = {
        {"Dwellmark plain xterm", "STRING"},
        {"Grüße aus Köln", "STRING"},
        {"Привет 日本 Grüße", "COMPOUND_TEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Xterm term(x_, c.title);
        ASSERT_EQ(x_.propertyType(term.window(), "_NET_WM_NAME"), "");
        ASSERT_EQ(x_.propertyType(term.window(), "WM_NAME"), c.wmNameType);

        const ForegroundSample sample = switchToAndSample(term.window());
        EXPECT_EQ(sample.title, u16(c.title));
        EXPECT_EQ(sample.imagePath, u"/usr/bin/xterm");
    }
}

TEST_F(X11Foreground, QtWindowWithEmojiTitle)
{
    const std::string title = "Dwellmark 🕒 Qt-Fenster ünïcødé";
    QWidget window;
    window.setWindowTitle(QString::fromStdString(title));
    window.show();
    const auto id = static_cast<xcb_window_t>(window.winId());
    ASSERT_TRUE(x_.waitForClient(id));
    ASSERT_EQ(x_.propertyType(id, "_NET_WM_NAME"), "UTF8_STRING");

    const ForegroundSample sample = switchToAndSample(id);
    EXPECT_EQ(sample.title, u16(title));
    EXPECT_EQ(sample.imagePath, ownExecutablePath());
}

// Plain windows made by a second client of this test process: their title properties are set
// exactly as written here. Their owner is this very test program whatever _NET_WM_PID says:
// the X server vouches for the process behind a local connection (X-Resource), while any
// window can write another program's pid, or a pid of another machine, or of no process.
TEST_F(X11Foreground, TitleEncodingsAndOwnerOfPlainWindows)
{
    enum class DeclaredPid { None, Sleeper, GoneProcess };
    struct Case {
        const char* name;
        std::map<std::string, TestXClient::Property8> text;
        DeclaredPid declaredPid;
        std::u16string title;
    };
    const std::string host = thisHost();
    const Case cases[] = {
        {"Latin-1 WM_NAME",
         {{"WM_NAME", {"STRING", "Caf\xe9 cr\xe8me"}}},
         DeclaredPid::None,
         u"Café crème"},
        {"UTF-8 WM_NAME",
         {{"WM_NAME", {"UTF8_STRING", "Ωmega ∑ 🕒"}}},
         DeclaredPid::None,
         u"Ωmega ∑ 🕒"},
        {"_NET_WM_NAME wins",
         {{"_NET_WM_NAME", {"UTF8_STRING", "Ünïcode name"}}, {"WM_NAME", {"STRING", "legacy"}}},
         DeclaredPid::None,
         u"Ünïcode name"},
        {"empty _NET_WM_NAME",
         {{"_NET_WM_NAME", {"UTF8_STRING", ""}}, {"WM_NAME", {"STRING", "only legacy"}}},
         DeclaredPid::None,
         u"only legacy"},
        {"title ends at NUL",
         {{"WM_NAME", {"STRING", std::string("cut\0here", 8)}}},
         DeclaredPid::None,
         u"cut"},
        {"no title", {}, DeclaredPid::None, u""},
        // A window that names another running program of this machine is not charged to it.
        {"pid of another program of this host",
         {{"WM_NAME", {"STRING", "local"}}, {"WM_CLIENT_MACHINE", {"STRING", host}}},
         DeclaredPid::Sleeper,
         u"local"},
        {"pid of another program, fully qualified host",
         {{"WM_NAME", {"STRING", "fqdn"}},
          {"WM_CLIENT_MACHINE", {"STRING", host + ".example.org"}}},
         DeclaredPid::Sleeper,
         u"fqdn"},
        {"pid without a machine",
         {{"WM_NAME", {"STRING", "no machine"}}},
         DeclaredPid::Sleeper,
         u"no machine"},
        {"pid of another machine",
         {{"WM_NAME", {"STRING", "remote"}},
          {"WM_CLIENT_MACHINE", {"STRING", "elsewhere.invalid"}}},
         DeclaredPid::Sleeper,
         u"remote"},
        {"pid of no process",
         {{"WM_NAME", {"STRING", "Gone owner"}}},
         DeclaredPid::GoneProcess,
         u"Gone owner"},
    };

    ChildProcess sleeper({"/usr/bin/sleep", "600"});
    pid_t gone = -1;
    {
        ChildProcess shortLived({"/usr/bin/true"});
        gone = shortLived.pid();
    }
    ASSERT_NE(kill(gone, 0), 0) << "pid " << gone << " is still in use";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, uint32_t> cardinals;
        if (c.declaredPid == DeclaredPid::Sleeper) {
            cardinals["_NET_WM_PID"] = static_cast<uint32_t>(sleeper.pid());
        } else if (c.declaredPid == DeclaredPid::GoneProcess) {
            cardinals["_NET_WM_PID"] = static_cast<uint32_t>(gone);
        }
        const xcb_window_t window = x_.createManagedWindow(c.text, cardinals);

        const ForegroundSample sample = switchToAndSample(window);
        EXPECT_EQ(sample.title, c.title);
        EXPECT_EQ(sample.imagePath, ownExecutablePath());
        x_.destroyWindow(window);
    }
}

// With nothing active the sample is empty, whether the window manager says "None", says nothing
// at all, or still names a window that has closed (openbox leaves _NET_ACTIVE_WINDOW as it was
// when the last window closes).
TEST_F(X11Foreground, NoActiveWindowGivesAnEmptySample)
{
    // The only window closes while active: nothing is left to take the focus.
    const xcb_window_t closing = x_.createManagedWindow({{"WM_NAME", {"STRING", "closing"}}});
    ASSERT_EQ(switchToAndSample(closing).title, u"closing");
    x_.destroyWindow(closing);
    ASSERT_TRUE(waitUntil([&] { return std::ranges::count(x_.clientList(), closing) == 0; }));
    ASSERT_EQ(x_.activeWindow(), closing);
    ForegroundSample sample = desktop_->sampleForeground();
    EXPECT_EQ(sample.title, u"");
    EXPECT_EQ(sample.imagePath, u"");

    Xterm term(x_, "Dwellmark soon minimized");
    ASSERT_EQ(switchToAndSample(term.window()).title, u"Dwellmark soon minimized");
    ASSERT_TRUE(x_.minimize(term.window()));
    ASSERT_TRUE(waitUntil([&] { return x_.activeWindow() == XCB_WINDOW_NONE; }))
        << "another window took the focus: " << x_.activeWindow();
    sample = desktop_->sampleForeground();
    EXPECT_EQ(sample.title, u"");
    EXPECT_EQ(sample.imagePath, u"");

    ASSERT_EQ(switchToAndSample(term.window()).title, u"Dwellmark soon minimized");
    x_.deleteRootProperty("_NET_ACTIVE_WINDOW");
    sample = desktop_->sampleForeground();
    EXPECT_EQ(sample.title, u"");
    EXPECT_EQ(sample.imagePath, u"");
    // The window manager writes the property again at the next change of focus.
    ASSERT_TRUE(x_.minimize(term.window()));
}

// The watch asks the server only when the server said something changed: the title of the
// window in front, the window in front itself, or that window closing. Every sample must still
// be what asking afresh gives.
TEST_F(X11Foreground, WatchAsksAgainOnlyWhatChanged)
{
    const auto connection = platform::x11::qtX11Connection();
    ASSERT_TRUE(connection);
    const auto context = platform::x11::makeX11Context(*connection);
    auto watch = platform::x11::ForegroundWatch::open(context, nullptr);
    ASSERT_NE(watch, nullptr);
    const auto sampleTitle = [&] {
        const auto sample = watch->sample();
        EXPECT_TRUE(sample);
        if (!sample) return std::u16string(u"(lost)");
        const ForegroundSample afresh = platform::x11::sampleForeground(context);
        EXPECT_EQ(sample->title, afresh.title);
        EXPECT_EQ(sample->imagePath, afresh.imagePath);
        return sample->title;
    };
    const auto retitle = [&](xcb_window_t window, const std::string& title) {
        xcb_change_property(x_.connection(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()), title.data());
        x_.sync();
    };

    const xcb_window_t first = x_.createManagedWindow({{"WM_NAME", {"STRING", "first"}}});
    ASSERT_TRUE(x_.switchTo(first));
    EXPECT_EQ(sampleTitle(), u"first");
    const auto activeReads = watch->activeWindowReads();
    const auto windowReads = watch->windowReads();
    EXPECT_EQ(sampleTitle(), u"first");
    EXPECT_EQ(sampleTitle(), u"first");
    EXPECT_EQ(watch->activeWindowReads(), activeReads);
    EXPECT_EQ(watch->windowReads(), windowReads);

    retitle(first, "first, renamed");
    EXPECT_EQ(sampleTitle(), u"first, renamed");
    EXPECT_EQ(watch->activeWindowReads(), activeReads);
    EXPECT_EQ(watch->windowReads(), windowReads + 1);

    const xcb_window_t second = x_.createManagedWindow({{"WM_NAME", {"STRING", "second"}}});
    ASSERT_TRUE(x_.switchTo(second));
    EXPECT_EQ(sampleTitle(), u"second");
    EXPECT_GT(watch->activeWindowReads(), activeReads);
    // A window no longer in front may change as it likes.
    const auto readsWithSecond = watch->windowReads();
    retitle(first, "first, behind");
    EXPECT_EQ(sampleTitle(), u"second");
    EXPECT_EQ(watch->windowReads(), readsWithSecond);

    ASSERT_TRUE(x_.switchTo(first));
    EXPECT_EQ(sampleTitle(), u"first, behind");
    x_.destroyWindow(second);
    x_.destroyWindow(first);
    EXPECT_EQ(sampleTitle(), u"");
}

}  // namespace
}  // namespace dwellmark::test
