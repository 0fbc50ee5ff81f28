// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland backend against sway: samples of foot terminals and of a Qt window as focus is
// moved with swaymsg, the program behind each window, find and activate, and what the backend
// says it cannot do.
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/wayland/wayland_desktop.h"
#include "sway_test_support.h"

namespace dwellmark::test {
namespace {

using platform::ForegroundSample;
using platform::WaylandDesktop;
using platform::WindowId;

std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

class WaylandBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = WaylandDesktop::create();
        ASSERT_NE(desktop_, nullptr) << "sway offers no foreign toplevel manager here";
    }

    // Waits until the backend knows a window titled `title`; its id, or 0.
    WindowId waitForWindow(const QString& title)
    {
        WindowId window = 0;
        waitUntil([&] { return (window = desktop_->findWindowByTitle(u16(title))) != 0; });
        return window;
    }

    // Moves sway's focus to `title` as a user would and takes a sample once the backend saw it.
    ForegroundSample focusAndSample(const QString& title)
    {
        EXPECT_NE(waitForWindow(title), 0u) << title.toStdString() << " never showed up";
        EXPECT_TRUE(swayCommandOnTitle(title, QStringLiteral("focus")));
        ForegroundSample sample;
        waitUntil([&] { return (sample = desktop_->sampleForeground()).title == u16(title); });
        return sample;
    }

    std::unique_ptr<WaylandDesktop> desktop_;
};

TEST_F(WaylandBackend, SamplesFollowTheFocusWithTitleAndProgram)
{
    EXPECT_TRUE(desktop_->canSampleForeground());
    Foot alpha(QStringLiteral("Alpha"));
    Foot beta(QStringLiteral("Beta — ü 日本"));
    const QString qtTitle = QStringLiteral("Dwellmark 🕒 Qt-Fenster ünïcødé");
    QWidget qtWindow;
    qtWindow.setWindowTitle(qtTitle);
    qtWindow.show();

    struct Step {
        QString title;
        std::u16string path;
    };
    const Step steps[] = {
        {QStringLiteral("Alpha"), u"/usr/bin/foot"},
        {QStringLiteral("Beta — ü 日本"), u"/usr/bin/foot"},
        {qtTitle, ownExecutablePath()},
        {QStringLiteral("Alpha"), u"/usr/bin/foot"},
    };
    // sway focuses each window as it maps: every one must be up before focus is moved around.
    for (const Step& step : steps) ASSERT_NE(waitForWindow(step.title), 0u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title.toStdString());
        const ForegroundSample sample = focusAndSample(step.title);
        EXPECT_EQ(sample.title, u16(step.title));
        EXPECT_EQ(sample.imagePath, step.path);
        // Asked again without a change, the answer stays.
        const ForegroundSample again = desktop_->sampleForeground();
        EXPECT_EQ(again.title, sample.title);
        EXPECT_EQ(again.imagePath, sample.imagePath);
    }
}

// A window that renames itself is a new title of the same program; a closed one is gone.
TEST_F(WaylandBackend, TitleChangesAndClosedWindows)
{
    Foot renaming(QStringLiteral("Before"),
                  QStringLiteral("sleep 1.5; printf '\\033]2;After\\007'; sleep 600"));
    const ForegroundSample before = focusAndSample(QStringLiteral("Before"));
    EXPECT_EQ(before.imagePath, u"/usr/bin/foot");
    ForegroundSample after;
    EXPECT_TRUE(waitUntil([&] { return (after = desktop_->sampleForeground()).title == u"After"; }))
        << "the title never changed";
    EXPECT_EQ(after.imagePath, u"/usr/bin/foot");
    EXPECT_EQ(desktop_->findWindowByTitle(u"Before"), 0u);

    renaming.close();
    EXPECT_TRUE(waitUntil([&] { return desktop_->findWindowByTitle(u"After") == 0; }));
    EXPECT_NE(desktop_->sampleForeground().title, u"After");
}

// sway has no minimized state; its scratchpad is where a window goes out of sight, and
// another workspace hides it too. Find and activate must bring either back, focused.
TEST_F(WaylandBackend, FindActivatesHiddenWindows)
{
    Foot front(QStringLiteral("Front"));
    Foot hidden(QStringLiteral("Hidden away"));
    Foot far(QStringLiteral("Far"));
    ASSERT_NE(waitForWindow(QStringLiteral("Hidden away")), 0u);
    ASSERT_NE(waitForWindow(QStringLiteral("Far")), 0u);
    ASSERT_TRUE(
        swayCommandOnTitle(QStringLiteral("Hidden away"), QStringLiteral("move scratchpad")));
    ASSERT_TRUE(swayCommandOnTitle(QStringLiteral("Far"), QStringLiteral("move to workspace 7")));
    focusAndSample(QStringLiteral("Front"));
    ASSERT_FALSE(swayFocusedAndVisible(QStringLiteral("Hidden away")));

    EXPECT_EQ(desktop_->findWindowByTitle(u"Hidden"), 0u);  // the whole title, not a piece
    EXPECT_EQ(desktop_->findWindowByTitle(u"hidden away"), 0u);
    for (const QString& title : {QStringLiteral("Hidden away"), QStringLiteral("Far")}) {
        SCOPED_TRACE(title.toStdString());
        const WindowId window = desktop_->findWindowByTitle(u16(title));
        ASSERT_NE(window, 0u);
        EXPECT_FALSE(desktop_->isIconic(window));
        desktop_->activateWindow(window);
        EXPECT_TRUE(waitUntil([&] { return swayFocusedAndVisible(title); }));
        EXPECT_TRUE(waitUntil([&] { return desktop_->sampleForeground().title == u16(title); }));
    }
    // restoreWindow brings a window forward as well.
    const WindowId frontWindow = desktop_->findWindowByTitle(u"Front");
    desktop_->restoreWindow(frontWindow);
    EXPECT_TRUE(waitUntil([&] { return swayFocusedAndVisible(QStringLiteral("Front")); }));
    // Ids that are no window of the desktop do nothing.
    for (const WindowId stranger : {WindowId{0}, WindowId{1}, WindowId{0xffffffffffffffff}}) {
        desktop_->activateWindow(stranger);
        EXPECT_FALSE(desktop_->isIconic(stranger));
    }
    EXPECT_TRUE(waitUntil([&] { return desktop_->sampleForeground().title == u"Front"; }));
}

