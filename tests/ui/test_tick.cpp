// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "ui_test_support.h"
#include "widgets/ReportView.h"
#include "widgets/TMediaPlayer.h"

using dwellmark::platform::ForegroundSample;

class TickTest : public QObject {
    Q_OBJECT
private slots:
    void switchNoticeAndLastAccessReachTheWindow();
    void aStartUpNoticeOutlastsTheFirstTick();
    void unavailableTrackingIsSaidAndRecordsNothing();
    void chimePlaysOnceInItsMinute();
    void tickFiredInsideATickIsSkipped();
};

void TickTest::switchNoticeAndLastAccessReachTheWindow()
{
    MainFormFixture f;
    f.desktop.queuedSamples = {{u"Report.txt - Editor", u"/usr/bin/editor"},
                               {u"Report.txt - Editor", u"/usr/bin/editor"},
                               {u"News", u"/usr/bin/browser"}};
    f.desktop.setTime(17, 42);
    TfrmMain& form = f.create();
    form.Timer1Timer();
    QCOMPARE(form.statusText(0),
             QStringLiteral("Switching Window:  00:00:00 => Report.txt - Editor | editor"));
    QCOMPARE(form.lblEndTime->text(), QStringLiteral("17:42"));
    form.Timer1Timer();
    form.Timer1Timer();
    QCOMPARE(form.statusText(0),
             QStringLiteral(
                 "Switching Window: Report.txt - Editor | editor 00:00:03 => News | browser"));
    QCOMPARE(form.ledger.dictWindows.valueOr(u"Report.txt - Editor | editor", 0), 2);
    QCOMPARE(form.ledger.dictApplications.valueOr(u"browser /usr/bin/browser", 0), 1);
}

// What the start-up says in the status bar is read before the first tick replaces it: the
// switch to the first window of the run leaves it, the user's first switch does not.
void TickTest::aStartUpNoticeOutlastsTheFirstTick()
{
    const QString notice = QStringLiteral("Only X11 windows can be tracked on this desktop.");
    MainFormFixture f;
    f.desktop.notice = notice.toStdU16String();
    f.desktop.queuedSamples = {{u"Report.txt - Editor", u"/usr/bin/editor"},
                               {u"Report.txt - Editor", u"/usr/bin/editor"},
                               {u"News", u"/usr/bin/browser"}};
    TfrmMain& form = f.create();
    QTRY_VERIFY(!form.tmrStartup->isActive());
    QCOMPARE(form.statusText(0), notice);
    form.Timer1Timer();
    form.Timer1Timer();
    QCOMPARE(form.statusText(0), notice);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"Report.txt - Editor | editor", 0), 2);
    form.Timer1Timer();
    QCOMPARE(form.statusText(0),
             QStringLiteral(
                 "Switching Window: Report.txt - Editor | editor 00:00:03 => News | browser"));
}

void TickTest::unavailableTrackingIsSaidAndRecordsNothing()
{
    const QString unavailable = QStringLiteral("Tracking is unavailable on this desktop.");
    MainFormFixture f;
    f.desktop.sampling = false;
    f.writeWav(QStringLiteral("chime.wav"));
    f.desktop.setTime(8, 19, 0);
    TfrmMain& form = f.create();
    form.cbxMinuteToPlay->setChecked(true);
    form.edtMinuteToPlay->setValue(1);
    form.edtSoundMinuteToPlay->setText(f.path(QStringLiteral("chime.wav")));
    form.mediaMinuteToPlay->setFileName(f.path(QStringLiteral("chime.wav")));
    form.mediaMinuteToPlay->open();
    form.cbxMinuteToPlay->setChecked(false);
    form.setStatusText(0, QString());
    const int chimesBefore = form.mediaMinuteToPlay->playCount();

    form.Timer1Timer();
    QCOMPARE(form.statusText(0), unavailable);
    QCOMPARE(form.ledger.dictWindows.size(), std::size_t{0});
    QCOMPARE(f.desktop.sampleCount, 0);
    // The clock text still follows the time.
    QCOMPARE(form.lblEndTime->text(), QStringLiteral("08:19"));
    f.desktop.setTime(8, 20, 0);
    form.Timer1Timer();
    QCOMPARE(form.lblEndTime->text(), QStringLiteral("08:20"));

    // Another notice stays for a whole tick before the unavailable one comes back.
    form.setStatusText(0, QStringLiteral("Window not found: x"));
    form.Timer1Timer();
    QCOMPARE(form.statusText(0), QStringLiteral("Window not found: x"));
    form.Timer1Timer();
    QCOMPARE(form.statusText(0), unavailable);

    // The chime sounds, and its notice is what the tick leaves.
    form.cbxMinuteToPlay->setChecked(true);
    f.desktop.setTime(8, 21, 0);
    form.Timer1Timer();
    QCOMPARE(form.mediaMinuteToPlay->playCount(), chimesBefore + 1);
    QCOMPARE(form.statusText(0), QStringLiteral("Played a chime sound at 8:21:00 AM"));

    // The views are redrawn: an entry loaded into the ledger shows at the next tick.
    form.ledger.dictWindows.set(u"Loaded | loaded", 2);
    form.ledger.dictWindowsLastAccess.set(u"Loaded | loaded", u"08:00");
    form.Timer1Timer();
    QVERIFY(form.rchWindows->toPlainText().contains(QStringLiteral("Loaded | loaded")));
    QCOMPARE(form.statusText(0), unavailable);
}

void TickTest::chimePlaysOnceInItsMinute()
{
    MainFormFixture f;
    f.writeWav(QStringLiteral("chime.wav"));
    f.desktop.foreground = {u"T", u"/usr/bin/t"};
    TfrmMain& form = f.create();
    form.cbxMinuteToPlay->setChecked(true);
    form.edtMinuteToPlay->setValue(15);
    form.edtSoundMinuteToPlay->setText(f.path(QStringLiteral("chime.wav")));
    form.mediaMinuteToPlay->setFileName(f.path(QStringLiteral("chime.wav")));
    form.mediaMinuteToPlay->open();
    const int before = form.mediaMinuteToPlay->playCount();

    f.desktop.setTime(14, 44, 57);
    form.Timer1Timer();
    QCOMPARE(form.mediaMinuteToPlay->playCount(), before);
    f.desktop.setTime(14, 45, 0);
    form.Timer1Timer();
    QCOMPARE(form.statusText(0), QStringLiteral("Played a chime sound at 2:45:00 PM"));
    f.desktop.setTime(14, 45, 3);
    form.Timer1Timer();
    QCOMPARE(form.mediaMinuteToPlay->playCount(), before + 1);
    QCOMPARE(form.mediaMinuteToPlay->fileName(), f.path(QStringLiteral("chime.wav")));
}

void TickTest::tickFiredInsideATickIsSkipped()
{
    MainFormFixture f;
    f.desktop.foreground = {u"T", u"/usr/bin/t"};
    TfrmMain& form = f.create();
    int nested = 0;
    f.desktop.duringSample = [&] {
        if (nested++ == 0) form.Timer1Timer();
    };
    form.Timer1Timer();
    QCOMPARE(nested, 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"T | t", 0), 1);
    QCOMPARE(form.ledger.dictApplications.valueOr(u"t /usr/bin/t", 0), 1);
}

QTEST_MAIN(TickTest)
#include "test_tick.moc"
