// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace dwellmark::test {

// Runs `condition` with Qt's events handled in between until it holds or 10 s have passed.
bool waitUntil(const std::function<bool()>& condition);

// Asks sway through swaymsg; returns its output, empty when it failed.
QByteArray swaymsg(const QStringList& arguments);
// Runs `command` for the windows whose title is exactly `title` ("focus", "move scratchpad").
bool swayCommandOnTitle(const QString& title, const QString& command);
// Whether sway shows the window titled `title` (visible, not in the scratchpad) and has it
// focused.
bool swayFocusedAndVisible(const QString& title);
// The process of the view sway has focused; 0 when none.
qint64 swayFocusedPid();

// A foot terminal titled `title` running `command` (a shell command; by default it just
// waits); closed when this goes.
class Foot {
public:
    explicit Foot(const QString& title, const QString& command = QStringLiteral("sleep 600"));
    ~Foot();
    Foot(const Foot&) = delete;
    Foot& operator=(const Foot&) = delete;
    void close();

private:
    std::unique_ptr<QProcess> process_;
};

// What /proc says this test program is.
std::u16string ownExecutablePath();

}  // namespace dwellmark::test
