// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user meets it: every control with its design values, the tab order
// of each container, the edit actions, the report popups, start-up, resizing and the pictures.
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "startup/StartupOptions.h"
#include "ui_test_support.h"
#include "widgets/DesignFont.h"
#include "widgets/ReportView.h"
#include "widgets/TMediaPlayer.h"

namespace {

enum class Anchor { None, Fill, Stretch, HoldRight };

// One control or component with its design values.
struct Control {
    const char* name;
    const char* kind;
    // What it shows: a caption, a title, a text, the shortcut of a hotkey control, the items of
    // a menu ("-" for a separator), a timer's period. Null: written at start by the settings or
    // the desktop shell, so not checked here.
    const char* caption = nullptr;
    // The tool tip; for an action "short|long". Null: none.
    const char* hint = nullptr;
    // Left, top, width, height in the parent; width and height 0: fits its text.
    QRect place{};
    Anchor anchor = Anchor::None;
    std::optional<std::array<int, 4>> range{};  // minimum, maximum, step, value
    int checked = -1;                           // -1: not a check box or radio button
    bool enabled = true;
    int fontHeight = 11;
    bool bold = false;
    const char* shortcut = nullptr;
};

// The width of a notebook page at the design size; the right-hand gaps are measured on it.
constexpr int kDesignPageWidth = 695;

const char* const kMemo =
    "This app keeps track of how much time you spend in each \n"
    "window. Start the app, minimize it for a few hours, then \n"
    "maximize it and see your results. You will see where your \n"
    "time spent in each window/application was.\n"
    "\n"
    "The goal is also to keep yourself productive and you can \n"
    "assign positive or negative point values to a given partial \n"
    "wndow match (or use a regular expression).";

const std::vector<Control>& designedControls()
{
    using R = std::array<int, 4>;
    static const std::vector<Control> controls = {
        {.name = "Panel1", .kind = "QWidget", .place = {0, 0, 703, 415}},
        {.name = "TabbedNotebook1", .kind = "QTabWidget", .place = {0, 0, 703, 415}},
        {.name = "rchWindows", .kind = "ReportView", .anchor = Anchor::Fill},
        {.name = "rchApplications", .kind = "ReportView", .anchor = Anchor::Fill},
        // "Points"
        {.name = "Panel3", .kind = "QWidget", .place = {0, 0, 695, 211}, .anchor = Anchor::Stretch},
        {.name = "Label2",
         .kind = "QLabel",
         .caption = "The Window/Application point system is so you can be productive and mark "
                    "windows or applications with a positive or negative value  depending on the "
                    "text of the window or application and how long it is active.",
         .place = {1, 5, 564, 26}},
        {.name = "Label3", .kind = "QLabel", .caption = "Total Points:", .place = {5, 46, 0, 0}},
        {.name = "spineditTotalPoints",
         .kind = "QSpinBox",
         .place = {71, 41, 51, 22},
         .range = R{-999999, 999999, 10, 0}},
        {.name = "btnClearPoints",
         .kind = "QPushButton",
         .caption = "Clear Points",
         .place = {128, 39, 75, 25}},
        {.name = "cbxShowBalloonHint",
         .kind = "QCheckBox",
         .caption = "Show balloon hint on point gain or loss",
         .place = {217, 42, 215, 17},
         .checked = 1},
        {.name = "Label8",
         .kind = "QLabel",
         .caption = "Economized Time:",
         .hint = "Time spent in positive point windows",
         .place = {5, 69, 0, 0}},
        {.name = "lblEconomizedTime",
         .kind = "QLabel",
         .caption = "00:00:00",
         .hint = "Time spent in positive point windows",
         .place = {97, 69, 0, 0},
         .bold = true},
        {.name = "Label9",
         .kind = "QLabel",
         .caption = "Wasted Time:",
         .hint = "Time spent in negative point windows",
         .place = {160, 69, 0, 0}},
        {.name = "lblWastedTime",
         .kind = "QLabel",
         .caption = "00:00:00",
         .hint = "Time spent in negative point windows",
         .place = {232, 69, 0, 0},
         .bold = true},
        {.name = "cbxPlaySoundPositiveWindow",
         .kind = "QCheckBox",
         .caption = "Play sound when positive point window gets active",
         .place = {8, 96, 276, 17},
         .checked = 0},
        {.name = "mediaPositiveSound", .kind = "TMediaPlayer", .place = {8, 119, 57, 30}},
        {.name = "edtSoundPositiveWindow",
         .kind = "QLineEdit",
         .place = {71, 119, 593, 21},
         .anchor = Anchor::Stretch},
        {.name = "btnLoadSoundPositiveWindow",
         .kind = "QToolButton",
         .caption = "",
         .place = {670, 119, 23, 22},
         .anchor = Anchor::HoldRight},
        {.name = "cbxPlaySoundNegativeWindow",
         .kind = "QCheckBox",
         .caption = "Play sound when negative point value window gets active",
         .place = {8, 155, 304, 17},
         .checked = 0},
        {.name = "mediaNegativeSound", .kind = "TMediaPlayer", .place = {8, 177, 57, 30}},
        {.name = "edtSoundNegativeWindow",
         .kind = "QLineEdit",
         .place = {71, 184, 593, 21},
         .anchor = Anchor::Stretch},
        {.name = "btnLoadSoundNegativeWindow",
         .kind = "QToolButton",
         .caption = "",
         .place = {670, 184, 23, 22},
         .anchor = Anchor::HoldRight},
        {.name = "GroupBox1",
         .kind = "QGroupBox",
         .caption = "Window Point System",
         .place = {14, 211, 310, 173}},
        {.name = "Label5",
         .kind = "QLabel",
         .caption = "Partial Window Title",
         .hint = "Partial window title or exe name",
         .place = {4, 28, 0, 0}},
        {.name = "edtWindowPoint",
         .kind = "QLineEdit",
         .caption = "",
         .hint = "Window Title (partial is ok) to match",
         .place = {110, 22, 123, 21}},
        {.name = "cbxPointWindowRegex",
         .kind = "QCheckBox",
         .caption = "Regex",
         .hint = "Use regular expressions in Partial Window Title",
         .place = {239, 26, 97, 17},
         .checked = 0},
        {.name = "Label6",
         .kind = "QLabel",
         .caption = "Points",
         .hint = "This is how many points when this window goes active",
         .place = {3, 55, 0, 0}},
        {.name = "spineditWindowPoints",
         .kind = "QSpinBox",
         .place = {38, 49, 51, 22},
         .range = R{-100, 100, 10, 10}},
        {.name = "Label4",
         .kind = "QLabel",
         .caption = "Active minutes",
         .hint = "This is how long it takes to gain or lose points for the Window to be active",
         .place = {95, 55, 0, 0}},
        {.name = "spineditWindowMinutes",
         .kind = "QSpinBox",
         .hint = "Minutes until point gain/loss and balloon hint shows. 0 means point gain/loss "
                 "immediatly upon window activation.",
         .place = {171, 49, 51, 22},
         .range = R{0, 999, 1, 1}},
        {.name = "btnAddWindowPoints",
         .kind = "QPushButton",
         .caption = "Add",
         .place = {228, 49, 61, 24}},
        {.name = "lstbxWindowPoints",
         .kind = "QListWidget",
         .caption = "",
         .place = {2, 79, 293, 88}},
        // "Settings"
        {.name = "cbxMinimizeToTray",
         .kind = "QCheckBox",
         .caption = "Minimize to system tray",
         .hint = "When minimizing Dwellmark, it will hide from the taskbar and stay in the system "
                 "tray.",
         .place = {16, 2, 136, 17},
         .checked = 1},
        {.name = "cbxAlwaysOnTop",
         .kind = "QCheckBox",
         .caption = "Always on top",
         .hint = "When this is checked, Dwellmark will \"stay on top\" of other applications "
                 "allowing you to see the Window/Application status while browsing other Windows.",
         .place = {16, 25, 97, 17},
         .checked = 0},
        {.name = "cbxStartWithWindows",
         .kind = "QCheckBox",
         .caption = "Start with Windows automatically",
         .place = {16, 48, 183, 17},
         .checked = 0},
        {.name = "cbxStartHiddenInTray",
         .kind = "QCheckBox",
         .caption = "Start hidden in tray",
         .hint = "When Dwellmark starts up (in the future), if checked, it will hide the main "
                 "window and show in the system tray icon.",
         .place = {16, 71, 129, 17},
         .checked = 0},
        {.name = "cbxPurgeHistoryOnExit",
         .kind = "QCheckBox",
         .caption = "Purge all history on exit",
         .hint = "This will purge all history when Dwellmark exits",
         .place = {16, 96, 150, 17},
         .checked = 0},
        {.name = "Label12",
         .kind = "QLabel",
         .caption = "Find and activate window Hotkey",
         .place = {14, 119, 0, 0}},
        {.name = "hotkeyFindActivateWindow",
         .kind = "QKeySequenceEdit",
         .caption = "Ctrl+Alt+F",
         .hint = "Press this hotkey and it will automatically show Dwellmark and let you type a "
                 "window name to switch to",
         .place = {16, 138, 161, 19},
         .enabled = false},
        {.name = "cbxMinuteToPlay",
         .kind = "QCheckBox",
         .caption = "Play sound when the time hits :",
         .hint = "If set to \"0\" it will play every hour on the hour, if set to \"15\" it will "
                 "play every quarter hour (ie 1:00 1:15 1:30 1:45)",
         .place = {223, 2, 165, 17},
         .checked = 0},
        {.name = "edtMinuteToPlay",
         .kind = "QSpinBox",
         .place = {388, 0, 49, 22},
         .range = R{0, 59, 1, 15}},
        {.name = "Label7",
         .kind = "QLabel",
         .caption = "modulo (ie 15 will play at 1:00, 1:15, 1:30, and 1:45)",
         .hint = "If set to \"0\" it will play every hour on the hour, if set to \"15\" it will "
                 "play every quarter hour (ie 1:00 1:15 1:30 1:45)",
         .place = {439, 3, 254, 13}},
        {.name = "mediaMinuteToPlay", .kind = "TMediaPlayer", .place = {223, 25, 57, 30}},
        {.name = "edtSoundMinuteToPlay",
         .kind = "QLineEdit",
         .place = {286, 25, 378, 21},
         .anchor = Anchor::Stretch},
        {.name = "btnMinuteToPlayLoad",
         .kind = "QToolButton",
         .caption = "",
         .place = {670, 22, 23, 22},
         .anchor = Anchor::HoldRight},
        // "About"
        {.name = "Image1", .kind = "QLabel", .place = {16, 17, 33, 32}},
        {.name = "sttextLabel",
         .kind = "QLabel",
         .caption = "Dwellmark",
         .place = {55, 17, 0, 0},
         .fontHeight = 19,
         .bold = true},
        {.name = "StaticText2",
         .kind = "QLabel",
         .caption = "Version:",
         .place = {16, 65, 0, 0},
         .fontHeight = 13,
         .bold = true},
        {.name = "staticVersionNumber",
         .kind = "QLabel",
         .caption = "2020.05.18.0",
         .place = {80, 65, 0, 0},
         .fontHeight = 13,
         .bold = true},
        {.name = "staticBit",
         .kind = "QLabel",
         .place = {174, 65, 0, 0},
         .fontHeight = 13,
         .bold = true},
        {.name = "memoAbout",
         .kind = "QPlainTextEdit",
         .caption = kMemo,
         .place = {16, 91, 299, 120}},
        {.name = "btnCheckForUpdates",
         .kind = "QPushButton",
         .caption = "Check for updates",
         .place = {14, 217, 108, 25}},
        {.name = "Label1", .kind = "QLabel", .place = {160, 222, 0, 0}},
        // Bottom panel
        {.name = "Panel2", .kind = "QWidget", .place = {0, 415, 703, 75}},
        {.name = "cbxPauseLiveData",
         .kind = "QCheckBox",
         .caption = "Pause",
         .hint = "Pause Live Data (do this so you can scroll through the results)",
         .place = {8, 10, 57, 17},
         .checked = 0},
        {.name = "btnRefresh",
         .kind = "QPushButton",
         .caption = "Refresh",
         .hint = "When live data is paused, click Refresh to show the latest data.",
         .place = {60, 6, 67, 24},
         .enabled = false},
        {.name = "rdoSortByTimeSpent",
         .kind = "QRadioButton",
         .caption = "Sort by Time Spent",
         .place = {152, 10, 113, 17},
         .checked = 1},
        {.name = "rdoSortByLastAccess",
         .kind = "QRadioButton",
         .caption = "Sort by Last Access",
         .place = {268, 10, 122, 17},
         .checked = 0},
        {.name = "btnPurge",
         .kind = "QPushButton",
         .caption = "Purge all history",
         .place = {393, 6, 89, 25}},
        {.name = "lblStartTime",
         .kind = "QLabel",
         .hint = "Start Time",
         .place = {488, 5, 0, 0},
         .fontHeight = 21,
         .bold = true},
        {.name = "Label10",
         .kind = "QLabel",
         .caption = "-",
         .place = {553, 5, 0, 0},
         .fontHeight = 21,
         .bold = true},
        {.name = "lblEndTime",
         .kind = "QLabel",
         .hint = "Stop Time",
         .place = {568, 5, 0, 0},
         .fontHeight = 21,
         .bold = true},
        {.name = "Label11",
         .kind = "QLabel",
         .caption = "Find and activate window",
         .place = {13, 36, 0, 0}},
        // Designed 21 high, which would reach 2 pixels into the status bar below.
        {.name = "edtFindActivateWindow",
         .kind = "QLineEdit",
         .caption = "",
         .place = {141, 37, 324, 19}},
        {.name = "StatusBar1", .kind = "QStatusBar", .place = {0, 56, 703, 19}},
        // Components without a place on screen
        {.name = "Timer1", .kind = "QTimer", .caption = "every 3000 ms"},
        {.name = "tmrStartup", .kind = "QTimer", .caption = "once after 10 ms"},
        {.name = "TrayIcon1", .kind = "QSystemTrayIcon", .caption = "popupTrayMenu"},
        {.name = "popupTrayMenu",
         .kind = "QMenu",
         .caption = "Restore|Today's report|Pause tracking|Exit"},
        {.name = "popupRichWindows",
         .kind = "QMenu",
         .caption = "&Undo|-|Cu&t|&Copy|&Paste|&Delete|-|Select &All"},
        {.name = "popupRichApplications",
         .kind = "QMenu",
         .caption = "&Undo|-|Cu&t|&Copy|&Paste|&Delete|-|Select &All"},
        {.name = "popupWindowPoints", .kind = "QMenu", .caption = "Delete"},
        {.name = "Delete2", .kind = "QAction", .caption = "Delete", .shortcut = "Del"},
        {.name = "EditUndo1",
         .kind = "QAction",
         .caption = "&Undo",
         .hint = "Undo|Reverts the last action",
         .shortcut = "Ctrl+Z"},
        {.name = "EditCut1",
         .kind = "QAction",
         .caption = "Cu&t",
         .hint = "Cut|Cuts the selection and puts it on the Clipboard",
         .shortcut = "Ctrl+X"},
        {.name = "EditCopy1",
         .kind = "QAction",
         .caption = "&Copy",
         .hint = "Copy|Copies the selection and puts it on the Clipboard",
         .shortcut = "Ctrl+C"},
        {.name = "EditPaste1",
         .kind = "QAction",
         .caption = "&Paste",
         .hint = "Paste|Inserts Clipboard contents",
         .shortcut = "Ctrl+V"},
        {.name = "EditDelete1",
         .kind = "QAction",
         .caption = "&Delete",
         .hint = "Delete|Erases the selection",
         .shortcut = "Del"},
        {.name = "EditSelectAll1",
         .kind = "QAction",
         .caption = "Select &All",
         .hint = "Select All|Selects the entire document",
         .shortcut = "Ctrl+A"},
    };
    return controls;
}

// A caption as it reads, without the "&" that underlines its mnemonic.
QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// What `object` shows, in the terms of Control::caption.
QString captionOf(QObject* object)
{
    if (auto* label = qobject_cast<QLabel*>(object)) return withoutMnemonic(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        return withoutMnemonic(button->text());
    }
    if (auto* box = qobject_cast<QGroupBox*>(object)) return withoutMnemonic(box->title());
    if (auto* line = qobject_cast<QLineEdit*>(object)) return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(object)) return text->toPlainText();
    if (auto* hotkey = qobject_cast<QKeySequenceEdit*>(object)) {
        return hotkey->keySequence().toString(QKeySequence::PortableText);
    }
    if (auto* list = qobject_cast<QListWidget*>(object)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items.join(QLatin1Char('|'));
    }
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        QStringList items;
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return items.join(QLatin1Char('|'));
    }
    if (auto* action = qobject_cast<QAction*>(object)) return action->text();
    if (auto* timer = qobject_cast<QTimer*>(object)) {
        return timer->isSingleShot() ? QStringLiteral("once after %1 ms").arg(timer->interval())
                                     : QStringLiteral("every %1 ms").arg(timer->interval());
    }
    if (auto* tray = qobject_cast<QSystemTrayIcon*>(object)) {
        return tray->contextMenu() ? tray->contextMenu()->objectName() : QString();
    }
    return {};
}

