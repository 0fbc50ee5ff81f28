// SPDX-License-Identifier: GPL-3.0-or-later
// The global hotkey Ctrl+Alt+F, pressed through the X server while another window has the focus.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace dwellmark::test {
namespace {

using platform::X11Desktop;

constexpr int kHotkeyId = 100;
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

class X11Hotkey : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = X11Desktop::create();
        ASSERT_NE(desktop_, nullptr);
        desktop_->setHotkeyHandler([this](int id) { presses_.push_back(id); });
        fKeycodes_ = x_.keycodesOf(XK_f);
        ASSERT_FALSE(fKeycodes_.empty());
        numLockMask_ = lockMaskOf("Num_Lock");
        ASSERT_NE(numLockMask_, 0) << "NumLock is on no modifier";
    }

    void TearDown() override
    {
        desktop_->unregisterHotkey(0, kHotkeyId);
        // Leave no lock on for the tests that follow.
        for (const auto& [key, mask] : {std::pair<const char*, uint16_t>{"Num_Lock", numLockMask_},
                                        {"Caps_Lock", XCB_MOD_MASK_LOCK}}) {
            if ((x_.modifierState() & mask) != 0) xdotool({"key", key});
        }
    }

    // The modifier bit a lock key switches, found by switching it on and off again.
    uint16_t lockMaskOf(const char* key)
    {
        const uint16_t before = x_.modifierState();
        xdotool({"key", key});
        const uint16_t during = x_.modifierState();
        xdotool({"key", key});
        return static_cast<uint16_t>(before ^ during);
    }

    // The four combinations a single press of Ctrl+Alt+F can arrive with.
    std::vector<uint16_t> lockVariants() const
    {
        return {kCtrlAlt, static_cast<uint16_t>(kCtrlAlt | XCB_MOD_MASK_LOCK),
                static_cast<uint16_t>(kCtrlAlt | numLockMask_),
                static_cast<uint16_t>(kCtrlAlt | numLockMask_ | XCB_MOD_MASK_LOCK)};
    }

    // Whether this test's own client can take every combination, i.e. nobody else holds any.
    bool everyVariantIsFree()
    {
        bool free = true;
        for (const xcb_keycode_t keycode : fKeycodes_) {
            for (const uint16_t modifiers : lockVariants()) {
                if (x_.grabKey(keycode, modifiers)) {
                    x_.ungrabKey(keycode, modifiers);
                } else {
                    free = false;
                }
            }
        }
        return free;
    }

    bool pressReachesHandler()
    {
        const std::size_t before = presses_.size();
        xdotool({"key", "ctrl+alt+f"});
        return waitUntil([&] { return presses_.size() > before; });
    }

    TestXClient x_;
    std::unique_ptr<X11Desktop> desktop_;
    std::vector<int> presses_;
    std::vector<xcb_keycode_t> fKeycodes_;
    uint16_t numLockMask_ = 0;
};

TEST_F(X11Hotkey, PressWhileAnotherWindowHasTheFocusInEveryLockState)
{
    ASSERT_TRUE(desktop_->registerHotkey(0, kHotkeyId));
    Xterm other(x_, "Dwellmark has no focus");
    ASSERT_TRUE(x_.switchTo(other.window()));

    struct Case {
        const char* name;
        std::vector<std::string> lockKeys;
    };
    const Case cases[] = {
        {"no lock", {}},
        {"NumLock on", {"Num_Lock"}},
        {"CapsLock on", {"Caps_Lock"}},
        {"NumLock and CapsLock on", {"Num_Lock", "Caps_Lock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& key : c.lockKeys) xdotool({"key", key});
        const uint16_t locks = x_.modifierState() & (numLockMask_ | XCB_MOD_MASK_LOCK);
        ASSERT_EQ(locks == 0, c.lockKeys.empty()) << "lock state " << locks;

        ASSERT_TRUE(pressReachesHandler());
        EXPECT_EQ(presses_.back(), kHotkeyId);
        EXPECT_EQ(x_.activeWindow(), other.window());
        for (const std::string& key : c.lockKeys) xdotool({"key", key});
    }
    EXPECT_EQ(presses_.size(), std::size(cases));
}

TEST_F(X11Hotkey, UnregisterLetsEveryCombinationGo)
{
    ASSERT_TRUE(desktop_->registerHotkey(0, kHotkeyId));
    ASSERT_FALSE(x_.grabKey(fKeycodes_.front(), kCtrlAlt)) << "the hotkey is not held";
    ASSERT_FALSE(x_.grabKey(fKeycodes_.front(), kCtrlAlt | numLockMask_ | XCB_MOD_MASK_LOCK));

    desktop_->unregisterHotkey(0, kHotkeyId + 1);  // not the registered id: nothing changes
    EXPECT_FALSE(x_.grabKey(fKeycodes_.front(), kCtrlAlt));

    desktop_->unregisterHotkey(0, kHotkeyId);
    EXPECT_TRUE(everyVariantIsFree());
}

// Another program holds one of the combinations: registration fails and takes nothing, so the
// other program keeps working; once it lets go, registration succeeds.
TEST_F(X11Hotkey, HeldElsewhereFailsCleanly)
{
    TestXClient otherProgram;
    const uint16_t heldElsewhere = kCtrlAlt | numLockMask_;
    for (const xcb_keycode_t keycode : fKeycodes_) {
        ASSERT_TRUE(otherProgram.grabKey(keycode, heldElsewhere));
    }

    EXPECT_FALSE(desktop_->registerHotkey(0, kHotkeyId));
    for (const xcb_keycode_t keycode : fKeycodes_) {
        for (const uint16_t modifiers : lockVariants()) {
            if (modifiers == heldElsewhere) continue;
            EXPECT_TRUE(x_.grabKey(keycode, modifiers)) << "left grabbed: " << modifiers;
            x_.ungrabKey(keycode, modifiers);
        }
    }

    for (const xcb_keycode_t keycode : fKeycodes_) otherProgram.ungrabKey(keycode, heldElsewhere);
    otherProgram.sync();
    ASSERT_TRUE(desktop_->registerHotkey(0, kHotkeyId));
    EXPECT_TRUE(pressReachesHandler());
}

}  // namespace
}  // namespace dwellmark::test
