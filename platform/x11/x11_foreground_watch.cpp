// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_foreground_watch.h"

#include <cstdlib>

#include "platform/linux/proc_executable.h"
#include "platform/x11/x11_window_pid.h"
#include "platform/x11/x11_window_properties.h"
#include "platform/x11/x11_window_title.h"

namespace dwellmark::platform::x11 {

namespace {

void selectEvents(xcb_connection_t* connection, xcb_window_t window, uint32_t mask)
{
    // Unchecked: a window that is already gone answers with an error event, which the next
    // sample reads past; the gone window then reads as having no title and no owner.
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

std::unique_ptr<ForegroundWatch> ForegroundWatch::open(const X11Context& shared,
                                                       const char* displayName)
{
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // Atoms and the root window are the server's, not a client's. Qt's Xlib display stays, for
    // Xlib's conversion of compound text, as in every other sample.
    X11Context context = shared;
    context.connection.xcb = connection;
    std::unique_ptr<ForegroundWatch> watch(new ForegroundWatch(context));
    selectEvents(connection, context.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    return watch;
}

ForegroundWatch::~ForegroundWatch()
{
    xcb_disconnect(context_.xcb());
}

void ForegroundWatch::readEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(context_.xcb())) {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (change->window == context_.root()) {
                if (change->atom == context_.atoms.netActiveWindow) activeStale_ = true;
            } else if (change->window == window_) {
                windowStale_ = true;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (gone->window == window_) forgetWindow();
        } else if (type == 0) {
            // The window was gone before its events could be selected.
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            if (error->error_code == XCB_WINDOW && error->resource_id == window_) forgetWindow();
        }
        std::free(event);
    }
}

void ForegroundWatch::forgetWindow()
{
    // A new window may come with the id of the one gone (a new client often gets the slot of
    // one that left), so the next sample asks again which window is in front and watches it
    // afresh.
    window_ = XCB_WINDOW_NONE;
    activeStale_ = true;
}

void ForegroundWatch::watch(xcb_window_t window)
{
    if (window_ != XCB_WINDOW_NONE) selectEvents(context_.xcb(), window_, 0);
    window_ = window;
    windowStale_ = true;
    // Selected before its properties are read, so that no change falls between the two.
    if (window_ != XCB_WINDOW_NONE) {
        selectEvents(context_.xcb(), window_,
                     XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
}

std::optional<ForegroundSample> ForegroundWatch::sample()
{
    if (xcb_connection_has_error(context_.xcb()) != 0) return std::nullopt;
    readEvents();
    if (activeStale_) {
        // Marked fresh before the request goes out: a change after it comes as a new event.
        activeStale_ = false;
        ++activeWindowReads_;
        PendingProperty active(context_.xcb(), context_.root(), context_.atoms.netActiveWindow,
                               XCB_ATOM_WINDOW);
        const xcb_window_t window =
            firstItem32(active.take(), XCB_ATOM_WINDOW).value_or(XCB_WINDOW_NONE);
        if (window != window_) watch(window);
    }
    if (window_ == XCB_WINDOW_NONE) return ForegroundSample{};
    if (windowStale_) {
        windowStale_ = false;
        ++windowReads_;
        PendingTitle title(context_, window_);
        PendingPid pid(context_, window_);
        title_ = title.take();
        pid_ = pid.take();
    }
    if (xcb_connection_has_error(context_.xcb()) != 0) return std::nullopt;
    ForegroundSample sample;
    sample.title = title_;
    // Read at every sample: the process may have started another program since.
    if (pid_) sample.imagePath = procfs::executablePathOfProcess(*pid_);
    return sample;
}

}  // namespace dwellmark::platform::x11
