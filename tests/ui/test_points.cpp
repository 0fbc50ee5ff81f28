// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "ui_test_support.h"
#include "widgets/TMediaPlayer.h"

namespace {

QStringList listEntries(const TfrmMain& form)
{
    QStringList entries;
    for (int i = 0; i < form.lstbxWindowPoints->count(); ++i) {
        entries << form.lstbxWindowPoints->item(i)->text();
    }
    return entries;
}

// Shows the "Points" page so that focus moves can be seen.
TfrmMain& createOnPointsPage(MainFormFixture& f)
{
    TfrmMain& form = f.create();
    form.show();
    form.TabbedNotebook1->setCurrentIndex(4);
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) qWarning("main window not active");
    return form;
}

// A playable sound: 16-bit mono PCM WAV, a tenth of a second of a quiet tone.
QByteArray toneWav()
{
    const auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
        return b;
    };
    QByteArray samples;
    for (int i = 0; i < 800; ++i) samples += le(static_cast<quint16>(i % 16 < 8 ? 2000 : -2000), 2);
    const auto size = static_cast<quint32>(samples.size());
    return "RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(size, 4) + samples;
}

void addRule(TfrmMain& form, const QString& pattern, int points, int minutes, bool regex)
{
    form.edtWindowPoint->setText(pattern);
    form.spineditWindowPoints->setValue(points);
    form.spineditWindowMinutes->setValue(minutes);
    form.cbxPointWindowRegex->setChecked(regex);
    form.btnAddWindowPoints->click();
}

}  // namespace

class PointsTest : public QObject {
    Q_OBJECT
private slots:
    void addPutsEntriesInSortedPlace();
    void addRefusesEmptyPatternAndZeroPoints();
    void enterAddsFromPatternAndPointsOnly();
    void deleteRemovesTheSelectedEntry();
    void clearPointsAsksFirst();
    void tickScoresTheWindowInFront();
    void soundsAndBalloonFollowTheirOptions();
    void invalidExpressionIsReportedOnce();
    void ruleFileLoadsSortedAndIsWrittenBackInItsEncoding();
    void withoutRuleFileTheSaveWritesAnEmptyFile();
    void unreadableRuleFileIsReportedAndNotReplaced();
};

void PointsTest::addPutsEntriesInSortedPlace()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    addRule(form, QStringLiteral(" Report  txt "), 10, 1, false);
    QCOMPARE(form.edtWindowPoint->text(), QString());
    addRule(form, QStringLiteral("^News"), -20, 15, true);
    QVERIFY(form.cbxPointWindowRegex->isChecked());  // the editor keeps its values
    QCOMPARE(form.spineditWindowPoints->value(), -20);
    QCOMPARE(form.spineditWindowMinutes->value(), 15);
    addRule(form, QStringLiteral("Report  txt"), 10, 1, false);
    addRule(form, QStringLiteral("Zeta"), 5, 0, false);
    QCOMPARE(listEntries(form), (QStringList{QStringLiteral("-20pts 15min rgx: ^News"),
                                             QStringLiteral("10pts 1min pos: Report  txt"),
                                             QStringLiteral("10pts 1min pos: Report  txt"),
                                             QStringLiteral("5pts 0min pos: Zeta")}));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void PointsTest::addRefusesEmptyPatternAndZeroPoints()
{
    MainFormFixture f;
    TfrmMain& form = createOnPointsPage(f);

    form.btnAddWindowPoints->setFocus();
    addRule(form, QStringLiteral(" \t "), 10, 1, false);
    QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("Cannot add empty Window")});
    QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.edtWindowPoint));

    addRule(form, QStringLiteral("Report"), 0, 1, false);
    QCOMPARE(f.dialogs.messages.size(), 2);
    QCOMPARE(f.dialogs.messages.last(),
             QStringLiteral("Cannot add 0 points. Must be positive or negative."));
    QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.spineditWindowPoints));
    QCOMPARE(form.edtWindowPoint->text(), QStringLiteral("Report"));
    QCOMPARE(form.lstbxWindowPoints->count(), 0);
}

