// SPDX-License-Identifier: GPL-3.0-or-later
// Tray and minimize, always on top, the global hotkey, find and activate, and the product page,
// on the scripted desktop.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/time_text.h"
#include "ui_test_support.h"
#include "widgets/ReportView.h"
#include "widgets/StatusLabel.h"

using dwellmark::platform::WindowId;

// Scripts whether the desktop has a tray (offscreen has none).
class ShellTestAccess {
public:
    static void setTray(TfrmMain& form, bool available)
    {
        form.systemTrayAvailable_ = available ? +[] { return true; } : +[] { return false; };
    }
    static QTimer* trayDockTimer(TfrmMain& form) { return form.trayDockTimer_; }
    static void trayDockTimeout(TfrmMain& form) { form.dockTrayIconWhenTrayAppears(); }
};

namespace {

WindowId mainWindow(TfrmMain& form)
{
    return static_cast<WindowId>(form.winId());
}

struct Recorded {
    std::u16string key;
    int samples;
    std::u16string lastAccess;
};

// Lays the entries into the ledger and fills the Windows view the way the report does, in
// the form's sort order, so the search sees the same lines whether or not the refresh the
// search starts with redraws them. Samples and last-access texts must be distinct.
void record(TfrmMain& form, std::vector<Recorded> entries)
{
    for (const Recorded& e : entries) {
        form.ledger.dictWindows.set(e.key, e.samples);
        form.ledger.dictWindowsLastAccess.set(e.key, e.lastAccess);
    }
    const bool byTime = form.rdoSortByTimeSpent->isChecked();
    std::sort(entries.begin(), entries.end(), [byTime](const Recorded& a, const Recorded& b) {
        return byTime ? a.samples > b.samples : a.lastAccess > b.lastAccess;
    });
    std::vector<std::u16string> lines;
    for (const Recorded& e : entries) {
        const std::u16string duration = dwellmark::core::TotalSecToHMS(e.samples * 3);
        lines.push_back(byTime ? duration + u" " + e.key + u" [Last Access: " + e.lastAccess + u"]"
                               : u" [" + e.lastAccess + u"] " + duration + u" " + e.key);
    }
    form.rchWindows->setLines(lines);
}

const std::vector<Recorded> kHistory = {
    {u"Old notes | editor.exe", 300, u"08:00"},
    {u"Report.txt - Editor | editor.exe", 100, u"14:03"},
    {u"a | b | pipes.exe", 50, u"15:10"},
    {u" | nameless.exe", 10, u"09:00"},
};

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void minimizeHidesToTrayOnlyWithOptionAndTray_data();
    void minimizeHidesToTrayOnlyWithOptionAndTray();
    void restoreBringsTheWindowBackAndReappliesAlwaysOnTop_data();
    void restoreBringsTheWindowBackAndReappliesAlwaysOnTop();
    void restoreKeepsAMaximizedWindowMaximized();
    void trayIconDocksWhenATrayAppears();
    void alwaysOnTopFollowsTheBoxAlsoWhenCodeSetsIt();
    void hotkeyIsRegisteredOnceAfterStart_data();
    void hotkeyIsRegisteredOnceAfterStart();
    void hotkeyFailureBoxComesOverTheShownWindow();
    void hotkeyFailureWhereNoProgramGetsGlobalKeysIsNoBox_data();
    void hotkeyFailureWhereNoProgramGetsGlobalKeysIsNoBox();
    void startupNoticesAreEachReadable();
    void alwaysOnTopKeepsItsStateButSaysWhyItCannotWork();
    void hotkeyBringsTheFindBoxBack();
    void otherHotkeyIdChangesNothing();
    void findActivatesTheFirstLiveWindowInViewOrder_data();
    void findActivatesTheFirstLiveWindowInViewOrder();
    void findSendsTheProgramToTheTray();
    void findReactsToEnterOnly();
    void productPageOpensFromButtonAndLink();
    void productPageFailureSaysWhichHost();
    // Last: once the application has been told to exit, no event loop of this process runs again.
    void exitFromTheTrayClosesTheWindowAndEndsTheLoop();
};

void ShellTest::minimizeHidesToTrayOnlyWithOptionAndTray_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("option on, tray") << true << true << true;
    QTest::newRow("option on, no tray: stays on the taskbar") << true << false << false;
    QTest::newRow("option off, tray") << false << true << false;
    QTest::newRow("option off, no tray") << false << false << false;
}

