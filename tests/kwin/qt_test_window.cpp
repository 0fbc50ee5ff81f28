// SPDX-License-Identifier: GPL-3.0-or-later
// A plain Qt window titled by its one argument, for the KWin and GNOME tests (KWin's virtual
// output crashes foot, and Wayland lets no other program minimize a window): a line "minimize"
// on its standard input minimizes it.
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>

#include <unistd.h>

#include <string>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString title = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Test");
    QLabel window(title);
    window.setWindowTitle(title);
    window.resize(320, 200);
    window.show();
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &window, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            commands.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            if (pending.compare(0, end, "minimize") == 0) window.showMinimized();
            pending.erase(0, end + 1);
        }
    });
    return app.exec();
}
