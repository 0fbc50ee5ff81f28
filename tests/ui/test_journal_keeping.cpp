// SPDX-License-Identifier: GPL-3.0-or-later
// The window keeps the day journal: the tick only gathers, the save appends this machine's
// lines, the purge removes this machine's folder and no other; a refused [Days] Machine says
// so and the host name is used.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTest>

#include "ui_test_support.h"

class JournalKeepingTest : public QObject {
    Q_OBJECT
private slots:
    void savesAppendAndPurgeRemovesOnlyThisMachine();
    void refusedMachineNameFallsBackToTheHost();
};

namespace {

QString dayFile(const MainFormFixture& f, const QString& machine)
{
    return f.path(QStringLiteral("journal/%1/%2.tsv")
                      .arg(machine, QDate::currentDate().toString(Qt::ISODate)));
}

void tick(TfrmMain& form, MainFormFixture& f, const char16_t* title, int times)
{
    f.desktop.foreground = {title, u"/usr/bin/alpha"};
    for (int i = 0; i < times; ++i) form.Timer1Timer();
}

}  // namespace

void JournalKeepingTest::savesAppendAndPurgeRemovesOnlyThisMachine()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), "[Days]\r\nMachine=here\r\n");
    QVERIFY(QDir().mkpath(f.path(QStringLiteral("journal/other"))));
    f.writeFile(QStringLiteral("journal/other/2026-01-01.tsv"), "09:00:00+00:00\t1\taway\n");
    TfrmMain& form = f.create();
    tick(form, f, u"Alpha", 3);
    tick(form, f, u"Beta\tTab", 2);
    // The tick touches no file.
    QVERIFY(!QFile::exists(f.path(QStringLiteral("journal/here"))));

    QVERIFY(QMetaObject::invokeMethod(&form, "tmrAutosaveTimer"));
    const QByteArray day =
        f.readFile(QStringLiteral("journal/here/") + QDate::currentDate().toString(Qt::ISODate) +
                   QStringLiteral(".tsv"));
    const QList<QByteArray> lines = day.split('\n');
    QCOMPARE(lines.size(), 3);  // two lines and the end
    QVERIFY2(lines[0].endsWith("\t3\t.\tAlpha | alpha\talpha /usr/bin/alpha"),
             lines[0].constData());
    QVERIFY2(lines[1].endsWith("\t2\t.\tBeta\\tTab | alpha\talpha /usr/bin/alpha"),
             lines[1].constData());
    // A second save appends only what came since.
    tick(form, f, u"Alpha", 1);
    QVERIFY(QMetaObject::invokeMethod(&form, "tmrAutosaveTimer"));
    QCOMPARE(f.readFile(QStringLiteral("journal/here/") +
                        QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".tsv"))
                 .left(day.size()),
             day);
    QVERIFY(QFile(dayFile(f, QStringLiteral("here"))).size() > day.size());

    f.dialogs.yesNoAnswers.push_back(true);
    tick(form, f, u"Alpha", 1);
    form.btnPurgeClick(true);
    QVERIFY(!QFile::exists(f.path(QStringLiteral("journal/here"))));
    QVERIFY(QFile::exists(f.path(QStringLiteral("journal/other/2026-01-01.tsv"))));
    // What waited before the purge is gone with it.
    QVERIFY(form.runCloseSequence());
    QVERIFY(!QFile::exists(f.path(QStringLiteral("journal/here"))));
}

void JournalKeepingTest::refusedMachineNameFallsBackToTheHost()
{
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"), "[Days]\r\nMachine=../elsewhere\r\n");
    TfrmMain& form = f.create();
    QVERIFY2(form.statusText(0).contains(QLatin1String("Machine=../elsewhere")),
             qPrintable(form.statusText(0)));
    QVERIFY(form.statusText(0).contains(QLatin1String("refused")));
    tick(form, f, u"Alpha", 1);
    QVERIFY(form.runCloseSequence());
    QVERIFY(!QFile::exists(f.path(QStringLiteral("elsewhere"))));
    const QStringList machines =
        QDir(f.path(QStringLiteral("journal"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(machines.size(), 1);
    QVERIFY(QFile::exists(dayFile(f, machines.first())));
    const QString host = QSysInfo::machineHostName();
    if (!host.isEmpty() && !host.contains(QLatin1Char('/'))) QCOMPARE(machines.first(), host);
}

QTEST_MAIN(JournalKeepingTest)
#include "test_journal_keeping.moc"
