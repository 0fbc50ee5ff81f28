// SPDX-License-Identifier: GPL-3.0-or-later
// Which toplevel shows one of the program's own windows: the compositor's word on our process
// where it gives one, else our app id; a stranger's window with the same title never.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/own_window.h"

namespace {

using dwellmark::platform::wayland::chooseOwnToplevel;
using dwellmark::platform::wayland::Toplevel;
using dwellmark::platform::wayland::WindowName;

Toplevel toplevel(std::uint64_t id, std::string title, std::string appId)
{
    Toplevel shown;
    shown.id = id;
    shown.title = std::move(title);
    shown.appId = std::move(appId);
    return shown;
}

TEST(OwnToplevel, ChoosesTheToplevelThatShowsOurWindow)
{
    // A terminal that took our title comes first, as a stranger's window may.
    const std::vector<Toplevel> toplevels = {
        toplevel(1, "Dwellmark", "foot"),
        toplevel(2, "Dwellmark", "dwellmark"),
        toplevel(3, "Einstellungen ü", "Dwellmark"),
        toplevel(4, "Alpha", "foot"),
    };
    const std::vector<std::string> appIds = {"dwellmark"};
    struct Case {
        const char* what;
        std::string title;
        std::optional<std::vector<WindowName>> ours;
        std::optional<std::uint64_t> chosen;
    };
    const Case cases[] = {
        {"the compositor names ours", "Dwellmark",
         std::vector<WindowName>{{"Dwellmark", "dwellmark"}}, 2},
        {"the compositor knows no window of ours by that title", "Alpha",
         std::vector<WindowName>{{"Dwellmark", "dwellmark"}}, std::nullopt},
        {"the compositor says we show nothing, whatever our app id", "Dwellmark",
         std::vector<WindowName>{}, std::nullopt},
        {"the compositor's word beats the app id", "Dwellmark",
         std::vector<WindowName>{{"Dwellmark", "foot"}}, 1},
        {"no word from the compositor: our app id", "Dwellmark", std::nullopt, 2},
        {"no word: the app id in another case (an X11 class)", "Einstellungen ü", std::nullopt, 3},
        {"no word: a stranger's app id only", "Alpha", std::nullopt, std::nullopt},
        {"no window with the title", "Dwellmark — 2", std::nullopt, std::nullopt},
        {"the title whole, not a piece", "Dwell", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseOwnToplevel(toplevels, c.title, c.ours, appIds), c.chosen);
    }
    EXPECT_EQ(chooseOwnToplevel({}, "Dwellmark", std::nullopt, appIds), std::nullopt);
    EXPECT_EQ(chooseOwnToplevel(toplevels, "Dwellmark", std::nullopt, {}), std::nullopt);
}

}  // namespace
