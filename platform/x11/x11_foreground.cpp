// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_foreground.h"

#include "platform/linux/proc_executable.h"
#include "platform/x11/x11_window_pid.h"
#include "platform/x11/x11_window_properties.h"
#include "platform/x11/x11_window_title.h"

namespace dwellmark::platform::x11 {

ForegroundSample sampleForeground(const X11Context& context)
{
    PendingProperty active(context.xcb(), context.root(), context.atoms.netActiveWindow,
                           XCB_ATOM_WINDOW);
    const std::optional<uint32_t> window = firstItem32(active.take(), XCB_ATOM_WINDOW);
    if (!window || *window == XCB_WINDOW_NONE) return {};

    // Both requests go out before either answer is read: one round trip for all four properties.
    PendingTitle title(context, *window);
    PendingPid pid(context, *window);

    ForegroundSample sample;
    sample.title = title.take();
    if (const std::optional<uint32_t> owner = pid.take()) {
        sample.imagePath = procfs::executablePathOfProcess(*owner);
    }
    return sample;
}

}  // namespace dwellmark::platform::x11