// The program brings its own window forward by its Qt id, which the compositor has never heard
// of; a terminal of another program with the same title must not be taken for it, whether or not
// sway's IPC can say which window is whose.
TEST_F(WaylandBackend, BringsItsOwnWindowForward)
{
    const std::string swaysock = std::getenv("SWAYSOCK");
    ::unsetenv("SWAYSOCK");
    std::unique_ptr<WaylandDesktop> withoutIpc = WaylandDesktop::create();
    ::setenv("SWAYSOCK", swaysock.c_str(), 1);
    ASSERT_NE(withoutIpc, nullptr);

    const QString title = QStringLiteral("Own — ü");
    Foot impostor(title);
    Foot other(QStringLiteral("Other"));
    QWidget own;
    own.setWindowTitle(title);
    own.show();
    ASSERT_TRUE(waitUntil([&] {
        return swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).count(title.toUtf8()) ==
               2;
    })) << "both windows titled "
        << title.toStdString() << " should be up";
    ASSERT_NE(waitForWindow(QStringLiteral("Other")), 0u);
    const qint64 self = QCoreApplication::applicationPid();

    struct Way {
        const char* what;
        WaylandDesktop* desktop;
    };
    for (const Way& way :
         {Way{"with sway's IPC", desktop_.get()}, Way{"by the app id alone", withoutIpc.get()}}) {
        SCOPED_TRACE(way.what);
        // From behind another program's window, and from behind the impostor itself.
        for (const char* front :
             {R"([title="^Other$"] focus)", R"([app_id="^foot$" title="^Own"] focus)"}) {
            ASSERT_FALSE(swaymsg({QString::fromUtf8(front)}).isEmpty()) << front;
            ASSERT_TRUE(waitUntil([&] { return swayFocusedPid() != self; })) << front;
            way.desktop->activateWindow(own.winId());
            EXPECT_TRUE(waitUntil([&] { return swayFocusedPid() == self; }))
                << "in front of " << front << ": pid " << swayFocusedPid();
        }
    }
    // restoreWindow takes our own window's id too.
    ASSERT_TRUE(swayCommandOnTitle(QStringLiteral("Other"), QStringLiteral("focus")));
    ASSERT_TRUE(waitUntil([&] { return swayFocusedPid() != self; }));
    desktop_->restoreWindow(own.winId());
    EXPECT_TRUE(waitUntil([&] { return swayFocusedPid() == self; }));
}

// Without sway's IPC the program comes from the application's desktop entry: foot's names
// foot on PATH; the test program has no entry, so its path stays empty.
TEST_F(WaylandBackend, ProgramFromTheDesktopEntryWithoutTheCompositorsHelp)
{
    const std::string swaysock = std::getenv("SWAYSOCK");
    ::unsetenv("SWAYSOCK");
    std::unique_ptr<WaylandDesktop> withoutIpc = WaylandDesktop::create();
    ::setenv("SWAYSOCK", swaysock.c_str(), 1);
    ASSERT_NE(withoutIpc, nullptr);

    Foot alpha(QStringLiteral("Entry Alpha"));
    const ForegroundSample foot = focusAndSample(QStringLiteral("Entry Alpha"));
    EXPECT_EQ(foot.imagePath, u"/usr/bin/foot");
    ForegroundSample viaEntry;
    ASSERT_TRUE(waitUntil(
        [&] { return (viaEntry = withoutIpc->sampleForeground()).title == u"Entry Alpha"; }));
    EXPECT_EQ(viaEntry.imagePath, u"/usr/bin/foot");

    QWidget qtWindow;
    qtWindow.setWindowTitle(QStringLiteral("No entry"));
    qtWindow.show();
    EXPECT_EQ(focusAndSample(QStringLiteral("No entry")).imagePath, ownExecutablePath());
    ForegroundSample noEntry;
    ASSERT_TRUE(
        waitUntil([&] { return (noEntry = withoutIpc->sampleForeground()).title == u"No entry"; }));
    EXPECT_EQ(noEntry.imagePath, u"");
}

TEST_F(WaylandBackend, SaysWhyItCannotKeepAWindowOnTop)
{
    EXPECT_FALSE(desktop_->staysOnTopUnavailableReason().empty());
    QWidget window;
    window.setWindowTitle(QStringLiteral("On top?"));
    window.show();
    const WindowId id = waitForWindow(QStringLiteral("On top?"));
    ASSERT_NE(id, 0u);
    desktop_->setStaysOnTop(id, true);
    EXPECT_FALSE(desktop_->staysOnTop(id));
}

}  // namespace
}  // namespace dwellmark::test