QString hintOf(QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object)) {
        if (action->statusTip().isEmpty()) return {};
        return action->toolTip() + QLatin1Char('|') + action->statusTip();
    }
    if (auto* widget = qobject_cast<QWidget*>(object)) return widget->toolTip();
    return {};
}

// Makes the notebook page holding `widget` current, so that it has its real geometry.
void showPageOf(TfrmMain& form, QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const int index = form.TabbedNotebook1->indexOf(w);
        if (index >= 0) {
            form.TabbedNotebook1->setCurrentIndex(index);
            QCoreApplication::processEvents();
            return;
        }
    }
}

void showAtDesignSize(TfrmMain& form)
{
    form.resize(703, 490);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
}

// Which of the six edit actions are enabled, as "undo cut copy paste delete selectAll" in 1/0.
QString editActionStates(const TfrmMain& form)
{
    QString states;
    for (QAction* a : {form.EditUndo1, form.EditCut1, form.EditCopy1, form.EditPaste1,
                       form.EditDelete1, form.EditSelectAll1}) {
        states += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return states;
}

// An event of the window and what its handler visibly does.
struct EventCase {
    const char* source;
    std::function<void(MainFormFixture&, TfrmMain&)> arrange;  // may be empty
    std::function<void(MainFormFixture&, TfrmMain&)> raise;
    std::function<bool(MainFormFixture&, TfrmMain&)> handled;
};

void typeRule(TfrmMain& form)
{
    form.edtWindowPoint->setText(QStringLiteral("Report.txt"));
}

void addRule(TfrmMain& form)
{
    typeRule(form);
    form.btnAddWindowPointsClick();
    form.lstbxWindowPoints->setCurrentRow(0);
}

// A sound file the chooser answers with, and the box it must land in.
void chooseSound(MainFormFixture& f, QAbstractButton* button)
{
    f.writeWav(QStringLiteral("chosen.wav"));
    f.dialogs.openFileAnswers.push_back(f.path(QStringLiteral("chosen.wav")));
    button->click();
}

// Two windows seen in turn: "Early" for two ticks at 09:05, then "Late" once at 10:30.
void twoWindowsSeen(MainFormFixture& f, TfrmMain& w)
{
    f.desktop.queuedSamples = {{u"Early", u"/usr/bin/a"}, {u"Early", u"/usr/bin/a"}};
    w.Timer1Timer();
    w.Timer1Timer();
    f.desktop.setTime(10, 30);
    f.desktop.queuedSamples = {{u"Late", u"/usr/bin/b"}};
    w.Timer1Timer();
}

const std::vector<EventCase>& events()
{
    using F = MainFormFixture;
    using W = TfrmMain;
    const auto nothing = [](F&, W&) {};
    static const std::vector<EventCase> cases = {
        {"Timer1",
         [](F& f, W&) {
             f.desktop.foreground = {u"Notes", u"/usr/bin/notes"};
         },
         [](F&, W& w) {
             w.Timer1->start(5);
             QTest::qWait(50);
         },
         [](F& f, W&) { return f.desktop.sampleCount > 0; }},
        {"hotkey message", nothing, [](F& f, W&) { f.desktop.pressHotkey(TfrmMain::kHotkeyId); },
         [](F&, W& w) { return w.TabbedNotebook1->currentIndex() == 0; }},
        {"session end message", nothing, [](F& f, W&) { f.desktop.endSession(false); },
         [](F& f, W&) {
             return QFile::exists(f.path(QStringLiteral("dwellmark.ini"))) &&
                    f.desktop.shutdownBlocks == std::vector<std::u16string>{u"Saving settings..."};
         }},
        {"closing", nothing, [](F&, W& w) { w.close(); },
         [](F& f, W&) { return QFile::exists(f.path(QStringLiteral("windows.txt"))); }},
        {"key down in edtWindowPoint", [](F&, W& w) { typeRule(w); },
         [](F&, W& w) { QTest::keyClick(w.edtWindowPoint, Qt::Key_Return); },
         [](F&, W& w) { return w.lstbxWindowPoints->count() == 1; }},
        {"key down in spineditWindowPoints", [](F&, W& w) { typeRule(w); },
         [](F&, W& w) { QTest::keyClick(w.spineditWindowPoints, Qt::Key_Enter); },
         [](F&, W& w) { return w.lstbxWindowPoints->count() == 1; }},
        {"btnAddWindowPoints", [](F&, W& w) { typeRule(w); },
         [](F&, W& w) { w.btnAddWindowPoints->click(); },
         [](F&, W& w) { return w.lstbxWindowPoints->count() == 1; }},
        {"Del in lstbxWindowPoints", [](F&, W& w) { addRule(w); },
         [](F&, W& w) { QTest::keyClick(w.lstbxWindowPoints, Qt::Key_Delete); },
         [](F&, W& w) { return w.lstbxWindowPoints->count() == 0; }},
        {"Delete2", [](F&, W& w) { addRule(w); }, [](F&, W& w) { w.Delete2->trigger(); },
         [](F&, W& w) { return w.lstbxWindowPoints->count() == 0; }},
        {"btnClearPoints", nothing, [](F&, W& w) { w.btnClearPoints->click(); },
         [](F& f, W&) { return f.dialogs.questionCaptions == QStringList{"Clear Points"}; }},
        {"btnLoadSoundPositiveWindow", nothing,
         [](F& f, W& w) { chooseSound(f, w.btnLoadSoundPositiveWindow); },
         [](F& f, W& w) { return w.edtSoundPositiveWindow->text() == f.path("chosen.wav"); }},
        {"btnLoadSoundNegativeWindow", nothing,
         [](F& f, W& w) { chooseSound(f, w.btnLoadSoundNegativeWindow); },
         [](F& f, W& w) { return w.edtSoundNegativeWindow->text() == f.path("chosen.wav"); }},
        {"btnMinuteToPlayLoad", nothing, [](F& f, W& w) { chooseSound(f, w.btnMinuteToPlayLoad); },
         [](F& f, W& w) { return w.edtSoundMinuteToPlay->text() == f.path("chosen.wav"); }},
        {"edtSoundPositiveWindow changed", nothing,
         [](F&, W& w) { w.edtSoundPositiveWindow->setText(QStringLiteral("/no/such/p.wav")); },
         [](F&, W& w) {
             return w.statusText(0) == QStringLiteral("/no/such/p.wav does not exist.");
         }},
        {"edtSoundNegativeWindow changed", nothing,
         [](F&, W& w) { w.edtSoundNegativeWindow->setText(QStringLiteral("/no/such/n.wav")); },
         [](F&, W& w) {
             return w.statusText(0) == QStringLiteral("/no/such/n.wav does not exist.");
         }},
        {"edtSoundMinuteToPlay changed", nothing,
         [](F&, W& w) { w.edtSoundMinuteToPlay->setText(QStringLiteral("/no/such/c.wav")); },
         [](F&, W& w) {
             return w.statusText(0) == QStringLiteral("/no/such/c.wav does not exist.");
         }},
        {"cbxAlwaysOnTop", nothing, [](F&, W& w) { w.cbxAlwaysOnTop->click(); },
         [](F& f, W& w) { return f.desktop.onTop[w.winId()]; }},
        {"cbxStartWithWindows", nothing, [](F&, W& w) { w.cbxStartWithWindows->click(); },
         [](F& f, W& w) {
             return f.desktop.autostartEntry ==
                    dwellmark::platform::AutostartCommand{w.programFile().toStdU16String(), {}};
         }},
        {"btnCheckForUpdates", nothing, [](F&, W& w) { w.btnCheckForUpdates->click(); },
         [](F& f, W&) { return f.desktop.openedUrls.size() == 1; }},
        {"Label1", nothing, [](F&, W& w) { QTest::mouseClick(w.Label1, Qt::LeftButton); },
         [](F& f, W&) { return f.desktop.openedUrls.size() == 1; }},
        {"cbxPauseLiveData", nothing, [](F&, W& w) { w.cbxPauseLiveData->click(); },
         [](F&, W& w) { return w.btnRefresh->isEnabled(); }},
        {"btnRefresh",
         [](F& f, W& w) {
             w.cbxPauseLiveData->click();
             f.desktop.foreground = {u"Notes", u"/usr/bin/notes"};
             w.Timer1Timer();  // paused: the views stay as they were
         },
         [](F&, W& w) { w.btnRefresh->click(); },
         [](F&, W& w) { return w.rchWindows->lineCount() == 1; }},
        {"rdoSortByLastAccess", twoWindowsSeen, [](F&, W& w) { w.rdoSortByLastAccess->click(); },
         [](F&, W& w) { return w.rchWindows->line(0).contains(QLatin1String("Late")); }},
        {"rdoSortByTimeSpent",
         [](F& f, W& w) {
             twoWindowsSeen(f, w);
             w.rdoSortByLastAccess->click();
         },
         [](F&, W& w) { w.rdoSortByTimeSpent->click(); },
         [](F&, W& w) { return w.rchWindows->line(0).contains(QLatin1String("Early")); }},
        {"btnPurge", nothing, [](F&, W& w) { w.btnPurge->click(); },
         [](F& f, W&) { return f.dialogs.questionCaptions == QStringList{"Delete All History"}; }},
        {"key down in edtFindActivateWindow",
         [](F&, W& w) { w.edtFindActivateWindow->setText(QStringLiteral("nowhere")); },
         [](F&, W& w) { QTest::keyClick(w.edtFindActivateWindow, Qt::Key_Return); },
         [](F&, W& w) { return w.statusText(0) == QStringLiteral("Window not found: nowhere"); }},
        {"Restore1", nothing, [](F&, W& w) { w.Restore1->trigger(); },
         [](F&, W& w) { return w.isVisible(); }},
        {"TrayIcon1 click", nothing,
         [](F&, W& w) { emit w.TrayIcon1->activated(QSystemTrayIcon::Trigger); },
         [](F&, W& w) { return w.isVisible(); }},
    };
    return cases;
}

}  // namespace

