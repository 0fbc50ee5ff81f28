// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dwellmark::platform::kwin {

// A window as KWin last described it.
struct KWinWindow {
    std::string id;  // KWin's own id of the window
    std::u16string caption;
    std::uint32_t pid = 0;
    bool minimized = false;
    bool keepAbove = false;
};

// The active window as KWin last described it.
struct KWinActive {
    std::u16string caption;
    std::string resourceClass;
    std::uint32_t pid = 0;
    // Counts the descriptions received, so that what is derived from one can be kept until the
    // next.
    std::uint64_t serial = 0;
};

// Dwellmark's object on the session bus that our KWin script calls: it keeps what KWin told
// last, so that questions about the active window and the windows cost no round trip. Calls
// from any other bus peer than KWin are ignored; calls from within the program (benchmarks)
// are taken.
class KWinWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.dwellmark.KWinWatcher")

public:
    static constexpr const char* kPath = "/org/dwellmark/KWin";

    // `kwinOwner` is the bus name of KWin's connection.
    explicit KWinWatcher(QString kwinOwner) : kwinOwner_(std::move(kwinOwner)) {}

    // KWin restarted under `kwinOwner` (empty while none runs): calls from the old one's
    // connection are ignored from now on.
    void setKWinOwner(const QString& kwinOwner) { kwinOwner_ = kwinOwner; }

    const KWinActive& active() const { return active_; }
    const std::vector<KWinWindow>& windows() const { return windows_; }
    // Counts the window lists received.
    std::uint64_t windowsSerial() const { return windowsSerial_; }
    // Runs after each window list taken.
    void setWindowsHandler(std::function<void()> handler) { windowsHandler_ = std::move(handler); }
    // Runs when a one-off script says it has done its work, with the name it was loaded under.
    void setActionDoneHandler(std::function<void(const QString&)> handler)
    {
        actionDoneHandler_ = std::move(handler);
    }

public slots:
    // The active window changed (or its caption did); empty caption and pid "0" when none is.
    void Activated(const QString& caption, const QString& resourceClass, const QString& pid);
    // The windows, as a JSON array of {id, caption, pid, minimized, keepAbove}.
    void Windows(const QString& windowsJson);
    // A one-off script loaded as `scriptName` has run.
    void ActionDone(const QString& scriptName);

private:
    bool fromKWin() const;

    QString kwinOwner_;
    KWinActive active_;
    std::vector<KWinWindow> windows_;
    std::uint64_t windowsSerial_ = 0;
    std::function<void()> windowsHandler_;
    std::function<void(const QString&)> actionDoneHandler_;
};

}  // namespace dwellmark::platform::kwin
