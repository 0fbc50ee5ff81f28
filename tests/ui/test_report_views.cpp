// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "core/text.h"
#include "ui_test_support.h"
#include "widgets/ReportView.h"

class ReportViewsTest : public QObject {
    Q_OBJECT
private slots:
    void emptyLedgerShowsZeroTotal();
    void bothOrdersAndTheTotal();
    void pauseKeepsTheTextAndUnpauseRedraws();
    void sortClickWhilePausedRedraws();
    void refreshKeepsScrollAndSelection();
    void mouseSelectionCopiesTheShownText();
    void longLinesWrapOrScroll();
};

namespace {

QStringList Lines(const ReportView* view)
{
    QStringList lines;
    for (int i = 0; i < view->lineCount(); ++i) lines << view->line(i);
    return lines;
}

void FillLedger(TfrmMain& form)
{
    auto& l = form.ledger;
    l.dictWindows.set(u"Report.txt - Editor | editor", 104);
    l.dictWindowsLastAccess.set(u"Report.txt - Editor | editor", u"14:03");
    l.dictWindows.set(u"Night | browser", 120000);
    l.dictWindowsLastAccess.set(u"Night | browser", u"23:58");
    l.dictWindows.set(u"Morning | browser", 1);
    l.dictWindowsLastAccess.set(u"Morning | browser", u"00:03");
    l.dictWindows.set(u"Uncounted | x", 2);  // no last access
    l.dictWindowsLastAccess.set(u"Seen only | x", u"12:00");
    l.dictApplications.set(u"editor /usr/bin/editor", 104);
    l.dictApplicationsLastAccess.set(u"editor /usr/bin/editor", u"14:03");
    l.dictApplications.set(u"browser /usr/bin/browser", 120001);
    l.dictApplicationsLastAccess.set(u"browser /usr/bin/browser", u"23:58");
}

}  // namespace

void ReportViewsTest::emptyLedgerShowsZeroTotal()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.rchWindows->setLines({u"left over"});
    form.SortRefreshRichEdits();
    QCOMPARE(form.rchWindows->lineCount(), 0);
    QCOMPARE(form.rchApplications->lineCount(), 0);
    QCOMPARE(form.statusText(1), QStringLiteral("Total Time: 00:00:00"));
}

void ReportViewsTest::bothOrdersAndTheTotal()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    FillLedger(form);
    form.show();

    QTest::mouseClick(form.rdoSortByLastAccess, Qt::LeftButton);
    QVERIFY(form.rdoSortByLastAccess->isChecked());
    QCOMPARE(Lines(form.rchWindows),
             (QStringList{
                 QStringLiteral(" [23:58] 100:00:00 Night | browser"),
                 QStringLiteral(" [14:03] 00:05:12 Report.txt - Editor | editor"),
                 QStringLiteral(" [12:00] 00:00:00 Seen only | x"),
                 QStringLiteral(" [00:03] 00:00:03 Morning | browser"),
             }));
    QCOMPARE(Lines(form.rchApplications),
             (QStringList{QStringLiteral(" [23:58] 100:00:03 browser /usr/bin/browser"),
                          QStringLiteral(" [14:03] 00:05:12 editor /usr/bin/editor")}));
    // The Windows view's total: keys without samples add nothing.
    QCOMPARE(form.statusText(1), QStringLiteral("Total Time: 100:05:15"));

    QTest::mouseClick(form.rdoSortByTimeSpent, Qt::LeftButton);
    QCOMPARE(Lines(form.rchWindows),
             (QStringList{
                 QStringLiteral("100:00:00 Night | browser [Last Access: 23:58]"),
                 QStringLiteral("00:05:12 Report.txt - Editor | editor [Last Access: 14:03]"),
                 QStringLiteral("00:00:06 Uncounted | x [Last Access: ]"),
                 QStringLiteral("00:00:03 Morning | browser [Last Access: 00:03]"),
             }));
    QCOMPARE(Lines(form.rchApplications),
             (QStringList{QStringLiteral("100:00:03 browser /usr/bin/browser [Last Access: 23:58]"),
                          QStringLiteral("00:05:12 editor /usr/bin/editor [Last Access: 14:03]")}));
    QCOMPARE(form.statusText(1), QStringLiteral("Total Time: 100:05:21"));
    QCOMPARE(form.rchWindows->toPlainText(), Lines(form.rchWindows).join(QLatin1Char('\n')));
}