void ShellTest::minimizeHidesToTrayOnlyWithOptionAndTray()
{
    QFETCH(bool, option);
    QFETCH(bool, tray);
    QFETCH(bool, hidden);
    MainFormFixture f;
    TfrmMain& form = f.create();
    ShellTestAccess::setTray(form, tray);
    form.cbxMinimizeToTray->setChecked(option);
    form.show();
    form.showMinimized();
    QTest::qWait(20);
    QCOMPARE(form.isHidden(), hidden);
    QVERIFY(form.isMinimized());
    if (hidden) QVERIFY(form.TrayIcon1->isVisible());
}

void ShellTest::restoreBringsTheWindowBackAndReappliesAlwaysOnTop_data()
{
    QTest::addColumn<bool>("toTray");
    QTest::addColumn<QString>("how");
    for (const bool toTray : {true, false}) {
        const char* where = toTray ? "from tray" : "from taskbar";
        QTest::addRow("%s, menu Restore", where) << toTray << QStringLiteral("menu");
        QTest::addRow("%s, click on icon", where) << toTray << QStringLiteral("icon");
    }
}

void ShellTest::restoreBringsTheWindowBackAndReappliesAlwaysOnTop()
{
    QFETCH(bool, toTray);
    QFETCH(QString, how);
    MainFormFixture f;
    TfrmMain& form = f.create();
    ShellTestAccess::setTray(form, true);
    form.cbxMinimizeToTray->setChecked(toTray);
    form.cbxAlwaysOnTop->setChecked(true);
    form.show();
    form.showMinimized();
    QTest::qWait(20);
    QCOMPARE(form.isHidden(), toTray);
    // Hiding takes the stays-on-top state away on a real desktop.
    f.desktop.onTop[mainWindow(form)] = false;
    f.desktop.activated.clear();

    if (how == QLatin1String("menu")) {
        form.Restore1->trigger();
    } else {
        emit form.TrayIcon1->activated(QSystemTrayIcon::Context);  // the menu, not a restore
        QVERIFY(form.isMinimized());
        emit form.TrayIcon1->activated(QSystemTrayIcon::Trigger);
    }
    QVERIFY(form.isVisible());
    QVERIFY(!form.isMinimized());
    QCOMPARE(f.desktop.onTop[mainWindow(form)], true);
    QCOMPARE(f.desktop.activated, std::vector<WindowId>{mainWindow(form)});
    QTest::qWait(20);  // no late hide from the minimize
    QVERIFY(form.isVisible());

    // Restoring a shown window keeps it shown; with the option off the stacking goes normal.
    form.cbxAlwaysOnTop->setChecked(false);
    form.Restore1->trigger();
    QVERIFY(form.isVisible());
    QCOMPARE(f.desktop.onTop[mainWindow(form)], false);
}

void ShellTest::restoreKeepsAMaximizedWindowMaximized()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    ShellTestAccess::setTray(form, true);
    form.showMaximized();
    form.showMinimized();
    QTest::qWait(20);
    QVERIFY(form.isHidden());
    form.Restore1Click();
    QVERIFY(form.isVisible());
    QVERIFY(!form.isMinimized());
    QVERIFY(form.isMaximized());
}

void ShellTest::trayIconDocksWhenATrayAppears()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    // The offscreen desktop has no tray: no icon yet, and a slow retry waits for one.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!form.TrayIcon1->isVisible());
    QTimer* retry = ShellTestAccess::trayDockTimer(form);
    QVERIFY(retry->isActive());
    QVERIFY(retry->interval() >= 1000);

    ShellTestAccess::setTray(form, true);
    ShellTestAccess::trayDockTimeout(form);
    QVERIFY(form.TrayIcon1->isVisible());
    QVERIFY(!retry->isActive());
}

void ShellTest::alwaysOnTopFollowsTheBoxAlsoWhenCodeSetsIt()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    const WindowId window = mainWindow(form);
    QVERIFY(!form.cbxAlwaysOnTop->isChecked());
    form.cbxAlwaysOnTop->setChecked(true);
    QCOMPARE(f.desktop.onTop[window], true);
    form.cbxAlwaysOnTop->setChecked(false);
    QCOMPARE(f.desktop.onTop[window], false);
    QTest::mouseClick(form.cbxAlwaysOnTop, Qt::LeftButton);
    QCOMPARE(f.desktop.onTop[window], true);
}

