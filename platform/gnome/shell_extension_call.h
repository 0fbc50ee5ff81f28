// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

namespace dwellmark::platform::gnome {

// Where the extension serves: on the shell's own connection, under its own object path.
constexpr const char* kShellService = "org.gnome.Shell";
constexpr const char* kPath = "/org/dwellmark/Shell";
constexpr const char* kInterface = "org.dwellmark.Shell";

// Calls `method` of Dwellmark's GNOME Shell extension and waits for the answer, at most a
// couple of seconds: the shell answers at once, and a hung shell must not hang the program.
QDBusMessage callExtension(const QString& method, const QVariantList& arguments = {});

// The registration takes longer than the other calls: the extension checks the caller's
// program, byte by byte for a copy, while a shell that has just started is still busy with its
// own start: on a loaded two-core machine two seconds passed between the call and the answer.
constexpr int kRegisterTimeoutMs = 10000;
QDBusMessage registerMethodCall();

}  // namespace dwellmark::platform::gnome