Q_DECLARE_METATYPE(Control)

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlAsDesigned_data();
    void everyControlAsDesigned();
    void staticTextsLinkStatusBarAndPictures();
    void designFontStandsInForTahoma();
    void tabOrderOfEachContainer_data();
    void tabOrderOfEachContainer();
    void editActionsApplyOnlyWhereTheyCan();
    void editActionsActOnTheFocusedControl();
    void reportViewsOpenTheirPopups();
    void eachEventReachesItsHandler_data();
    void eachEventReachesItsHandler();
    void startsInOrder();
    void unwritableProgramFolderIsSaidAtStart_data();
    void unwritableProgramFolderIsSaidAtStart();
    void resizingStretchesAndHoldsRight();
    void cleanupTestCase();

private:
    std::unique_ptr<MainFormFixture> shared_;
};

void MainWindowTest::initTestCase()
{
    // As the program starts: the Glossy style from the resources, then the window.
    ScriptedDialogs dialogs;
    applyGlossyStyle(*qApp, dialogs);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(QLatin1Char('\n'))));
    QVERIFY(qApp->styleSheet().contains(QLatin1String("QPushButton")));

    shared_ = std::make_unique<MainFormFixture>();
    showAtDesignSize(shared_->create());
}

void MainWindowTest::cleanupTestCase()
{
    shared_.reset();
}