void ShellTest::hotkeyIsRegisteredOnceAfterStart_data()
{
    QTest::addColumn<bool>("available");
    QTest::newRow("free") << true;
    QTest::newRow("held by another program") << false;
}

void ShellTest::hotkeyIsRegisteredOnceAfterStart()
{
    QFETCH(bool, available);
    MainFormFixture f;
    f.desktop.hotkeyAvailable = available;
    TfrmMain& form = f.create();
    form.show();
    QTRY_VERIFY(!form.tmrStartup->isActive());
    QTest::qWait(50);  // one shot only
    QCOMPARE(form.hotkeyRegistered, available);
    QCOMPARE(f.desktop.registeredHotkeys,
             available ? std::vector<int>{TfrmMain::kHotkeyId} : std::vector<int>{});
    QCOMPARE(f.dialogs.messages,
             available
                 ? QStringList()
                 : QStringList{QStringLiteral("Unable to assign CTRL+ALT+F as a global hotkey")});
}

void ShellTest::hotkeyFailureBoxComesOverTheShownWindow()
{
    const QStringList failure{QStringLiteral("Unable to assign CTRL+ALT+F as a global hotkey")};
    MainFormFixture f;
    f.desktop.hotkeyAvailable = false;
    TfrmMain& form = f.create();
    bool exposedAtBox = false;
    f.dialogs.onMessage = [&form, &exposedAtBox] {
        exposedAtBox = form.windowHandle() && form.windowHandle()->isExposed();
    };
    // The start-up timer fires while the window is still on its way (a slow start-up).
    QTRY_VERIFY(!form.tmrStartup->isActive());
    QVERIFY(!form.hotkeyRegistered);
    QCOMPARE(f.dialogs.messages, QStringList());
    form.show();
    QTRY_COMPARE(f.dialogs.messages, failure);
    QVERIFY(exposedAtBox);
    QTest::qWait(50);
    QCOMPARE(f.dialogs.messages, failure);

    // Started hidden in the tray the window never shows, and the box comes at once.
    MainFormFixture hidden;
    hidden.desktop.hotkeyAvailable = false;
    hidden.writeFile(QStringLiteral("dwellmark.ini"), "[MainSettings]\r\nStartHiddenInTray=1\r\n");
    TfrmMain& hiddenForm = hidden.create();
    QTRY_VERIFY(!hiddenForm.tmrStartup->isActive());
    QCOMPARE(hidden.dialogs.messages, failure);
    QVERIFY(!hiddenForm.isVisible());
}

void ShellTest::hotkeyFailureWhereNoProgramGetsGlobalKeysIsNoBox_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("status");
    const QString hotkey =
        QStringLiteral("Unable to assign CTRL+ALT+F as a global hotkey on this desktop.");
    const QString x11Only = QStringLiteral("Only X11 windows can be tracked on this desktop.");
    QTest::newRow("sway: no hotkey") << false << QString() << hotkey;
    QTest::newRow("XWayland: hotkey, X11 windows only") << true << x11Only << x11Only;
    QTest::newRow("no hotkey, X11 windows only")
        << false << x11Only << hotkey + TfrmMain::kNoticeSeparator.toString() + x11Only;
    QTest::newRow("hotkey, nothing to say") << true << QString() << QStringLiteral("before");
}

// On a desktop that gives no program global keys, a box at every start would only nag: the
// status bar says it, once, together with what the program can see there.
void ShellTest::hotkeyFailureWhereNoProgramGetsGlobalKeysIsNoBox()
{
    QFETCH(bool, available);
    QFETCH(QString, notice);
    QFETCH(QString, status);
    MainFormFixture f;
    f.desktop.hotkeyAvailable = available;
    f.desktop.hotkeyFailureIsTheRule = true;
    f.desktop.notice = notice.toStdU16String();
    TfrmMain& form = f.create();
    form.setStatusText(0, QStringLiteral("before"));
    QTRY_VERIFY(!form.tmrStartup->isActive());
    QCOMPARE(form.hotkeyRegistered, available);
    QCOMPARE(f.dialogs.messages, QStringList());
    QCOMPARE(form.statusText(0), status);
}

