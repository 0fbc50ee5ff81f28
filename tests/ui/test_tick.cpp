// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "TMediaPlayer.h"
#include "ui_test_support.h"

using dwellmark::platform::ForegroundSample;

class TickTest : public QObject {
    Q_OBJECT
private slots:
    void switchNoticeAndLastAccessReachTheWindow();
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

void TickTest::unavailableTrackingIsSaidAndRecordsNothing()
{
    MainFormFixture f;
    f.desktop.sampling = false;
    TfrmMain& form = f.create();
    form.Timer1Timer();
    QCOMPARE(form.statusText(0), QStringLiteral("Tracking is unavailable on this desktop."));
    QCOMPARE(form.ledger.dictWindows.size(), std::size_t{0});
    QCOMPARE(f.desktop.sampleCount, 0);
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