void MainWindowTest::everyControlAsDesigned_data()
{
    QTest::addColumn<Control>("control");
    for (const Control& c : designedControls()) QTest::newRow(c.name) << c;
}

void MainWindowTest::everyControlAsDesigned()
{
    QFETCH(Control, control);
    TfrmMain& form = shared_->form();
    QObject* object = form.findChild<QObject*>(QLatin1String(control.name));
    QVERIFY2(object, "no control of this name");
    QVERIFY2(object->inherits(control.kind), object->metaObject()->className());

    if (control.caption) QCOMPARE(captionOf(object), QString::fromUtf8(control.caption));
    if (qobject_cast<QWidget*>(object) || qobject_cast<QAction*>(object)) {
        QCOMPARE(hintOf(object), QString::fromUtf8(control.hint ? control.hint : ""));
    }
    if (auto* action = qobject_cast<QAction*>(object)) {
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText),
                 QString::fromLatin1(control.shortcut));
        return;
    }
    if (control.range) {
        auto* spin = qobject_cast<QSpinBox*>(object);
        QVERIFY(spin);
        const auto [min, max, step, value] = *control.range;
        QCOMPARE(spin->minimum(), min);
        QCOMPARE(spin->maximum(), max);
        QCOMPARE(spin->singleStep(), step);
        QCOMPARE(spin->value(), value);
    }
    if (control.checked >= 0) {
        auto* button = qobject_cast<QAbstractButton*>(object);
        QVERIFY(button && button->isCheckable());
        QCOMPARE(button->isChecked(), control.checked == 1);
    }

    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return;
    QCOMPARE(widget->isEnabled(), control.enabled);
    if (qobject_cast<QMenu*>(widget)) return;
    // The design font everywhere: its family really in use, its size and weight as designed.
    QCOMPARE(QFontInfo(widget->font()).family(), chooseDesignFontFamily(QFontDatabase::families()));
    QCOMPARE(widget->font().pixelSize(), control.fontHeight);
    QCOMPARE(widget->font().bold(), control.bold);

    showPageOf(form, widget);
    const QRect at = widget->geometry();
    const QStringList chimeRow = {QStringLiteral("cbxMinuteToPlay"),
                                  QStringLiteral("edtMinuteToPlay"), QStringLiteral("Label7")};
    const int parentWidth = widget->parentWidget()->width();
    const QRect& design = control.place;
    const int designRightGap = kDesignPageWidth - (design.x() + design.width());
    switch (control.anchor) {
        case Anchor::Fill:
            QCOMPARE(at, widget->parentWidget()->rect());
            break;
        case Anchor::Stretch:
            QCOMPARE(at.topLeft(), design.topLeft());
            QCOMPARE(at.height(), design.height());
            QCOMPARE(parentWidth - (at.x() + at.width()), designRightGap);
            break;
        case Anchor::HoldRight:
            QCOMPARE(at.size(), design.size());
            QCOMPARE(at.y(), design.y());
            QCOMPARE(parentWidth - (at.x() + at.width()), designRightGap);
            break;
        case Anchor::None:
            if (design.width() == 0) {
                // Fits its text: nothing of it is cut off.
                QCOMPARE(at.topLeft(), design.topLeft());
                QVERIFY2(at.width() >= widget->sizeHint().width(), "text cut off");
                QVERIFY2(at.height() >= widget->sizeHint().height(), "text cut off");
            } else if (chimeRow.contains(QLatin1String(control.name))) {
                // "Play sound when the time hits :" widens to its text where the font needs
                // more than the design width, and the minute and its note move along.
                const int widened = form.cbxMinuteToPlay->width() - 165;
                QVERIFY(widened >= 0 && widened <= 12);
                QCOMPARE(at, QLatin1String(control.name) == QLatin1String("cbxMinuteToPlay")
                                 ? design.adjusted(0, 0, widened, 0)
                                 : design.translated(widened, 0));
            } else {
                QCOMPARE(at, design);
            }
            break;
    }
}