// The status bar showed "Your history and settings are kept in <folder> No D-Bus session bus:
// desktop notifications, the deskt": two notices run together and cut mid-word. Each notice
// is set apart, the panel ends at a whole word with "…", and pointing at it lists them all.
void ShellTest::startupNoticesAreEachReadable()
{
    const QString hotkey =
        QStringLiteral("Unable to assign CTRL+ALT+F as a global hotkey on this desktop.");
    const QString bus = QStringLiteral(
        "No D-Bus session bus: desktop notifications, the desktop portal's global shortcut and "
        "the KWin and GNOME Shell backends are unavailable.");
    MainFormFixture f;
    f.desktop.hotkeyAvailable = false;
    f.desktop.hotkeyFailureIsTheRule = true;
    f.desktop.notice = bus.toStdU16String();
    TfrmMain& form = f.create();
    form.show();
    QTRY_VERIFY(!form.tmrStartup->isActive());
    auto* panel = qobject_cast<StatusLabel*>(form.statusPanels[0]);
    QVERIFY(panel);
    QCOMPARE(form.statusText(0), hotkey + TfrmMain::kNoticeSeparator.toString() + bus);

    // Too long for the panel: it ends with the last whole word that fits.
    const QString shown = panel->shownText();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    const QString kept = shown.chopped(1);
    QVERIFY2(form.statusText(0).startsWith(kept) && form.statusText(0).at(kept.size()) == u' ',
             qPrintable(shown));
    QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width());
    QCOMPARE(panel->pointedText(), hotkey + u'\n' + bus);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(panel, &help);
    QVERIFY(QToolTip::isVisible());
    QTextDocument tip;
    tip.setHtml(QToolTip::text());
    QCOMPARE(tip.toPlainText(), hotkey + u'\n' + bus);
    QToolTip::hideText();

    // Whatever comes next, as it is: a title is no markup, and one that fits needs no tip.
    form.setStatusText(0, QStringLiteral("<b>x</b>"));
    QCOMPARE(panel->textFormat(), Qt::PlainText);
    QCOMPARE(panel->shownText(), QStringLiteral("<b>x</b>"));
    QCOMPARE(panel->pointedText(), QString());
}

void ShellTest::alwaysOnTopKeepsItsStateButSaysWhyItCannotWork()
{
    MainFormFixture f;
    f.desktop.onTopUnavailable =
        u"This desktop does not let programs keep a window above the others.";
    f.writeFile(QStringLiteral("dwellmark.ini"), "[MainSettings]\r\nAlwaysOnTop=1\r\n");
    TfrmMain& form = f.create();
    QVERIFY(!form.cbxAlwaysOnTop->isEnabled());
    QCOMPARE(form.cbxAlwaysOnTop->toolTip(),
             QStringLiteral("This desktop does not let programs keep a window above the others."));
    // The saved choice survives a run on such a desktop. (Closing the window here would end the
    // application's event loops for the tests after this one.)
    QVERIFY(form.cbxAlwaysOnTop->isChecked());
    form.SaveSettings();
    QVERIFY2(f.readFile(QStringLiteral("dwellmark.ini")).contains("AlwaysOnTop=1"),
             f.readFile(QStringLiteral("dwellmark.ini")).constData());
}

void ShellTest::hotkeyBringsTheFindBoxBack()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    ShellTestAccess::setTray(form, true);
    form.cbxAlwaysOnTop->setChecked(true);
    form.show();
    form.showMinimized();
    QTest::qWait(20);
    QVERIFY(form.isHidden());
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 6);
    form.edtFindActivateWindow->setText(QStringLiteral("left over"));
    f.desktop.onTop[mainWindow(form)] = false;

    f.desktop.pressHotkey(TfrmMain::kHotkeyId);
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 0);
    QVERIFY(form.isVisible());
    QVERIFY(!form.isMinimized());
    QCOMPARE(f.desktop.onTop[mainWindow(form)], true);
    QVERIFY(form.edtFindActivateWindow->text().isEmpty());
    QTRY_VERIFY(form.edtFindActivateWindow->hasFocus());
}

