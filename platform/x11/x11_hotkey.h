// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/x11/x11_connection.h"

namespace dwellmark::platform::x11 {

// The global hotkey Ctrl+Alt+F as a passive key grab on the root window. A grab matches its
// modifiers exactly, so NumLock or CapsLock being on would hide the key from a single grab:
// it is grabbed in all four lock combinations. Presses reach Qt's connection as core key
// events, where a native event filter picks them out.
class X11Hotkey final : public QAbstractNativeEventFilter {
public:
    explicit X11Hotkey(const X11Connection& connection);
    ~X11Hotkey() override;
    X11Hotkey(const X11Hotkey&) = delete;
    X11Hotkey& operator=(const X11Hotkey&) = delete;

    // Grabs every combination, or none: when another client holds any of them (BadAccess),
    // the ones already taken are let go again and the answer is false. Registering again while
    // registered only changes the identifier the handler receives.
    bool grab(int id);
    // Lets every combination go; does nothing unless `id` is the one registered.
    void release(int id);
    // Runs on the event loop after each press, never inside Qt's event dispatch.
    void setHandler(std::function<void(int id)> handler);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Combination {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };
    // Reads the keyboard and modifier mappings: which keycodes give F, which modifier bits
    // are NumLock and Alt.
    void readKeyboardMapping();
    std::vector<Combination> combinations() const;
    void ungrab(const std::vector<Combination>& grabbed) const;

    X11Connection connection_;
    std::vector<xcb_keycode_t> fKeycodes_;
    uint16_t numLockMask_ = 0;
    uint16_t altMask_ = XCB_MOD_MASK_1;
    std::optional<int> registeredId_;
    std::function<void(int)> handler_;
    // Queued handler calls die with this object.
    QObject deliveryContext_;
};

}  // namespace dwellmark::platform::x11
