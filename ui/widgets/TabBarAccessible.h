// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Screen readers see a tab bar as a page tab list holding one page tab per page. Qt's own
// reading names the list after the page shown, whatever name the program gives it, so a
// reader announces "Windows" twice on entering the tabs; this one reads the list by its
// accessible name (the chosen page's caption only when it has none) and its tabs by their
// captions, with the press action choosing the page.
void installTabBarAccessible();