void ShellTest::otherHotkeyIdChangesNothing()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    ShellTestAccess::setTray(form, true);
    form.show();
    form.showMinimized();
    QTest::qWait(20);
    form.edtFindActivateWindow->setText(QStringLiteral("kept"));
    f.desktop.onTop.clear();

    f.desktop.pressHotkey(TfrmMain::kHotkeyId + 1);
    QVERIFY(form.isHidden());
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 6);
    QCOMPARE(form.edtFindActivateWindow->text(), QStringLiteral("kept"));
    QVERIFY(f.desktop.onTop.empty());
    QVERIFY(f.desktop.activated.empty());
}

void ShellTest::findActivatesTheFirstLiveWindowInViewOrder_data()
{
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("liveTitles");  // windows the desktop has, by title
    QTest::addColumn<QStringList>("iconicTitles");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("foundTitle");
    QTest::addColumn<QString>("status");

    const QString report = QStringLiteral("Report.txt - Editor");
    const QString old = QStringLiteral("Old notes");
    const QString pipes = QStringLiteral("a | b");
    const QString restored = QStringLiteral(" found and restored!");
    for (const bool byTime : {true, false}) {
        const char* order = byTime ? "time spent" : "last access";
        QTest::addRow("%s: title in any case", order)
            << byTime << QStringLiteral("REPORT.TXT") << QStringList{report} << QStringList{}
            << true << report << report + restored;
        QTest::addRow("%s: title holding '|', iconic", order)
            << byTime << QStringLiteral("a | b") << QStringList{pipes} << QStringList{pipes} << true
            << pipes << pipes + restored;
        QTest::addRow("%s: gone windows are skipped", order)
            << byTime << QStringLiteral("editor.exe") << QStringList{report} << QStringList{}
            << true << report << report + restored;
        QTest::addRow("%s: empty title", order)
            << byTime << QStringLiteral("nameless") << QStringList{QString()} << QStringList{}
            << true << QString() << restored;
        QTest::addRow("%s: nothing matches", order)
            << byTime << QStringLiteral("nowhere") << QStringList{report} << QStringList{} << false
            << QString() << QStringLiteral("Window not found: nowhere");
        QTest::addRow("%s: matches, none alive", order)
            << byTime << QStringLiteral("Editor") << QStringList{} << QStringList{} << false
            << QString() << QStringLiteral("Window not found: Editor");
        QTest::addRow("%s: empty box", order)
            << byTime << QString() << QStringList{report} << QStringList{} << false << QString()
            << QStringLiteral("Window not found: ");
    }
    // Both windows alive: the view's order decides.
    QTest::addRow("time spent: longest used first")
        << true << QStringLiteral("editor.exe") << QStringList{report, old} << QStringList{} << true
        << old << old + restored;
    QTest::addRow("last access: latest first")
        << false << QStringLiteral("editor.exe") << QStringList{report, old} << QStringList{}
        << true << report << report + restored;
    // The needle may match the last-access text too.
    QTest::addRow("last-access text")
        << false << QStringLiteral("[08:00]") << QStringList{report, old} << QStringList{} << true
        << old << old + restored;
}

void ShellTest::findActivatesTheFirstLiveWindowInViewOrder()
{
    QFETCH(bool, byTime);
    QFETCH(QString, needle);
    QFETCH(QStringList, liveTitles);
    QFETCH(QStringList, iconicTitles);
    QFETCH(bool, found);
    QFETCH(QString, foundTitle);
    QFETCH(QString, status);

    MainFormFixture f;
    WindowId next = 11;
    for (const QString& title : liveTitles) {
        f.desktop.windowsByTitle[title.toStdU16String()] = next;
        f.desktop.iconic[next] = iconicTitles.contains(title);
        ++next;
    }
    TfrmMain& form = f.create();
    (byTime ? form.rdoSortByTimeSpent : form.rdoSortByLastAccess)->setChecked(true);
    record(form, kHistory);
    form.show();
    f.desktop.activated.clear();

    form.edtFindActivateWindow->setText(needle);
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Return);

    QCOMPARE(form.statusText(0), status);
    std::vector<WindowId> restoredIds;
    std::vector<WindowId> activatedIds;
    if (found) {
        const WindowId id = f.desktop.windowsByTitle.at(foundTitle.toStdU16String());
        (iconicTitles.contains(foundTitle) ? restoredIds : activatedIds).push_back(id);
    }
    QCOMPARE(f.desktop.restored, restoredIds);
    QCOMPARE(f.desktop.activated, activatedIds);
    // A find minimizes the program and empties the box; a miss leaves both.
    QCOMPARE(form.isMinimized(), found);
    QCOMPARE(form.edtFindActivateWindow->text(), found ? QString() : needle);
}

