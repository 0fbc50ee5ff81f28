// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_window_pid.h"

#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

namespace dwellmark::platform::x11 {

namespace {

const std::string& thisHostName()
{
    static const std::string name = [] {
        std::array<char, 256> buffer{};
        if (gethostname(buffer.data(), buffer.size() - 1) != 0) return std::string();
        return std::string(buffer.data());
    }();
    return name;
}

// ICCCM asks for the host name, EWMH for the fully qualified one: both mean this machine.
bool namesThisMachine(std::string_view machine)
{
    machine = machine.substr(0, machine.find('\0'));
    const std::string& host = thisHostName();
    if (host.empty() || machine == host) return true;
    return machine.size() > host.size() && machine.starts_with(host) && machine[host.size()] == '.';
}

std::optional<xcb_res_query_client_ids_cookie_t> askClientPid(const X11Context& context,
                                                              xcb_window_t resource)
{
    if (!context.canQueryClientPids || resource == XCB_WINDOW_NONE) return std::nullopt;
    xcb_res_client_id_spec_t spec{resource, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return xcb_res_query_client_ids(context.xcb(), 1, &spec);
}

std::optional<uint32_t> takeClientPid(const X11Context& context,
                                      xcb_res_query_client_ids_cookie_t cookie)
{
    auto reply = takeReply(xcb_res_query_client_ids_reply, context.xcb(), cookie);
    if (!reply) return std::nullopt;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        const bool isPid = (ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0;
        if (isPid && xcb_res_client_id_value_value_length(ids.data) >= 1) {
            const uint32_t pid = *xcb_res_client_id_value_value(ids.data);
            if (pid != 0) return pid;
        }
    }
    return std::nullopt;
}

}  // namespace

PendingPid::PendingPid(const X11Context& context, xcb_window_t window)
    : context_(&context),
      netWmPid_(context.xcb(), window, context.atoms.netWmPid, XCB_ATOM_CARDINAL),
      clientMachine_(context.xcb(), window, XCB_ATOM_WM_CLIENT_MACHINE),
      clientIds_(askClientPid(context, window))
{
}

PendingPid::~PendingPid()
{
    if (clientIds_) xcb_discard_reply(context_->xcb(), clientIds_->sequence);
}

std::optional<uint32_t> PendingPid::take()
{
    const PropertyReply pidProperty = netWmPid_.take();
    const PropertyReply machine = clientMachine_.take();
    std::optional<uint32_t> vouched;
    if (clientIds_) {
        vouched = takeClientPid(*context_, *clientIds_);
        clientIds_.reset();
    }
    // No reply at all means the window is gone; X-Resource would still name the client that
    // created it while that client lives, which would charge a window that no longer exists.
    if (!pidProperty) return std::nullopt;
    if (vouched) return vouched;
    const std::optional<uint32_t> declared = firstItem32(pidProperty, XCB_ATOM_CARDINAL);
    const bool machineUnknown = !machine || machine->type == XCB_ATOM_NONE;
    if (declared && *declared != 0 && (machineUnknown || namesThisMachine(bytes8(machine)))) {
        return declared;
    }
    return std::nullopt;
}

std::optional<uint32_t> localClientPid(const X11Context& context, xcb_window_t resource)
{
    const std::optional<xcb_res_query_client_ids_cookie_t> cookie = askClientPid(context, resource);
    if (!cookie) return std::nullopt;
    return takeClientPid(context, *cookie);
}

}  // namespace dwellmark::platform::x11