void PointsTest::enterAddsFromPatternAndPointsOnly()
{
    MainFormFixture f;
    TfrmMain& form = createOnPointsPage(f);
    form.spineditWindowMinutes->setValue(2);

    form.edtWindowPoint->setText(QStringLiteral("Report"));
    QTest::keyClick(form.spineditWindowMinutes, Qt::Key_Return);
    QTest::keyClick(form.edtWindowPoint, Qt::Key_A);
    QCOMPARE(form.lstbxWindowPoints->count(), 0);

    form.edtWindowPoint->setText(QStringLiteral("Report"));
    QTest::keyClick(form.edtWindowPoint, Qt::Key_Return);
    QCOMPARE(listEntries(form), QStringList{QStringLiteral("10pts 2min pos: Report")});
    QCOMPARE(form.edtWindowPoint->text(), QString());

    form.edtWindowPoint->setText(QStringLiteral("News"));
    form.spineditWindowPoints->setValue(-30);
    QTest::keyClick(form.spineditWindowPoints, Qt::Key_Enter, Qt::KeypadModifier);
    form.edtWindowPoint->setText(QStringLiteral("Mail"));
    QTest::keyClick(form.edtWindowPoint, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(listEntries(form), (QStringList{QStringLiteral("-30pts 2min pos: Mail"),
                                             QStringLiteral("-30pts 2min pos: News"),
                                             QStringLiteral("10pts 2min pos: Report")}));

    // Enter with an empty pattern gives the message like the button.
    QTest::keyClick(form.edtWindowPoint, Qt::Key_Return);
    QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("Cannot add empty Window")});
}

void PointsTest::deleteRemovesTheSelectedEntry()
{
    MainFormFixture f;
    TfrmMain& form = createOnPointsPage(f);
    addRule(form, QStringLiteral("A"), 10, 1, false);
    addRule(form, QStringLiteral("B"), 10, 1, false);
    addRule(form, QStringLiteral("C"), 10, 1, false);

    form.lstbxWindowPoints->clearSelection();
    form.Delete2->trigger();
    QCOMPARE(form.lstbxWindowPoints->count(), 3);

    form.lstbxWindowPoints->setCurrentRow(1);
    form.Delete2->trigger();
    QCOMPARE(listEntries(form), (QStringList{QStringLiteral("10pts 1min pos: A"),
                                             QStringLiteral("10pts 1min pos: C")}));

    // After a delete nothing is selected: a second Delete deletes nothing.
    QVERIFY(form.lstbxWindowPoints->selectedItems().isEmpty());
    form.Delete2->trigger();
    QCOMPARE(listEntries(form).size(), 2);

    addRule(form, QStringLiteral("D"), 10, 1, false);
    form.lstbxWindowPoints->setFocus();
    form.lstbxWindowPoints->setCurrentRow(0);
    QTest::keyClick(form.lstbxWindowPoints, Qt::Key_Delete);
    QCOMPARE(listEntries(form), (QStringList{QStringLiteral("10pts 1min pos: C"),
                                             QStringLiteral("10pts 1min pos: D")}));
    QVERIFY(form.lstbxWindowPoints->selectedItems().isEmpty());
    // A second Del, and a held one (auto-repeated presses), delete nothing more.
    QTest::keyClick(form.lstbxWindowPoints, Qt::Key_Delete);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(form.lstbxWindowPoints, &repeated);
    QCOMPARE(listEntries(form).size(), 2);
    QCOMPARE(form.lstbxWindowPoints->contextMenuPolicy(), Qt::CustomContextMenu);
}

void PointsTest::clearPointsAsksFirst()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.spineditTotalPoints->setValue(50);
    f.dialogs.yesNoAnswers = {false};
    form.btnClearPoints->click();
    QCOMPARE(f.dialogs.questionCaptions, QStringList{QStringLiteral("Clear Points")});
    QCOMPARE(f.dialogs.questions,
             QStringList{QStringLiteral("Are you sure you wish to clear your total points?")});
    QCOMPARE(form.spineditTotalPoints->value(), 50);

    form.totalPositiveSeconds = 30;
    form.lblEconomizedTime->setText(QStringLiteral("00:00:30"));
    f.dialogs.yesNoAnswers = {true};
    form.btnClearPoints->click();
    QCOMPARE(form.spineditTotalPoints->value(), 0);
    QCOMPARE(form.totalPositiveSeconds, 30);
    QCOMPARE(form.lblEconomizedTime->text(), QStringLiteral("00:00:30"));
}

