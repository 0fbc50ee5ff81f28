// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupOptions.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <utility>

#include "OsPath.h"
#include "core/settings.h"
#include "form/Dialogs.h"
#include "widgets/GlossyPalette.h"

bool readStartHiddenInTray(const QString& programFile, const QString& dataFolder)
{
    // The settings file is named after the program file with its extension replaced by
    // ".ini", as the main window finds it later.
    const QFileInfo program(programFile);
    const QString base =
        program.completeSuffix().isEmpty() ? program.fileName() : program.completeBaseName();
    const QString folder = dataFolder.isEmpty() ? program.absolutePath() : dataFolder;
    const QString settingsFile = QDir(folder).filePath(base + QStringLiteral(".ini"));
    const dwellmark::core::IniFile file(osPath(settingsFile));
    return dwellmark::core::ReadStartHiddenInTray(file);
}

namespace {

// Draws the Glossy sheet anew when the desktop changes the palette (a switch between a light
// and a dark theme while the program runs).
class GlossyPaletteFollower : public QObject {
public:
    GlossyPaletteFollower(QApplication& app, QString sheetTemplate)
        : QObject(&app), app_(app), template_(std::move(sheetTemplate))
    {
        app.installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &app_ && event->type() == QEvent::ApplicationPaletteChange) apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const QString sheet = glossyStyleSheet(template_, QApplication::palette());
        // Setting the same sheet again would repolish every widget for nothing.
        if (sheet != app_.styleSheet()) app_.setStyleSheet(sheet);
    }

    QApplication& app_;
    QString template_;
};

}  // namespace

void applyGlossyStyle(QApplication& app, Dialogs& dialogs)
{
    QFile sheet(QStringLiteral(":/style/glossy.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) {
        dialogs.showError(QStringLiteral("Unable to apply the Glossy style: ") +
                          sheet.errorString());
        return;
    }
    // One follower per application: a second call replaces the first.
    for (QObject* child : app.children()) {
        if (auto* follower = dynamic_cast<GlossyPaletteFollower*>(child)) delete follower;
    }
    new GlossyPaletteFollower(app, QString::fromUtf8(sheet.readAll()));
}