void ReportViewsTest::pauseKeepsTheTextAndUnpauseRedraws()
{
    MainFormFixture f;
    f.desktop.foreground = {u"Report.txt - Editor", u"/usr/bin/editor"};
    f.desktop.setTime(9, 5);
    TfrmMain& form = f.create();
    form.show();
    form.Timer1Timer();
    const QStringList first = {
        QStringLiteral("00:00:03 Report.txt - Editor | editor [Last Access: 09:05]")};
    QCOMPARE(Lines(form.rchWindows), first);
    QVERIFY(!form.btnRefresh->isEnabled());

    QTest::mouseClick(form.cbxPauseLiveData, Qt::LeftButton);
    QVERIFY(form.cbxPauseLiveData->isChecked());
    QVERIFY(form.btnRefresh->isEnabled());
    f.desktop.setTime(9, 6);
    form.Timer1Timer();
    form.Timer1Timer();
    // The ledger moved on; the view did not, not even in the line it shows.
    QCOMPARE(form.ledger.dictWindows.valueOr(u"Report.txt - Editor | editor", 0), 3);
    QCOMPARE(Lines(form.rchWindows), first);
    QCOMPARE(form.statusText(1), QStringLiteral("Total Time: 00:00:03"));

    QTest::mouseClick(form.btnRefresh, Qt::LeftButton);
    const QStringList refreshed = {
        QStringLiteral("00:00:09 Report.txt - Editor | editor [Last Access: 09:06]")};
    QCOMPARE(Lines(form.rchWindows), refreshed);
    QCOMPARE(form.statusText(1), QStringLiteral("Total Time: 00:00:09"));
    QVERIFY(form.cbxPauseLiveData->isChecked());

    form.Timer1Timer();
    QCOMPARE(Lines(form.rchWindows), refreshed);
    QTest::mouseClick(form.cbxPauseLiveData, Qt::LeftButton);
    QVERIFY(!form.btnRefresh->isEnabled());
    QCOMPARE(
        Lines(form.rchWindows),
        QStringList{QStringLiteral("00:00:12 Report.txt - Editor | editor [Last Access: 09:06]")});
    QCOMPARE(form.statusText(1), QStringLiteral("Total Time: 00:00:12"));
}

void ReportViewsTest::sortClickWhilePausedRedraws()
{
    MainFormFixture f;
    f.desktop.queuedSamples = {
        {u"Early", u"/usr/bin/a"}, {u"Early", u"/usr/bin/a"}, {u"Late", u"/usr/bin/b"}};
    TfrmMain& form = f.create();
    form.show();
    f.desktop.setTime(10, 0);
    form.Timer1Timer();
    QTest::mouseClick(form.cbxPauseLiveData, Qt::LeftButton);
    form.Timer1Timer();
    f.desktop.setTime(10, 1);
    form.Timer1Timer();
    QCOMPARE(form.rchWindows->lineCount(), 1);

    QTest::mouseClick(form.rdoSortByLastAccess, Qt::LeftButton);
    QCOMPARE(Lines(form.rchWindows), (QStringList{QStringLiteral(" [10:01] 00:00:03 Late | b"),
                                                  QStringLiteral(" [10:00] 00:00:06 Early | a")}));
    QTest::mouseClick(form.rdoSortByTimeSpent, Qt::LeftButton);
    QCOMPARE(Lines(form.rchWindows),
             (QStringList{QStringLiteral("00:00:06 Early | a [Last Access: 10:00]"),
                          QStringLiteral("00:00:03 Late | b [Last Access: 10:01]")}));
    QVERIFY(form.cbxPauseLiveData->isChecked());
}