void PointsTest::tickScoresTheWindowInFront()
{
    MainFormFixture f;
    f.desktop.queuedSamples = {{u"Report.txt - Editor", u"/usr/bin/editor"},
                               {u"Report.txt - Editor", u"/usr/bin/editor"},
                               {u"News - Browser", u"/usr/bin/browser"},
                               {u"Terminal", u"/usr/bin/term"}};
    TfrmMain& form = f.create();
    addRule(form, QStringLiteral("Report.txt"), 10, 0, false);
    addRule(form, QStringLiteral("browser$"), -20, 1, true);
    form.spineditTotalPoints->setValue(999980);

    form.Timer1Timer();
    QCOMPARE(form.trayIconIndex(), 1);
    QCOMPARE(form.statusText(0),
             QStringLiteral("Pos Match: Report.txt 3/0 sec (0min for 10 points!)"));
    QCOMPARE(form.spineditTotalPoints->value(), 999990);
    QCOMPARE(form.trayBalloonText(), QStringLiteral("You got 10 points! Total Points: 999990"));
    QCOMPARE(form.trayBalloonsAsked(), 1);  // the option is on by default
    QCOMPARE(form.trayHint(), form.trayBalloonText());
    QCOMPARE(form.lblEconomizedTime->text(), QStringLiteral("00:00:03"));
    QCOMPARE(form.ledger.dictPointWindows.valueOr(u"Report.txt - Editor | editor", -1), 0);

    form.Timer1Timer();
    QCOMPARE(form.trayIconIndex(), 2);
    QCOMPARE(form.spineditTotalPoints->value(), 999999);
    QCOMPARE(form.trayBalloonText(), QStringLiteral("You got 10 points! Total Points: 999999"));
    QCOMPARE(form.totalPositiveSeconds, 6);

    form.Timer1Timer();
    QCOMPARE(form.trayIconIndex(), 3);
    QCOMPARE(form.statusText(0),
             QStringLiteral("Regex Match: browser$ 3/60 sec (1min for -20 points!)"));
    QCOMPARE(form.trayHint(), form.statusText(0));
    QCOMPARE(form.lblWastedTime->text(), QStringLiteral("00:00:03"));
    QCOMPARE(form.ledger.dictPointWindows.valueOr(u"News - Browser | browser", -1), 3);

    form.Timer1Timer();
    QCOMPARE(form.trayIconIndex(), 0);
    QCOMPARE(form.trayHint(), QStringLiteral("Dwellmark"));
    // No match leaves the switch notice in the status bar.
    QVERIFY(form.statusText(0).startsWith(QStringLiteral("Switching Window: ")));
    QCOMPARE(form.spineditTotalPoints->value(), 999999);
    QCOMPARE(form.totalNegativeSeconds, 3);
}

void PointsTest::soundsAndBalloonFollowTheirOptions()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("up.wav"), toneWav());
    f.desktop.queuedSamples = {{u"Terminal", u"/usr/bin/term"}, {u"Report", u"/usr/bin/editor"},
                               {u"Report", u"/usr/bin/editor"}, {u"Terminal", u"/usr/bin/term"},
                               {u"News", u"/usr/bin/browser"},  {u"Terminal", u"/usr/bin/term"},
                               {u"News", u"/usr/bin/browser"}};
    TfrmMain& form = f.create();
    addRule(form, QStringLiteral("Report"), 10, 0, false);
    addRule(form, QStringLiteral("News"), -10, 5, false);
    form.cbxPlaySoundPositiveWindow->setChecked(true);
    form.edtSoundPositiveWindow->setText(f.path(QStringLiteral("up.wav")));
    form.cbxPlaySoundNegativeWindow->setChecked(true);
    f.writeFile(QStringLiteral("down.wav"), QByteArray("not a sound"));
    form.edtSoundNegativeWindow->setText(f.path(QStringLiteral("down.wav")));
    form.cbxShowBalloonHint->setChecked(false);
    const int before = form.mediaPositiveSound->playCount();

    form.Timer1Timer();  // no rule
    form.Timer1Timer();  // arrival at a positive window
    QCOMPARE(form.mediaPositiveSound->playCount(), before + 1);
    QCOMPARE(form.mediaPositiveSound->fileName(), f.path(QStringLiteral("up.wav")));
    // The balloon stays hidden, yet its text is kept.
    QCOMPARE(form.trayBalloonText(), QStringLiteral("You got 10 points! Total Points: 10"));
    QCOMPARE(form.trayBalloonsAsked(), 0);
    form.Timer1Timer();  // staying
    QCOMPARE(form.mediaPositiveSound->playCount(), before + 1);
    form.Timer1Timer();
    // A negative window whose sound cannot be played: the tick goes on without a message.
    form.Timer1Timer();
    QCOMPARE(form.trayIconIndex(), 3);
    QCOMPARE(form.lblWastedTime->text(), QStringLiteral("00:00:03"));
    QVERIFY(f.dialogs.errors.isEmpty());
    // A missing file is not even handed to the player.
    form.Timer1Timer();
    form.edtSoundNegativeWindow->setText(f.path(QStringLiteral("missing.wav")));
    form.Timer1Timer();
    QCOMPARE(form.trayIconIndex(), 3);
    QCOMPARE(form.mediaNegativeSound->fileName(), f.path(QStringLiteral("down.wav")));
}