void ShellTest::findSendsTheProgramToTheTray()
{
    MainFormFixture f;
    f.desktop.windowsByTitle[u"Report.txt - Editor"] = 7;
    TfrmMain& form = f.create();
    ShellTestAccess::setTray(form, true);
    record(form, kHistory);
    form.show();
    form.edtFindActivateWindow->setText(QStringLiteral("report"));
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Return);
    QVERIFY(form.isHidden());
    QVERIFY(form.TrayIcon1->isVisible());
    QCOMPARE(f.desktop.activated, std::vector<WindowId>{7});
    // The hotkey brings it back from there.
    f.desktop.pressHotkey(TfrmMain::kHotkeyId);
    QVERIFY(form.isVisible());
    QVERIFY(!form.isMinimized());
}

void ShellTest::findReactsToEnterOnly()
{
    MainFormFixture f;
    f.desktop.windowsByTitle[u"Report.txt - Editor"] = 7;
    TfrmMain& form = f.create();
    record(form, kHistory);
    form.show();
    form.setStatusText(0, QStringLiteral("before"));
    form.edtFindActivateWindow->setText(QStringLiteral("report"));
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Space);
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Escape);
    QCOMPARE(form.statusText(0), QStringLiteral("before"));
    QVERIFY(f.desktop.activated.empty());
    // The keypad's Enter counts, with any modifier.
    form.edtFindActivateWindow->setText(QStringLiteral("report"));
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Enter,
                    Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(form.statusText(0), QStringLiteral("Report.txt - Editor found and restored!"));
    QCOMPARE(f.desktop.activated, std::vector<WindowId>{7});
}

void ShellTest::productPageOpensFromButtonAndLink()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.show();
    const QString base = QStringLiteral(DWELLMARK_PRODUCT_URL);
    const QString host = QUrl(base).host();
    QVERIFY(!host.isEmpty());
    QCOMPARE(form.Label1->text(), host + QStringLiteral("/dwellmark"));
    QVERIFY(form.Label1->font().underline());
    QCOMPARE(form.Label1->cursor().shape(), Qt::PointingHandCursor);

    QCOMPARE(form.staticVersionNumber->text(), QStringLiteral("2020.05.18.0"));
    const std::u16string address =
        (base + QStringLiteral("/dwellmark?v=2020.05.18.0&p=64")).toStdU16String();
    QTest::mouseClick(form.btnCheckForUpdates, Qt::LeftButton);
    QTest::mouseClick(form.Label1, Qt::LeftButton);
    QCOMPARE(f.desktop.openedUrls, (std::vector<std::u16string>{address, address}));
    QVERIFY(f.dialogs.messages.isEmpty());

    // The version is read at each click.
    form.staticVersionNumber->setText(QStringLiteral("2021.01.02.3"));
    form.btnCheckForUpdates->click();
    QCOMPARE(f.desktop.openedUrls.back(),
             (base + QStringLiteral("/dwellmark?v=2021.01.02.3&p=64")).toStdU16String());
}

void ShellTest::productPageFailureSaysWhichHost()
{
    MainFormFixture f;
    f.desktop.urlOpens = false;
    TfrmMain& form = f.create();
    form.show();
    QTest::mouseClick(form.Label1, Qt::LeftButton);
    QCOMPARE(f.dialogs.messages,
             QStringList{QStringLiteral("Unable to open ") + QUrl(DWELLMARK_PRODUCT_URL).host() +
                         QStringLiteral("/dwellmark")});
    QCOMPARE(f.desktop.openedUrls.size(), std::size_t{1});
}

void ShellTest::exitFromTheTrayClosesTheWindowAndEndsTheLoop()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    ShellTestAccess::setTray(form, true);
    form.show();
    form.showMinimized();
    QTRY_VERIFY(form.isHidden());
    QEventLoop loop;
    QTimer::singleShot(0, form.Exit1, &QAction::trigger);
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    QCOMPARE(loop.exec(), 0);
    // The close sequence ran although the window was hidden: the settings file was written.
    QVERIFY(QFile::exists(form.settingsFilePath()));
}

QTEST_MAIN(ShellTest)
#include "test_shell.moc"
