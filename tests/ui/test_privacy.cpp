// SPDX-License-Identifier: GPL-3.0-or-later
// Privacy rules: a matching title never reaches the ledger, the files, the journal or a notice;
// each outcome does what it says; the page saves at once, previews today's windows and leaves
// a refused rule file alone; with no rules nothing changes.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "days/DaysPage.h"
#include "privacy/PrivacyPage.h"
#include "ui_test_support.h"

class PrivacyTest : public QObject {
    Q_OBJECT
private slots:
    void eachOutcomeKeepsItsTitleOutOfEveryFile();
    void noRuleFileChangesNothing();
    void pageSavesAtOnceAndTheNextSampleFollows();
    void previewShowsWhatTodaysWindowsWouldBecome();
    void refusedRuleFileIsLeftAlone();
};

namespace {

void show(MainFormFixture& f, const char16_t* title, const char16_t* image, int ticks)
{
    f.desktop.foreground = {title, image};
    for (int i = 0; i < ticks; ++i) f.form().Timer1Timer();
}

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

QByteArray journalDay(const MainFormFixture& f)
{
    return f.readFile(QStringLiteral("journal/here/") + today() + QStringLiteral(".tsv"));
}

QList<QByteArray> journalRuns(const MainFormFixture& f)
{
    QList<QByteArray> runs;
    for (const QByteArray& line : journalDay(f).split('\n')) {
        if (!line.isEmpty()) runs << line.mid(line.indexOf('\t') + 1);
    }
    return runs;
}

// Every file under the data folder that holds `text` (in UTF-8, the only form the files here
// take on Linux).
QStringList filesHolding(const MainFormFixture& f, const QByteArray& text)
{
    QStringList found;
    QDirIterator it(f.programFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) found << path;
    }
    return found;
}

const QByteArray kSettings = "[Days]\r\nMachine=here\r\n";

}  // namespace

void PrivacyTest::eachOutcomeKeepsItsTitleOutOfEveryFile()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), kSettings);
    // A point rule that matches every key, so that the scoring sees what the tick keeps.
    f.writeFile(QStringLiteral("windowpoints.txt"), "5pts 0min pos: |\r\n");
    f.writeFile(QStringLiteral("privacy.txt"),
                "hide pos: Qx7-Hidden\r\nprivate rgx: ^Qx7-Priv\r\nskip pos: Qx7-Gone\r\n");
    TfrmMain& form = f.create();
    QVERIFY(f.dialogs.errors.isEmpty());

    show(f, u"Alpha", u"/usr/bin/alpha", 2);
    show(f, u"Qx7-Hidden diary", u"/usr/bin/notes", 2);
    QVERIFY(!form.statusText(0).contains(QStringLiteral("Qx7")));
    show(f, u"Qx7-Private chat", u"/usr/bin/chat", 3);
    show(f, u"Qx7-Gone bank", u"/usr/bin/bank", 4);
    show(f, u"Alpha", u"/usr/bin/alpha", 1);

    // Hidden: the program and its time still count, under the hidden key, for the points too.
    QCOMPARE(form.ledger.dictWindows.valueOr(u"(private) | notes", 0), 2);
    QCOMPARE(form.ledger.dictApplications.valueOr(u"notes /usr/bin/notes", 0), 2);
    QVERIFY(form.ledger.dictPointWindows.contains(u"(private) | notes"));
    // Private and not recorded: charged to nothing, the application neither.
    QVERIFY(!form.ledger.dictApplications.contains(u"chat /usr/bin/chat"));
    QVERIFY(!form.ledger.dictApplications.contains(u"bank /usr/bin/bank"));
    QCOMPARE(form.ledger.dictWindows.valueOr(u"Alpha | alpha", 0), 3);
    QCOMPARE(form.totalPositiveSeconds, (2 + 2 + 1) * 3);

    QVERIFY(QMetaObject::invokeMethod(&form, "tmrAutosaveTimer"));
    QCOMPARE(journalRuns(f),
             (QList<QByteArray>{"2\t+\tAlpha | alpha\talpha /usr/bin/alpha",
                                "2\t+\t(private) | notes\tnotes /usr/bin/notes", "3\tprivate",
                                "1\t+\tAlpha | alpha\talpha /usr/bin/alpha"}));
    QVERIFY(!form.statusText(0).contains(QStringLiteral("Qx7")));
    QVERIFY(!form.trayHint().contains(QStringLiteral("Qx7")));
    // Only the rule file holds the patterns; no title is anywhere else.
    QCOMPARE(filesHolding(f, "Qx7-Hidden diary"), QStringList());
    QCOMPARE(filesHolding(f, "Qx7-Private chat"), QStringList());
    QCOMPARE(filesHolding(f, "Qx7-Gone bank"), QStringList());
    QCOMPARE(filesHolding(f, "Qx7"), QStringList{f.path(QStringLiteral("privacy.txt"))});
}

void PrivacyTest::noRuleFileChangesNothing()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), kSettings);
    TfrmMain& form = f.create();
    show(f, u"Diary", u"/usr/bin/notes", 2);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"Diary | notes", 0), 2);
    QVERIFY(form.runCloseSequence());
    QVERIFY(!QFile::exists(f.path(QStringLiteral("privacy.txt"))));
    QCOMPARE(journalRuns(f), (QList<QByteArray>{"2\t.\tDiary | notes\tnotes /usr/bin/notes"}));
    QVERIFY(form.privacyPage->rules().empty());
}