void MainWindowTest::staticTextsLinkStatusBarAndPictures()
{
    TfrmMain& form = shared_->form();
    for (QLabel* sunken : {form.StaticText2, form.staticVersionNumber, form.staticBit}) {
        QCOMPARE(sunken->frameShape(), QFrame::Panel);
        QCOMPARE(sunken->frameShadow(), QFrame::Sunken);
    }
    QCOMPARE(form.sttextLabel->frameShape(), QFrame::NoFrame);
    QVERIFY(form.Label2->wordWrap());
    QVERIFY(form.spineditTotalPoints->isReadOnly());
    QVERIFY(form.memoAbout->isReadOnly());
    QCOMPARE(form.memoAbout->frameShape(), QFrame::NoFrame);
    QCOMPARE(form.memoAbout->document()->blockCount(), 8);

    // The link: blue, underlined, a hand over it.
    QVERIFY(form.Label1->font().underline());
    QCOMPARE(form.Label1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Two status panels: 500 pixels, then the rest of the bar, right-aligned.
    QCOMPARE(form.statusPanels[0]->width(), 500);
    QVERIFY(form.statusPanels[1]->width() >= 50);
    QVERIFY(form.statusPanels[1]->alignment() & Qt::AlignRight);
    QCOMPARE(form.statusPanels[0]->parentWidget(), form.StatusBar1);
    QCOMPARE(form.statusPanels[1]->parentWidget(), form.StatusBar1);

    // Five different tray images of 16 x 16 with something drawn on them; the icon at rest
    // shows the first, and each index picks its image.
    std::vector<QImage> images;
    for (const QIcon& icon : form.imglstIcons) {
        const QImage image = icon.pixmap(16, 16).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        int opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
        }
        QVERIFY2(opaque > 60, "tray image nearly empty");
        for (const QImage& other : images) QVERIFY(image != other);
        images.push_back(image);
    }
    QCOMPARE(form.trayIconIndex(), 0);
    QCOMPARE(form.TrayIcon1->icon().pixmap(16, 16).toImage(), images[0]);
    form.setTrayIconIndex(3);
    QCOMPARE(form.TrayIcon1->icon().pixmap(16, 16).toImage(), images[3]);
    form.setTrayIconIndex(0);

    QVERIFY(!form.Image1->pixmap().isNull());
    QVERIFY(!form.windowIcon().isNull());
}

