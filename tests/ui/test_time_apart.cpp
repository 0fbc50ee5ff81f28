// SPDX-License-Identifier: GPL-3.0-or-later
// Time charged to nothing: with the away option on, idle time and a locked screen; from the
// tray, "Pause tracking". The ledger, the points and the journal's windows stay as they were
// during the span, the journal marks it, the first input ends it; with the option off nothing
// changes, and where the desktop cannot tell idle time the option says why.
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QTest>

#include "days/AwayOption.h"
#include "ui_test_support.h"

class TimeApartTest : public QObject {
    Q_OBJECT
private slots:
    void awayAndPausedSpansChargeNothing();
    void optionOffChangesNothing();
    void optionKeptInTheSettingsFile();
    void unavailableIdleDisablesTheOptionWithTheReason();
    void trayPauseItemsAndHint();
};

namespace {

const char16_t* const kAlphaKey = u"Alpha | alpha";

void tick(TfrmMain& form, MainFormFixture& f, int times)
{
    f.desktop.foreground = {u"Alpha", u"/usr/bin/alpha"};
    for (int i = 0; i < times; ++i) form.Timer1Timer();
}

QByteArray journalDay(const MainFormFixture& f)
{
    return f.readFile(QStringLiteral("journal/here/") + QDate::currentDate().toString(Qt::ISODate) +
                      QStringLiteral(".tsv"));
}

// The journal's lines without their start times, which differ from run to run.
QList<QByteArray> journalRuns(const MainFormFixture& f)
{
    QList<QByteArray> runs;
    for (const QByteArray& line : journalDay(f).split('\n')) {
        if (!line.isEmpty()) runs << line.mid(line.indexOf('\t') + 1);
    }
    return runs;
}

QAction* pauseItem(TfrmMain& form, const QString& text)
{
    for (QAction* action : form.popupPauseTracking->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

}  // namespace

void TimeApartTest::awayAndPausedSpansChargeNothing()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"),
                "[Days]\r\nMachine=here\r\nSetAwayApart=1\r\nAwayMinutes=2\r\n");
    f.writeFile(QStringLiteral("windowpoints.txt"), "5pts 1min pos: Alpha\r\n");
    TfrmMain& form = f.create();
    QCOMPARE(f.desktop.armedIdleSeconds, 120);

    tick(form, f, 2);
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), 2);
    const std::int32_t pointSeconds = form.ledger.dictPointWindows.valueOr(kAlphaKey, 0);
    QVERIFY(pointSeconds > 0);
    const std::int32_t economized = form.totalPositiveSeconds;

    // Away: nothing is charged, for as long as it lasts.
    f.desktop.idle = true;
    tick(form, f, 3);
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), 2);
    QCOMPARE(form.ledger.dictApplications.valueOr(u"alpha /usr/bin/alpha", 0), 2);
    QCOMPARE(form.ledger.dictPointWindows.valueOr(kAlphaKey, 0), pointSeconds);
    QCOMPARE(form.totalPositiveSeconds, economized);
    // The first input ends it.
    f.desktop.idle = false;
    tick(form, f, 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), 3);
    QVERIFY(form.ledger.dictPointWindows.valueOr(kAlphaKey, 0) > pointSeconds);

    // Paused from the tray: also while away, the span is a pause.
    form.pauseTracking(0);
    f.desktop.idle = true;
    tick(form, f, 2);
    f.desktop.idle = false;
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), 3);
    form.resumeTracking();
    tick(form, f, 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), 4);

    QVERIFY(QMetaObject::invokeMethod(&form, "tmrAutosaveTimer"));
    QCOMPARE(journalRuns(f),
             (QList<QByteArray>{"2\t+\tAlpha | alpha\talpha /usr/bin/alpha", "3\taway",
                                "1\t+\tAlpha | alpha\talpha /usr/bin/alpha", "2\tpaused",
                                "1\t+\tAlpha | alpha\talpha /usr/bin/alpha"}));
}

void TimeApartTest::optionOffChangesNothing()
{
    // The same ticks with the desktop idle and not: the files come out the same, and the
    // desktop is never asked to watch.
    const auto run = [](bool idle, const QByteArray& settings) {
        MainFormFixture f;
        f.writeFile(QStringLiteral("dwellmark.ini"), settings);
        f.writeFile(QStringLiteral("windowpoints.txt"), "5pts 1min pos: Alpha\r\n");
        TfrmMain& form = f.create();
        f.desktop.idle = idle;
        tick(form, f, 25);
        form.lblStartTime->setText(QStringLiteral("09:00"));
        [&] { QVERIFY(form.runCloseSequence()); }();
        QStringList files;
        for (const char* name : {"dwellmark.ini", "windows.txt", "applications.txt",
                                 "temppointwindows.txt", "windowpoints.txt"})
            // The sound files' paths name each run's own folder.
            files << QString::fromLatin1(f.readFile(QLatin1String(name))
                                             .replace(f.programFolder().toUtf8(), "<folder>/")
                                             .toHex());
        for (const QByteArray& line : journalRuns(f)) files << QString::fromUtf8(line);
        [&] { QCOMPARE(f.desktop.armedIdleSeconds, 0); }();
        return files;
    };
    const QByteArray plain = "[Days]\r\nMachine=here\r\n";
    const QStringList reference = run(false, plain);
    QVERIFY(!reference.isEmpty());
    QVERIFY(reference[1].size() > 0);  // windows.txt holds Alpha
    QCOMPARE(run(true, plain), reference);
    // Off in the file: kept as it was, and still nothing changes.
    const QStringList off = run(true, "[Days]\r\nMachine=here\r\nSetAwayApart=0\r\n");
    QCOMPARE(off.mid(1), reference.mid(1));
    QVERIFY(!QByteArray::fromHex(reference[0].toLatin1()).contains("Away"));
}

