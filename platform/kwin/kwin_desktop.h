// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusServiceWatcher>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/null/null_desktop.h"
#include "platform/wayland/wayland_away.h"

namespace dwellmark::platform {

namespace kwin {
class KWinWatcher;
struct KWinWindow;
}  // namespace kwin

// The backend for KDE Plasma on Wayland (KWin 5.27 and 6): KWin tells no program its windows
// through a protocol, so Dwellmark loads its own KWin script (kwin/dwellmark.js beside the
// program) through KWin's scripting interface on the session bus. The script calls Dwellmark's
// object on every activation and window change; samples, find and the minimized and keep-above
// states are read from what it told last. Activation and keep-above are one-off scripts
// (kwin/dwellmark-action.js). The script is unloaded when the backend ends, and loaded again
// into a KWin that replaces the one it ran in (a restart or a crash).
class KWinDesktop : public NullDesktop {
public:
    // The folder holding the two scripts: kwin/ beside the program.
    static QString scriptFolderBesideProgram();
    // nullptr when KWin is not on the session bus or does not load the script.
    static std::unique_ptr<KWinDesktop> create(const QString& scriptFolder);
    ~KWinDesktop() override;

    bool canSampleForeground() const override { return true; }
    ForegroundSample sampleForeground() override;

    void setStaysOnTop(WindowId window, bool onTop) override;
    bool staysOnTop(WindowId window) override;
    std::u16string staysOnTopUnavailableReason() const override { return {}; }

    // The compositor's idle notifications and the screen lock.
    std::u16string idleUnavailableReason() const override;
    void armIdle(int seconds) override;
    bool isAway() override;

    WindowId findWindowByTitle(const std::u16string& title) override;
    bool isIconic(WindowId window) override;
    void restoreWindow(WindowId window) override;
    void activateWindow(WindowId window) override;

    // The watcher the script calls; for benchmarks and tests.
    kwin::KWinWatcher& watcher() { return *watcher_; }

private:
    KWinDesktop(QString scriptFolder, std::unique_ptr<kwin::KWinWatcher> watcher);
    bool loadWatcherScript();
    // A new KWin took KWin's name (empty: none has it now).
    void kwinOwnerChanged(const QString& newOwner);
    // Ids we hand out for KWin's window ids, kept for as long as the program runs.
    WindowId idOf(const std::string& kwinId);
    // KWin's window with our id `window`; nullptr for an id we never gave out (the program's
    // own windows are named by Qt's ids, not ours).
    const kwin::KWinWindow* windowOf(WindowId window) const;
    // Runs a one-off script on `window` (or, for an id not ours, on the program's own windows).
    void act(WindowId window, bool activate, std::optional<bool> keepAbove);
    // Loads the script text `source` under a name of its own and starts it; the name, or empty.
    // The program asks for its own window's keep-above state before KWin shows the window (and
    // KWin drops it when the window is hidden): each own window KWin lists is given the state
    // last asked for, once.
    void keepOwnWindowsAsAsked();
    QString runScript(const QString& source, const QString& name);
    void unloadScript(const QString& name);

    QString scriptFolder_;
    QTemporaryDir scriptCopies_;
    std::unique_ptr<kwin::KWinWatcher> watcher_;
    QString watcherScriptName_;
    std::set<QString> pendingActions_;  // one-off scripts loaded and not yet done
    std::uint64_t actionCount_ = 0;
    std::optional<bool> ownKeepAbove_;
    std::set<std::string> ownWindowsAsked_;  // own windows (KWin ids) asked for ownKeepAbove_
    std::map<std::string, WindowId> ids_;
    std::map<WindowId, std::string> kwinIds_;
    // The program behind the active window, for the activation it was read at.
    std::uint64_t imagePathSerial_ = 0;
    std::u16string imagePath_;
    std::map<std::string, std::u16string> appIdPrograms_;
    QDBusServiceWatcher kwinWatcher_;
    QTimer reloadTimer_;
    int reloadsLeft_ = 0;
    wayland::WaylandAway away_;
};

}  // namespace dwellmark::platform