void MainWindowTest::designFontStandsInForTahoma()
{
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const struct {
        QStringList installed;
        QString chosen;
    } cases[] = {
        {{QStringLiteral("DejaVu Sans"), QStringLiteral("Tahoma")}, QStringLiteral("Tahoma")},
        {{QStringLiteral("DejaVu Sans"), QStringLiteral("dejavu sans condensed")},
         QStringLiteral("DejaVu Sans Condensed")},
        {{QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")},
         QStringLiteral("Nimbus Sans")},
        {{QStringLiteral("Some Serif")}, system},
    };
    for (const auto& c : cases) QCOMPARE(chooseDesignFontFamily(c.installed), c.chosen);
}

void MainWindowTest::tabOrderOfEachContainer_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Panel3") << QStringList{
        "spineditTotalPoints",        "btnClearPoints",         "cbxShowBalloonHint",
        "cbxPlaySoundPositiveWindow", "edtSoundPositiveWindow", "mediaPositiveSound",
        "cbxPlaySoundNegativeWindow", "mediaNegativeSound",     "edtSoundNegativeWindow"};
    QTest::newRow("GroupBox1") << QStringList{"edtWindowPoint",        "spineditWindowPoints",
                                              "spineditWindowMinutes", "btnAddWindowPoints",
                                              "lstbxWindowPoints",     "cbxPointWindowRegex"};
    QTest::newRow("Settings") << QStringList{"cbxMinimizeToTray",     "cbxAlwaysOnTop",
                                             "cbxStartWithWindows",   "cbxStartHiddenInTray",
                                             "cbxPurgeHistoryOnExit", "mediaMinuteToPlay",
                                             "edtSoundMinuteToPlay",  "cbxMinuteToPlay",
                                             "edtMinuteToPlay",       "hotkeyFindActivateWindow"};
    QTest::newRow("About") << QStringList{"sttextLabel",         "StaticText2",        "memoAbout",
                                          "staticVersionNumber", "btnCheckForUpdates", "staticBit"};
    QTest::newRow("Panel2") << QStringList{"cbxPauseLiveData",   "btnRefresh",
                                           "rdoSortByTimeSpent", "rdoSortByLastAccess",
                                           "btnPurge",           "edtFindActivateWindow"};
}

void MainWindowTest::tabOrderOfEachContainer()
{
    QFETCH(QStringList, order);
    TfrmMain& form = shared_->form();
    // The stops Tab makes: each listed control that takes the focus, or in its place its own
    // focusable parts (a player's buttons); labels and static texts make none.
    QList<QWidget*> stops;
    for (const QString& name : order) {
        auto* control = form.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        if (control->focusPolicy() & Qt::TabFocus) {
            stops << control;
            continue;
        }
        for (QWidget* part : control->findChildren<QWidget*>()) {
            if (!part->focusProxy() && (part->focusPolicy() & Qt::TabFocus)) stops << part;
        }
    }
    QVERIFY(stops.size() >= 2);
    // The focus chain meets them in the listed order.
    QList<QWidget*> met{stops.first()};
    for (QWidget* w = stops.first()->nextInFocusChain(); w != stops.first();
         w = w->nextInFocusChain()) {
        if (stops.contains(w)) met << w;
    }
    QCOMPARE(met, stops);
}

