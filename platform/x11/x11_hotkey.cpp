// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_hotkey.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <memory>

#include "platform/x11/x11_reply.h"

namespace dwellmark::platform::x11 {

namespace {

constexpr uint16_t kEveryModifier = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL |
                                    XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 |
                                    XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// Every keycode that yields `keysym` in any column of the keyboard mapping.
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> keycodes;
    XcbReply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
    for (const xcb_keycode_t* code = list.get(); code != nullptr && *code != XCB_NO_SYMBOL;
         ++code) {
        keycodes.push_back(*code);
    }
    return keycodes;
}

// The modifier bit that one of `keycodes` is mapped to; 0 when none is.
uint16_t modifierMaskOf(const xcb_get_modifier_mapping_reply_t& mapping,
                        const std::vector<xcb_keycode_t>& keycodes)
{
    const xcb_keycode_t* table = xcb_get_modifier_mapping_keycodes(&mapping);
    const int perModifier = mapping.keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = table[modifier * perModifier + i];
            if (code != 0 && std::ranges::find(keycodes, code) != keycodes.end()) {
                return static_cast<uint16_t>(1u << modifier);
            }
        }
    }
    return 0;
}

}  // namespace

X11Hotkey::X11Hotkey(const X11Connection& connection) : connection_(connection)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Hotkey::~X11Hotkey()
{
    if (registeredId_) release(*registeredId_);
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void X11Hotkey::readKeyboardMapping()
{
    KeySymbols symbols(xcb_key_symbols_alloc(connection_.xcb), &xcb_key_symbols_free);
    auto mappingCookie = xcb_get_modifier_mapping(connection_.xcb);
    auto mapping = takeReply(xcb_get_modifier_mapping_reply, connection_.xcb, mappingCookie);
    if (!symbols) return;
    fKeycodes_ = keycodesOf(symbols.get(), XK_f);
    if (!mapping) return;
    numLockMask_ = modifierMaskOf(*mapping, keycodesOf(symbols.get(), XK_Num_Lock));
    std::vector<xcb_keycode_t> altKeys = keycodesOf(symbols.get(), XK_Alt_L);
    for (const xcb_keycode_t code : keycodesOf(symbols.get(), XK_Alt_R)) altKeys.push_back(code);
    // Every usual keymap puts Alt on Mod1; trust the mapping only when it names a bit.
    if (const uint16_t mask = modifierMaskOf(*mapping, altKeys); mask != 0) altMask_ = mask;
}

std::vector<X11Hotkey::Combination> X11Hotkey::combinations() const
{
    const uint16_t base = XCB_MOD_MASK_CONTROL | altMask_;
    std::vector<uint16_t> variants{base, static_cast<uint16_t>(base | XCB_MOD_MASK_LOCK)};
    // Without a NumLock key the two NumLock variants would only repeat the first two.
    if (numLockMask_ != 0) {
        variants.push_back(static_cast<uint16_t>(base | numLockMask_));
        variants.push_back(static_cast<uint16_t>(base | numLockMask_ | XCB_MOD_MASK_LOCK));
    }
    std::vector<Combination> result;
    for (const xcb_keycode_t keycode : fKeycodes_) {
        for (const uint16_t modifiers : variants) result.push_back({keycode, modifiers});
    }
    return result;
}

bool X11Hotkey::grab(int id)
{
    if (registeredId_) {
        registeredId_ = id;
        return true;
    }
    // The mapping is read at each registration, so a keymap changed since start-up counts.
    readKeyboardMapping();
    const std::vector<Combination> wanted = combinations();
    if (wanted.empty()) return false;

    // All grabs are sent before the first answer is awaited: one round trip in all.
    std::vector<xcb_void_cookie_t> cookies;
    for (const Combination& combination : wanted) {
        cookies.push_back(xcb_grab_key_checked(connection_.xcb, 0, connection_.root,
                                               combination.modifiers, combination.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::vector<Combination> grabbed;
    bool allGrabbed = true;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_.xcb, cookies[i]));
        if (error) {
            allGrabbed = false;
        } else {
            grabbed.push_back(wanted[i]);
        }
    }
    if (!allGrabbed) {
        ungrab(grabbed);
        return false;
    }
    registeredId_ = id;
    return true;
}

void X11Hotkey::release(int id)
{
    if (!registeredId_ || *registeredId_ != id) return;
    ungrab(combinations());
    registeredId_.reset();
}

void X11Hotkey::ungrab(const std::vector<Combination>& grabbed) const
{
    for (const Combination& combination : grabbed) {
        xcb_ungrab_key(connection_.xcb, combination.keycode, connection_.root,
                       combination.modifiers);
    }
    // A round trip, not a flush: when this returns the server has let the keys go, so another
    // program that asks for them next (a failed registration leaves them to it) gets them.
    XcbReply<xcb_get_input_focus_reply_t> answered(
        xcb_get_input_focus_reply(connection_.xcb, xcb_get_input_focus(connection_.xcb), nullptr));
}

void X11Hotkey::setHandler(std::function<void(int)> handler)
{
    handler_ = std::move(handler);
}

bool X11Hotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!registeredId_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (press->event != connection_.root) return false;
    if (std::ranges::find(fKeycodes_, press->detail) == fKeycodes_.end()) return false;
    // The lock bits say nothing about the chord; the keyboard group bits above the modifiers
    // (XKB) neither.
    const uint16_t lockBits = XCB_MOD_MASK_LOCK | numLockMask_;
    const uint16_t held = press->state & kEveryModifier & static_cast<uint16_t>(~lockBits);
    if (held != (XCB_MOD_MASK_CONTROL | altMask_)) return false;

    if (handler_) {
        // Queued: the handler shows and focuses windows, which should not happen while Qt is
        // still inside the dispatch of this very event.
        QMetaObject::invokeMethod(
            &deliveryContext_, [handler = handler_, id = *registeredId_] { handler(id); },
            Qt::QueuedConnection);
    }
    return true;
}

}  // namespace dwellmark::platform::x11
