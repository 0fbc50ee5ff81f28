// SPDX-License-Identifier: GPL-3.0-or-later
// A plain Qt window titled by its one argument, for the KWin tests (KWin's virtual output
// crashes foot).
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString title = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Test");
    QLabel window(title);
    window.setWindowTitle(title);
    window.resize(320, 200);
    window.show();
    return app.exec();
}