void MainWindowTest::editActionsApplyOnlyWhereTheyCan()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    showAtDesignSize(form);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("from the clipboard"));

    // Columns: undo cut copy paste delete selectAll.
    form.btnPurge->setFocus();
    QCOMPARE(editActionStates(form), QStringLiteral("000000"));

    QLineEdit* find = form.edtFindActivateWindow;
    find->setFocus();
    QCOMPARE(editActionStates(form), QStringLiteral("000100"));
    QTest::keyClicks(find, QStringLiteral("notes"));
    QCOMPARE(editActionStates(form), QStringLiteral("100101"));
    find->selectAll();
    QCOMPARE(editActionStates(form), QStringLiteral("111111"));
    clipboard->clear();
    QCOMPARE(editActionStates(form), QStringLiteral("111011"));
    clipboard->setText(QStringLiteral("from the clipboard"));

    // A read-only spin edit: copy what is selected, change nothing.
    form.TabbedNotebook1->setCurrentIndex(4);
    form.spineditTotalPoints->setFocus();
    form.spineditTotalPoints->selectAll();
    QCOMPARE(editActionStates(form), QStringLiteral("001001"));

    // A report view: select and copy, never change.
    form.TabbedNotebook1->setCurrentIndex(0);
    form.rchWindows->setLines({u"00:00:06 Notes | notes [Last Access: 09:05]"});
    form.rchWindows->setFocus();
    QCOMPARE(editActionStates(form), QStringLiteral("000001"));
    form.EditSelectAll1->trigger();
    QCOMPARE(editActionStates(form), QStringLiteral("001001"));

    // Moving on to a control without text disables them all again.
    form.btnPurge->setFocus();
    QCOMPARE(editActionStates(form), QStringLiteral("000000"));
}

void MainWindowTest::editActionsActOnTheFocusedControl()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    showAtDesignSize(form);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QClipboard* clipboard = QGuiApplication::clipboard();

    QLineEdit* find = form.edtFindActivateWindow;
    find->setFocus();
    QTest::keyClicks(find, QStringLiteral("Report.txt"));
    form.EditSelectAll1->trigger();
    QCOMPARE(find->selectedText(), QStringLiteral("Report.txt"));
    form.EditCut1->trigger();
    QCOMPARE(find->text(), QString());
    QCOMPARE(clipboard->text(), QStringLiteral("Report.txt"));
    form.EditPaste1->trigger();
    form.EditPaste1->trigger();
    QCOMPARE(find->text(), QStringLiteral("Report.txtReport.txt"));
    form.EditUndo1->trigger();
    QCOMPARE(find->text(), QStringLiteral("Report.txt"));
    find->setSelection(0, 7);
    form.EditDelete1->trigger();
    QCOMPARE(find->text(), QStringLiteral("txt"));
    QCOMPARE(clipboard->text(), QStringLiteral("Report.txt"));  // Delete leaves the clipboard

    form.TabbedNotebook1->setCurrentIndex(0);
    form.rchWindows->setLines({u"first line", u"second line"});
    form.rchWindows->setFocus();
    form.EditSelectAll1->trigger();
    form.EditCopy1->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("first line\nsecond line"));
}

void MainWindowTest::reportViewsOpenTheirPopups()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    showAtDesignSize(form);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.rchApplications->setLines({u"00:00:03 editor /usr/bin/editor"});
    form.edtFindActivateWindow->setFocus();

    const struct {
        int page;
        ReportView* view;
        QMenu* popup;
    } views[] = {{0, form.rchWindows, form.popupRichWindows},
                 {1, form.rchApplications, form.popupRichApplications}};
    for (const auto& v : views) {
        form.TabbedNotebook1->setCurrentIndex(v.page);
        QWidget* surface = v.view->viewport();
        const QPoint at(20, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
        QApplication::sendEvent(surface, &click);
        QTRY_COMPARE(QApplication::activePopupWidget(), v.popup);
        v.popup->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    // The popup's actions act on the view it was opened over.
    QGuiApplication::clipboard()->clear();
    form.EditSelectAll1->trigger();
    form.EditCopy1->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("00:00:03 editor /usr/bin/editor"));
}

void MainWindowTest::eachEventReachesItsHandler_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < events().size(); ++i) {
        QTest::newRow(events()[i].source) << static_cast<int>(i);
    }
}

void MainWindowTest::eachEventReachesItsHandler()
{
    QFETCH(int, index);
    const EventCase& event = events()[static_cast<std::size_t>(index)];
    MainFormFixture f;
    TfrmMain& form = f.create();
    event.arrange(f, form);
    QVERIFY(!event.handled(f, form));
    event.raise(f, form);
    QVERIFY(event.handled(f, form));
}

void MainWindowTest::startsInOrder()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("windows.txt"),
                "Report.txt - Editor | editor\r\n20\r\n09:30\r\nNews | browser\r\n5\r\n09:41\r\n");
    f.writeFile(
        QStringLiteral("applications.txt"),
        "editor /usr/bin/editor\r\n20\r\n09:30\r\nbrowser /usr/bin/browser\r\n5\r\n09:41\r\n");
    f.writeFile(QStringLiteral("windowpoints.txt"),
                "-20pts 15min rgx: ^News\r\n10pts 1min pos: Report.txt\r\n");
    // The settings ask for the views sorted by last access.
    f.writeFile(QStringLiteral("dwellmark.ini"), "[MainSettings]\r\nSortBy=2\r\n");
    TfrmMain& form = f.create();

    QCOMPARE(form.windowTitle(), QStringLiteral("Dwellmark"));
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 6);
    QCOMPARE(withoutMnemonic(form.TabbedNotebook1->tabText(6)), QStringLiteral("About"));
    // No tick has run: what the views show, the settings' load drew from the history files,
    // in the order the settings chose.
    QCOMPARE(f.desktop.sampleCount, 0);
    QVERIFY(form.rdoSortByLastAccess->isChecked());
    QCOMPARE(form.rchWindows->lineCount(), 2);
    QVERIFY2(form.rchWindows->line(0).contains(QLatin1String("News | browser")),
             qPrintable(form.rchWindows->line(0)));
    QVERIFY(form.rchApplications->line(0).contains(QLatin1String("browser /usr/bin/browser")));
    QCOMPARE(form.lstbxWindowPoints->count(), 2);
    QCOMPARE(form.lstbxWindowPoints->item(1)->text(), QStringLiteral("10pts 1min pos: Report.txt"));

    // The start-up timer fires once, about 10 ms in, and registers the hotkey.
    QVERIFY(form.tmrStartup->isSingleShot());
    QTRY_COMPARE(f.desktop.registeredHotkeys, std::vector<int>{TfrmMain::kHotkeyId});
    QVERIFY(!form.tmrStartup->isActive());
}