void TimeApartTest::optionKeptInTheSettingsFile()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"),
                "[Days]\r\nFuture=keep\r\nAwayMinutes=99\r\n[Later]\r\nX=1\r\n");
    TfrmMain& form = f.create();
    AwayOption* option = form.awayOption();
    QVERIFY(option);
    // A value out of range gives the default.
    QCOMPARE(option->minutesBox()->value(), 5);
    QVERIFY(!option->checkBox()->isChecked());
    QVERIFY(option->checkBox()->isEnabled());
    QCOMPARE(f.desktop.armedIdleSeconds, 0);

    option->minutesBox()->setValue(7);
    option->checkBox()->setChecked(true);
    QCOMPARE(f.desktop.armedIdleSeconds, 7 * 60);
    QVERIFY(form.runCloseSequence());
    const QByteArray file = f.readFile(QStringLiteral("dwellmark.ini"));
    QVERIFY2(file.contains("[Days]\r\nFuture=keep\r\nAwayMinutes=7\r\nSetAwayApart=1\r\n"),
             file.constData());
    QVERIFY(file.contains("[Later]\r\nX=1\r\n"));
    f.destroy();

    TfrmMain& again = f.create();
    QVERIFY(again.awayOption()->checkBox()->isChecked());
    QCOMPARE(again.awayOption()->minutesBox()->value(), 7);
    QCOMPARE(f.desktop.armedIdleSeconds, 7 * 60);
    // Turned off, the desktop stops watching.
    again.awayOption()->checkBox()->setChecked(false);
    QCOMPARE(f.desktop.armedIdleSeconds, 0);
}

void TimeApartTest::unavailableIdleDisablesTheOptionWithTheReason()
{
    MainFormFixture f;
    const std::u16string reason = u"This desktop keeps idle time to itself.";
    f.desktop.idleUnavailable = reason;
    f.desktop.idle = true;
    f.writeFile(QStringLiteral("dwellmark.ini"), "[Days]\r\nSetAwayApart=1\r\nAwayMinutes=3\r\n");
    TfrmMain& form = f.create();
    AwayOption* option = form.awayOption();
    QVERIFY(!option->checkBox()->isEnabled());
    QCOMPARE(option->reasonLabel()->text(), QString::fromStdU16String(reason));
    QVERIFY(!option->reasonLabel()->isHidden());
    QCOMPARE(option->checkBox()->toolTip(), QString::fromStdU16String(reason));
    // The choice is kept for a desktop that can, but here every sample is charged.
    QCOMPARE(f.desktop.armedIdleSeconds, 0);
    tick(form, f, 2);
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), 2);
    QVERIFY(form.runCloseSequence());
    QVERIFY(f.readFile(QStringLiteral("dwellmark.ini")).contains("SetAwayApart=1\r\n"));
}

void TimeApartTest::trayPauseItemsAndHint()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    QVERIFY(form.popupTrayMenu->actions().contains(form.popupPauseTracking->menuAction()));
    QCOMPARE(form.popupPauseTracking->title(), QStringLiteral("Pause tracking"));
    QAction* quarter = pauseItem(form, QStringLiteral("15 minutes"));
    QAction* hour = pauseItem(form, QStringLiteral("1 hour"));
    QAction* untilResumed = pauseItem(form, QStringLiteral("Until resumed"));
    QAction* resume = pauseItem(form, QStringLiteral("Resume tracking"));
    QVERIFY(quarter && hour && untilResumed && resume);
    QVERIFY(!resume->isEnabled());
    tick(form, f, 1);
    const QString baseHint = form.trayHint();
    QVERIFY(!baseHint.contains(QLatin1String("paused")));

    // The hint names the end in local time; the minute may turn while the test runs.
    const auto endTexts = [](int seconds, const QDateTime& before, const QDateTime& after) {
        return QStringList{QLocale().toString(before.addSecs(seconds).time(), QLocale::ShortFormat),
                           QLocale().toString(after.addSecs(seconds).time(), QLocale::ShortFormat)};
    };
    for (const auto& [action, seconds] : {std::pair{quarter, 15 * 60}, std::pair{hour, 60 * 60}}) {
        const QDateTime before = QDateTime::currentDateTime();
        action->trigger();
        const QDateTime after = QDateTime::currentDateTime();
        const QString hint = form.trayHint();
        QVERIFY2(hint.startsWith(baseHint + QStringLiteral("\nTracking paused until ")),
                 qPrintable(hint));
        QVERIFY2(
            endTexts(seconds, before, after).contains(hint.section(QLatin1String("until "), 1)),
            qPrintable(hint));
        QVERIFY(form.trackingPaused());
        QVERIFY(resume->isEnabled());
    }
    const std::int32_t samples = form.ledger.dictWindows.valueOr(kAlphaKey, 0);
    tick(form, f, 2);
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), samples);

    untilResumed->trigger();
    QCOMPARE(form.trayHint(), baseHint + QStringLiteral("\nTracking paused until resumed"));
    resume->trigger();
    QVERIFY(!form.trackingPaused());
    QCOMPARE(form.trayHint(), baseHint);
    QVERIFY(!resume->isEnabled());
    tick(form, f, 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(kAlphaKey, 0), samples + 1);
    // The window's own "Pause" of the views is another thing and stays off.
    QVERIFY(!form.cbxPauseLiveData->isChecked());
}

QTEST_MAIN(TimeApartTest)
#include "test_time_apart.moc"