void ReportViewsTest::refreshKeepsScrollAndSelection()
{
    MainFormFixture f;
    f.desktop.foreground = {u"Window 000", u"/usr/bin/w"};
    TfrmMain& form = f.create();
    for (int i = 0; i < 300; ++i) {
        const std::u16string key = u"Window " + dwellmark::core::decimal(1000 + i) + u" | w";
        form.ledger.dictWindows.set(key, 1000 - i);
        form.ledger.dictWindowsLastAccess.set(key, u"08:00");
    }
    form.TabbedNotebook1->setCurrentIndex(0);
    form.resize(800, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SortRefreshRichEdits();
    ReportView* view = form.rchWindows;
    QVERIFY(view->verticalScrollBar()->maximum() > 100);
    view->verticalScrollBar()->setValue(100);
    view->setSelection({120, 3}, {122, 8});
    const QString selected = view->selectedText();

    form.Timer1Timer();  // adds one line at the bottom
    QCOMPARE(view->lineCount(), 301);
    QCOMPARE(view->firstVisibleLine(), 100);
    QCOMPARE(view->selectionStart(), (ReportView::Position{120, 3}));
    QCOMPARE(view->selectionEnd(), (ReportView::Position{122, 8}));
    QCOMPARE(view->selectedText(), selected);

    // Content that no longer reaches that far keeps what it can.
    form.ledger.dictWindows.clear();
    form.ledger.dictWindows.set(u"Only | w", 1);
    form.SortRefreshRichEdits();
    QCOMPARE(view->lineCount(), 1);
    QCOMPARE(view->firstVisibleLine(), 0);
    QCOMPARE(view->selectionEnd(), (ReportView::Position{0, 8}));
    QCOMPARE(view->selectedText(), QStringLiteral("00:03"));
}

void ReportViewsTest::mouseSelectionCopiesTheShownText()
{
    ReportView view;
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.resize(500, 300);
    view.setLines({u"00:00:06 First | a [Last Access: 10:00]",
                   u"00:00:03 Second | b [Last Access: 10:01]",
                   u"00:00:03 Third | c [Last Access: 10:02]"});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Drag from the far left of line 0 to beyond the end of line 1.
    const int row = view.fontMetrics().lineSpacing();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(1, 4 + row / 2));
    QTest::mouseMove(view.viewport(), QPoint(490, 4 + row + row / 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(490, 4 + row + row / 2));
    QCOMPARE(
        view.selectedText(),
        QStringLiteral(
            "00:00:06 First | a [Last Access: 10:00]\n00:00:03 Second | b [Last Access: 10:01]"));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), view.selectedText());

    // A double click takes one word.
    QTest::mouseDClick(
        view.viewport(), Qt::LeftButton, {},
        QPoint(4 + view.fontMetrics().horizontalAdvance(QStringLiteral("00:00:03 Th")),
               4 + 2 * row + row / 2));
    QCOMPARE(view.selectedText(), QStringLiteral("Third"));

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), view.toPlainText());
    QCOMPARE(view.toPlainText().count(QLatin1Char('\n')), 2);
}

void ReportViewsTest::longLinesWrapOrScroll()
{
    const std::u16string longLine =
        u"00:00:03 " + std::u16string(400, u'w') + u" | x [Last Access: 10:00]";
    ReportView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::vector<std::u16string> lines(40, u"00:00:03 short | x [Last Access: 10:00]");
    lines[39] = longLine;
    view.setLines(lines);

    // Wrapping: no horizontal range, and the last page still reaches the long line's rows.
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    const int wrappedMax = view.verticalScrollBar()->maximum();
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    QVERIFY(view.horizontalScrollBar()->maximum() > 1000);
    QVERIFY(view.verticalScrollBar()->maximum() < wrappedMax);
    QCOMPARE(view.line(39), QString::fromStdU16String(longLine));
}

QTEST_MAIN(ReportViewsTest)
#include "test_report_views.moc"
