// SPDX-License-Identifier: GPL-3.0-or-later
// Which backend a session gets, and when the compositor is asked at all.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend_choice.h"

namespace {

using dwellmark::platform::BackendChoice;
using dwellmark::platform::BackendKind;
using dwellmark::platform::chooseBackend;
using dwellmark::platform::GnomeShellOffer;
using dwellmark::platform::SessionOffer;

TEST(BackendChoice, EachSessionAndOverride)
{
    // What the Wayland session offers besides XWayland: the wlroots protocol, KWin, GNOME Shell
    // with our extension, or with it installed but not enabled.
    enum class Wlr { Offered, Missing, KWin, Gnome, GnomeDisabled };
    struct Case {
        const char* name;
        std::string requested;
        bool wayland;
        bool display;
        Wlr wlr;
        BackendKind kind;
        bool x11InsideWayland;
        bool problem;
    };
    const Case cases[] = {
        {"X11 session", "", false, true, Wlr::Missing, BackendKind::X11, false, false},
        {"no display at all", "", false, false, Wlr::Missing, BackendKind::Null, false, false},
        {"sway", "", true, true, Wlr::Offered, BackendKind::Wayland, false, false},
        {"sway without XWayland", "", true, false, Wlr::Offered, BackendKind::Wayland, false,
         false},
        {"other Wayland with XWayland", "", true, true, Wlr::Missing, BackendKind::X11, true,
         false},
        {"other Wayland, no XWayland", "", true, false, Wlr::Missing, BackendKind::Null, false,
         false},
        {"x11 asked on sway", "x11", true, true, Wlr::Offered, BackendKind::X11, true, false},
        {"x11 asked, no display", "x11", true, false, Wlr::Offered, BackendKind::Null, false, true},
        {"x11 asked on X11", "x11", false, true, Wlr::Missing, BackendKind::X11, false, false},
        {"wayland asked on sway", "wayland", true, true, Wlr::Offered, BackendKind::Wayland, false,
         false},
        {"wayland asked, not offered", "wayland", true, true, Wlr::Missing, BackendKind::Null,
         false, true},
        {"null asked on sway", "null", true, true, Wlr::Offered, BackendKind::Null, false, false},
        {"null asked on X11", "null", false, true, Wlr::Missing, BackendKind::Null, false, false},
        {"unknown asked on sway", "mutter", true, true, Wlr::Offered, BackendKind::Wayland, false,
         true},
        {"Plasma on Wayland", "", true, true, Wlr::KWin, BackendKind::KWin, false, false},
        {"Plasma on Wayland, no XWayland", "", true, false, Wlr::KWin, BackendKind::KWin, false,
         false},
        {"Plasma on X11", "", false, true, Wlr::KWin, BackendKind::X11, false, false},
        {"kwin asked on Plasma", "kwin", true, true, Wlr::KWin, BackendKind::KWin, false, false},
        {"kwin asked on sway", "kwin", true, true, Wlr::Offered, BackendKind::Null, false, true},
        {"x11 asked on Plasma", "x11", true, true, Wlr::KWin, BackendKind::X11, true, false},
        {"GNOME with the extension", "", true, true, Wlr::Gnome, BackendKind::GnomeShell, false,
         false},
        {"GNOME, extension not enabled", "", true, true, Wlr::GnomeDisabled, BackendKind::X11, true,
         false},
        {"GNOME, extension not enabled, no XWayland", "", true, false, Wlr::GnomeDisabled,
         BackendKind::Null, false, false},
        {"GNOME on X11", "", false, true, Wlr::Gnome, BackendKind::X11, false, false},
        {"gnome asked on GNOME", "gnome", true, true, Wlr::Gnome, BackendKind::GnomeShell, false,
         false},
        {"gnome asked, extension not enabled", "gnome", true, true, Wlr::GnomeDisabled,
         BackendKind::Null, false, true},
        {"gnome asked on Plasma", "gnome", true, true, Wlr::KWin, BackendKind::Null, false, true},
        {"unknown asked on X11", "win32", false, true, Wlr::Missing, BackendKind::X11, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOffer offer;
        offer.requested = c.requested;
        offer.wayland = c.wayland;
        offer.x11Display = c.display;
        offer.hasWlrToplevels = [&c] { return c.wlr == Wlr::Offered; };
        offer.hasKWin = [&c] { return c.wlr == Wlr::KWin; };
        offer.gnomeShell = [&c] {
            return c.wlr == Wlr::Gnome           ? GnomeShellOffer::Ready
                   : c.wlr == Wlr::GnomeDisabled ? GnomeShellOffer::ExtensionNotEnabled
                                                 : GnomeShellOffer::Absent;
        };
        const BackendChoice choice = chooseBackend(offer);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.x11InsideWayland, c.x11InsideWayland);
        EXPECT_EQ(!choice.problem.empty(), c.problem) << choice.problem;
        EXPECT_EQ(choice.gnomeExtensionNotEnabled, c.wlr == Wlr::GnomeDisabled);
    }
}

// Connecting to a compositor is not free and may have effects (it lists every window): only a
// Wayland session, or a request for the Wayland backend, does it.
TEST(BackendChoice, AsksTheCompositorOnlyWhenItMatters)
{
    struct Case {
        std::string requested;
        bool wayland;
        bool asks;
    };
    const Case cases[] = {
        {"", false, false},    {"", true, true},         {"x11", true, false},
        {"null", true, false}, {"wayland", false, true}, {"wayland", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested + (c.wayland ? " on Wayland" : " on X11"));
        int asked = 0;
        SessionOffer offer;
        offer.requested = c.requested;
        offer.wayland = c.wayland;
        offer.x11Display = true;
        offer.hasWlrToplevels = [&asked] {
            ++asked;
            return false;
        };
        chooseBackend(offer);
        EXPECT_EQ(asked, c.asks ? 1 : 0);
    }
}

}  // namespace