void PointsTest::invalidExpressionIsReportedOnce()
{
    MainFormFixture f;
    f.desktop.foreground = {u"Report", u"/usr/bin/editor"};
    TfrmMain& form = f.create();
    addRule(form, QStringLiteral("(Report"), 10, 0, true);
    form.Timer1Timer();
    QCOMPARE(form.statusText(0),
             QStringLiteral("Invalid regular expression: (Report: missing closing parenthesis"));
    QCOMPARE(form.trayIconIndex(), 0);
    form.setStatusText(0, QStringLiteral("x"));
    form.Timer1Timer();
    QCOMPARE(form.statusText(0), QStringLiteral("x"));
    QVERIFY(f.dialogs.messages.isEmpty() && f.dialogs.errors.isEmpty());
}

void PointsTest::ruleFileLoadsSortedAndIsWrittenBackInItsEncoding()
{
    MainFormFixture f;
    f.writeFile(
        QStringLiteral("windowpoints.txt"),
        "\xEF\xBB\xBF"
        "5pts 1min pos: b\r\n\r\n10pts 1min pos: Caf\xC3\xA9\r\n-20pts 15min rgx: ^News\r\n");
    TfrmMain& form = f.create();
    QCOMPARE(listEntries(form), (QStringList{QString(), QStringLiteral("-20pts 15min rgx: ^News"),
                                             QStringLiteral("10pts 1min pos: Caf\u00e9"),
                                             QStringLiteral("5pts 1min pos: b")}));
    addRule(form, QStringLiteral("a"), 5, 1, false);
    QVERIFY(QMetaObject::invokeMethod(&form, "SaveRuleListToFile"));
    QCOMPARE(f.readFile(QStringLiteral("windowpoints.txt")),
             QByteArray("\xEF\xBB\xBF\r\n-20pts 15min rgx: ^News\r\n10pts 1min pos: Caf\xC3\xA9\r\n"
                        "5pts 1min pos: a\r\n5pts 1min pos: b\r\n"));
}

void PointsTest::withoutRuleFileTheSaveWritesAnEmptyFile()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    QCOMPARE(form.lstbxWindowPoints->count(), 0);
    QVERIFY(QMetaObject::invokeMethod(&form, "SaveRuleListToFile"));
    QVERIFY(QFile::exists(f.path(QStringLiteral("windowpoints.txt"))));
    QCOMPARE(f.readFile(QStringLiteral("windowpoints.txt")), QByteArray());
}

void PointsTest::unreadableRuleFileIsReportedAndNotReplaced()
{
    MainFormFixture f;
    // A folder where the file should be: it exists, yet cannot be read as a file.
    QVERIFY(QDir(f.programFolder()).mkdir(QStringLiteral("windowpoints.txt")));
    TfrmMain& form = f.create();
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(f.dialogs.errors.first().contains(QStringLiteral("windowpoints.txt")));
    QCOMPARE(form.lstbxWindowPoints->count(), 0);
    addRule(form, QStringLiteral("Report"), 10, 1, false);
    QVERIFY(QMetaObject::invokeMethod(&form, "SaveRuleListToFile"));
    QVERIFY(QFileInfo(f.path(QStringLiteral("windowpoints.txt"))).isDir());
}

QTEST_MAIN(PointsTest)
#include "test_points.moc"
