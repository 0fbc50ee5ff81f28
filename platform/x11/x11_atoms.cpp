// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_atoms.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/x11/x11_reply.h"

namespace dwellmark::platform::x11 {

X11Atoms X11Atoms::intern(xcb_connection_t* connection)
{
    X11Atoms atoms;
    const std::array<std::pair<const char*, xcb_atom_t*>, 10> wanted{{
        {"_NET_ACTIVE_WINDOW", &atoms.netActiveWindow},
        {"_NET_CLIENT_LIST", &atoms.netClientList},
        {"_NET_WM_NAME", &atoms.netWmName},
        {"_NET_WM_PID", &atoms.netWmPid},
        {"_NET_WM_STATE", &atoms.netWmState},
        {"_NET_WM_STATE_ABOVE", &atoms.netWmStateAbove},
        {"_NET_WM_STATE_HIDDEN", &atoms.netWmStateHidden},
        {"WM_STATE", &atoms.wmState},
        {"UTF8_STRING", &atoms.utf8String},
        {"COMPOUND_TEXT", &atoms.compoundText},
    }};
    std::array<xcb_intern_atom_cookie_t, wanted.size()> cookies{};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const char* name = wanted[i].first;
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (auto reply = takeReply(xcb_intern_atom_reply, connection, cookies[i])) {
            *wanted[i].second = reply->atom;
        }
    }
    return atoms;
}

}  // namespace dwellmark::platform::x11