void MainWindowTest::unwritableProgramFolderIsSaidAtStart_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("said");
    QTest::newRow("writable") << QString() << false << QString();
    QTest::newRow("no write permission") << QString() << true
                                         << QStringLiteral(
                                                "Cannot write to the program folder %1: "
                                                "your history will not be saved.");
    // A folder not even root can write in.
    QTest::newRow("pseudo file system") << QStringLiteral("/proc") << false
                                        << QStringLiteral(
                                               "Cannot write to the program folder "
                                               "/proc: your history will not be saved.");
}

void MainWindowTest::unwritableProgramFolderIsSaidAtStart()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QFETCH(QString, said);
    MainFormFixture f;
    QString programFile = f.programFile();
    if (!folder.isEmpty()) programFile = folder + QStringLiteral("/dwellmark");
    const QString fixtureFolder = QDir::cleanPath(f.programFolder());
    // Gives the folder back its write permission however the test ends, so it can be removed.
    struct Writable {
        QString folder;
        ~Writable()
        {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } restore{fixtureFolder};
    if (readOnly) {
        if (geteuid() == 0) QSKIP("root writes in any folder its permissions forbid");
        QVERIFY(QFile::setPermissions(fixtureFolder, QFile::ReadOwner | QFile::ExeOwner));
        said = said.arg(fixtureFolder);
    }
    // The history will not be kept: an error box says so, once the window is up, where the
    // first tick's notice cannot hide it as it hid a status text.
    bool exposedAtBox = false;
    TfrmMain form(f.desktop, f.dialogs, programFile);
    f.dialogs.onError = [&form, &exposedAtBox] {
        exposedAtBox = form.windowHandle() && form.windowHandle()->isExposed();
    };
    QTRY_VERIFY(!form.tmrStartup->isActive());
    QVERIFY(f.dialogs.errors.isEmpty());
    form.show();
    const QStringList expected = said.isEmpty() ? QStringList() : QStringList{said};
    if (!said.isEmpty()) {
        QTRY_COMPARE(f.dialogs.errors, expected);
        QVERIFY(exposedAtBox);
    }
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50);
    QCOMPARE(f.dialogs.errors, expected);
    QVERIFY(!form.statusText(0).contains(QLatin1String("Cannot write")));
}

void MainWindowTest::resizingStretchesAndHoldsRight()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    showAtDesignSize(form);
    QCOMPARE(form.centralWidget()->size(), QSize(703, 490));

    struct Watched {
        QWidget* widget;
        int page;
        QRect before;
    };
    std::vector<Watched> watched;
    for (QWidget* w :
         {static_cast<QWidget*>(form.edtSoundPositiveWindow),
          static_cast<QWidget*>(form.btnLoadSoundPositiveWindow),
          static_cast<QWidget*>(form.edtSoundNegativeWindow),
          static_cast<QWidget*>(form.btnLoadSoundNegativeWindow),
          static_cast<QWidget*>(form.GroupBox1), static_cast<QWidget*>(form.mediaPositiveSound),
          static_cast<QWidget*>(form.edtSoundMinuteToPlay),
          static_cast<QWidget*>(form.btnMinuteToPlayLoad), static_cast<QWidget*>(form.rchWindows),
          static_cast<QWidget*>(form.rchApplications)}) {
        showPageOf(form, w);
        watched.push_back({w, form.TabbedNotebook1->currentIndex(), w->geometry()});
    }
    const QRect panel1 = form.Panel1->geometry();
    const QRect panel2 = form.Panel2->geometry();

    const QSize grow(200, 150);
    form.resize(QSize(703, 490) + grow);
    QCoreApplication::processEvents();
    QCOMPARE(form.centralWidget()->size(), QSize(903, 640));
    QCOMPARE(form.Panel1->geometry(), panel1.adjusted(0, 0, grow.width(), grow.height()));
    // The bottom panel keeps its height at the bottom, its status bar at its foot.
    QCOMPARE(form.Panel2->geometry(),
             panel2.translated(0, grow.height()).adjusted(0, 0, grow.width(), 0));
    QCOMPARE(form.StatusBar1->geometry(), QRect(0, 75 - 19, 903, 19));
    QCOMPARE(form.statusPanels[0]->width(), 500);
    for (const Watched& w : watched) {
        form.TabbedNotebook1->setCurrentIndex(w.page);
        QCoreApplication::processEvents();
        const QRect now = w.widget->geometry();
        const QString name = w.widget->objectName();
        if (name.startsWith(QLatin1String("edtSound"))) {
            QCOMPARE(now, w.before.adjusted(0, 0, grow.width(), 0));  // stretches
        } else if (name.startsWith(QLatin1String("btn"))) {
            QCOMPARE(now, w.before.translated(grow.width(), 0));  // holds right
        } else if (name.startsWith(QLatin1String("rch"))) {
            QCOMPARE(now, w.before.adjusted(0, 0, grow.width(), grow.height()));  // fills
        } else if (name == QLatin1String("GroupBox1")) {
            QCOMPARE(now, w.before.adjusted(0, 0, 0, grow.height()));  // the rule list grows
        } else {
            QCOMPARE(now, w.before);  // stays
        }
    }

    // And back again to the design places.
    form.resize(703, 490);
    QCoreApplication::processEvents();
    for (const Watched& w : watched) {
        form.TabbedNotebook1->setCurrentIndex(w.page);
        QCoreApplication::processEvents();
        QCOMPARE(w.widget->geometry(), w.before);
    }
}

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