void PrivacyTest::pageSavesAtOnceAndTheNextSampleFollows()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), kSettings);
    TfrmMain& form = f.create();
    PrivacyPage& page = *form.privacyPage;
    QCOMPARE(form.TabbedNotebook1->tabText(form.TabbedNotebook1->indexOf(&page)),
             QStringLiteral("Privacy"));
    QCOMPARE(form.TabbedNotebook1->indexOf(&page),
             form.TabbedNotebook1->indexOf(form.daysPage) + 1);

    // An invalid regular expression is refused with the reason, and nothing is saved.
    page.pattern->setText(QStringLiteral("(Diary"));
    page.regex->setChecked(true);
    page.addRule->click();
    QVERIFY(page.status->text().startsWith(QStringLiteral("Invalid regular expression: (Diary")));
    QVERIFY(!QFile::exists(f.path(QStringLiteral("privacy.txt"))));

    page.pattern->setText(QStringLiteral("^Diary"));
    page.action->setCurrentIndex(1);  // Count as private time
    page.addRule->click();
    QCOMPARE(f.readFile(QStringLiteral("privacy.txt")), QByteArray("private rgx: ^Diary\r\n"));
    QCOMPARE(page.ruleList->count(), 1);
    show(f, u"Diary", u"/usr/bin/notes", 2);
    QVERIFY(!form.ledger.dictWindows.contains(u"Diary | notes"));

    // The switch: programs only, at the next sample.
    page.recordNoTitles->setChecked(true);
    QCOMPARE(f.readFile(QStringLiteral("privacy.txt")),
             QByteArray("no titles\r\nprivate rgx: ^Diary\r\n"));
    show(f, u"Report.odt", u"/usr/bin/soffice", 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"(untitled) | soffice", 0), 1);

    // A preset adds its rules once; removing a rule saves at once.
    page.preset->setCurrentIndex(1);  // Password managers
    page.addPreset->click();
    page.addPreset->click();
    QCOMPARE(page.ruleList->count(), 2);
    show(f, u"Passwords.kdbx - KeePassXC", u"/usr/bin/keepassxc", 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"(private) | keepassxc", 0), 1);
    page.ruleList->setCurrentRow(0);
    page.removeRule->click();
    QCOMPARE(page.ruleList->count(), 1);
    QVERIFY(!f.readFile(QStringLiteral("privacy.txt")).contains("Diary"));
    page.recordNoTitles->setChecked(false);
    show(f, u"Diary", u"/usr/bin/notes", 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"Diary | notes", 0), 1);

    // What the page saved is what the next start reads.
    const dwellmark::core::PrivacyRules saved = page.rules();
    QCOMPARE(saved.rules.size(), std::size_t{1});
    QVERIFY(form.runCloseSequence());
    f.destroy();
    TfrmMain& again = f.create();
    QVERIFY(again.privacyPage->rules() == saved);
}

void PrivacyTest::previewShowsWhatTodaysWindowsWouldBecome()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), kSettings);
    QDir(f.programFolder()).mkpath(QStringLiteral("journal/here"));
    f.writeFile(QStringLiteral("journal/here/") + today() + QStringLiteral(".tsv"),
                "09:00:00+01:00\t5\t.\tInbox - Mail | thunderbird\tthunderbird /usr/bin/t\n"
                "09:01:00+01:00\t5\taway\n"
                "09:02:00+01:00\t5\t.\tEditor | code\tcode /usr/bin/code\n"
                "09:03:00+01:00\t5\t.\tInbox - Mail | thunderbird\tthunderbird /usr/bin/t\n");
    TfrmMain& form = f.create();
    PrivacyPage& page = *form.privacyPage;
    form.TabbedNotebook1->setCurrentWidget(&page);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(page.previewLines(), QStringList());
    page.pattern->setText(QStringLiteral("Inbox"));
    QCOMPARE(
        page.previewLines(),
        QStringList{QStringLiteral("Inbox - Mail | thunderbird  \u2192  (private) | thunderbird")});
    page.action->setCurrentIndex(2);
    QCOMPARE(page.previewLines(),
             QStringList{QStringLiteral("Inbox - Mail | thunderbird  \u2192  not recorded")});
    page.pattern->setText(QStringLiteral("|"));
    page.action->setCurrentIndex(1);
    QCOMPARE(
        page.previewLines(),
        (QStringList{QStringLiteral("Inbox - Mail | thunderbird  \u2192  counted as private time"),
                     QStringLiteral("Editor | code  \u2192  counted as private time")}));
    // Nothing was saved by looking.
    QVERIFY(!QFile::exists(f.path(QStringLiteral("privacy.txt"))));
}

void PrivacyTest::refusedRuleFileIsLeftAlone()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), kSettings);
    QDir(f.programFolder()).mkdir(QStringLiteral("privacy.txt"));
    TfrmMain& form = f.create();
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(f.dialogs.errors.front().contains(f.path(QStringLiteral("privacy.txt"))));
    PrivacyPage& page = *form.privacyPage;
    page.pattern->setText(QStringLiteral("Diary"));
    page.addRule->click();
    QVERIFY(QFileInfo(f.path(QStringLiteral("privacy.txt"))).isDir());
    QVERIFY(page.status->text().contains(QStringLiteral("not replaced")));
    // The rule still applies for this run.
    show(f, u"Diary", u"/usr/bin/notes", 1);
    QCOMPARE(form.ledger.dictWindows.valueOr(u"(private) | notes", 0), 1);
    QVERIFY(form.runCloseSequence());
    QVERIFY(QFileInfo(f.path(QStringLiteral("privacy.txt"))).isDir());
}

QTEST_MAIN(PrivacyTest)
#include "test_privacy.moc"
