// SPDX-License-Identifier: GPL-3.0-or-later
// The report views' caret and keyboard selection, what a screen reader reads of them, and the
// window without a mouse: names, mnemonics, page switching, reactions that follow the state.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>

#include "core/text.h"
#include "ui_test_support.h"
#include "widgets/ReportView.h"
#include "widgets/ReportViewAccessible.h"

using Position = ReportView::Position;

class KeyboardAccessTest : public QObject {
    Q_OBJECT
private slots:
    void caretKeysMoveAndShiftSelects();
    void caretFollowsIntoSightAndPages();
    void caretAndSelectionSurviveTheLiveRefresh();
    void readerReadsByLineWordAndCharacter();
    void readerMovesTheCaretAndSelects();
    void readersAreToldWhatARebuildChanged();
    void stateReactionsRunOnceHoweverTheStateChanges();
    void everyFocusableControlHasAUniqueName();
    void pagesMnemonicsAndTheFindBox();
    void tabListReadsByItsNameAndTabsByTheirPages();
};

namespace {

QString numbered(int i)
{
    return QStringLiteral("line %1 alpha beta").arg(i, 2, 10, QLatin1Char('0'));
}

// Fifty lines of the same length but line 3, which is short.
std::vector<std::u16string> fiftyLines()
{
    std::vector<std::u16string> lines;
    for (int i = 0; i < 50; ++i) {
        lines.push_back(i == 3 ? u"x" : numbered(i).toStdU16String());
    }
    return lines;
}

struct ShownView {
    ReportView view;
    explicit ShownView(const std::vector<std::u16string>& lines)
    {
        view.setLineWrapMode(QPlainTextEdit::NoWrap);
        view.resize(400, 200);
        view.setLines(lines);
        view.show();
    }
};

void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           int times = 1)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(target, key, modifiers);
}

bool inSight(const ReportView& view, int line)
{
    const int first = view.firstVisibleLine();
    return line >= first && line < first + view.verticalScrollBar()->pageStep();
}

QAccessibleTextInterface* textOf(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->textInterface() : nullptr;
}

QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

}  // namespace

void KeyboardAccessTest::caretKeysMoveAndShiftSelects()
{
    ShownView shown(fiftyLines());
    ReportView& view = shown.view;
    QCOMPARE(view.cursorPosition(), (Position{0, 0}));

    press(&view, Qt::Key_Right, Qt::NoModifier, 5);
    QCOMPARE(view.cursorPosition(), (Position{0, 5}));
    press(&view, Qt::Key_Down, Qt::NoModifier, 3);
    QCOMPARE(view.cursorPosition(), (Position{3, 1}));  // the short line
    press(&view, Qt::Key_Down);
    QCOMPARE(view.cursorPosition(), (Position{4, 5}));  // the column aimed for comes back
    press(&view, Qt::Key_Home);
    QCOMPARE(view.cursorPosition(), (Position{4, 0}));
    press(&view, Qt::Key_End);
    const int length = static_cast<int>(numbered(4).size());
    QCOMPARE(view.cursorPosition(), (Position{4, length}));
    press(&view, Qt::Key_Right);  // over the line break
    QCOMPARE(view.cursorPosition(), (Position{5, 0}));
    press(&view, Qt::Key_Left);
    QCOMPARE(view.cursorPosition(), (Position{4, length}));
    press(&view, Qt::Key_Right);
    press(&view, Qt::Key_Right, Qt::ControlModifier);  // "line |05"
    QCOMPARE(view.cursorPosition(), (Position{5, 5}));
    press(&view, Qt::Key_Right, Qt::ControlModifier);  // "line 05 |alpha"
    QCOMPARE(view.cursorPosition(), (Position{5, 8}));
    press(&view, Qt::Key_Left, Qt::ControlModifier, 2);
    QCOMPARE(view.cursorPosition(), (Position{5, 0}));
    QVERIFY(!view.hasSelection());

    // Shift extends from where the caret was: a line, then the next one, copied by keyboard.
    press(&view, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(view.selectedText(), numbered(5));
    press(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.selectedText(), numbered(5) + QLatin1Char('\n') + numbered(6));
    press(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), numbered(5) + QLatin1Char('\n') + numbered(6));
    press(&view, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(view.selectionStart(), (Position{0, 0}));
    QCOMPARE(view.selectionEnd(), (Position{5, 0}));

    // A move without Shift drops the selection.
    press(&view, Qt::Key_Left);
    QVERIFY(!view.hasSelection());
    QCOMPARE(view.cursorPosition(), (Position{0, 0}));
    press(&view, Qt::Key_Left);  // nothing before the start
    press(&view, Qt::Key_Up);
    QCOMPARE(view.cursorPosition(), (Position{0, 0}));
}

void KeyboardAccessTest::caretFollowsIntoSightAndPages()
{
    ShownView shown(fiftyLines());
    ReportView& view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int page = view.verticalScrollBar()->pageStep();
    QVERIFY(page > 2 && page < 40);

    press(&view, Qt::Key_Down, Qt::NoModifier, page + 3);
    QCOMPARE(view.cursorPosition().line, page + 3);
    QVERIFY(inSight(view, page + 3));
    QVERIFY(view.firstVisibleLine() > 0);

    press(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.cursorPosition(), (Position{49, static_cast<int>(numbered(49).size())}));
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());

    press(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view.cursorPosition(), (Position{0, 0}));
    QCOMPARE(view.firstVisibleLine(), 0);

    press(&view, Qt::Key_PageDown);
    QCOMPARE(view.cursorPosition().line, page);
    QVERIFY(inSight(view, page));
    press(&view, Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(view.selectionStart(), (Position{page, 0}));
    QCOMPARE(view.selectionEnd(), (Position{2 * page, 0}));
    QVERIFY(inSight(view, 2 * page));
    press(&view, Qt::Key_PageUp, Qt::NoModifier, 5);
    QCOMPARE(view.cursorPosition(), (Position{0, 0}));
    QCOMPARE(view.firstVisibleLine(), 0);

    // A long line scrolls sideways to keep the caret in sight.
    view.setLines({u"short", std::u16string(400, u'w')});
    press(&view, Qt::Key_Down);
    press(&view, Qt::Key_End);
    QVERIFY(view.horizontalScrollBar()->value() > 0);
    press(&view, Qt::Key_Home);
    QCOMPARE(view.horizontalScrollBar()->value(), 0);
}

void KeyboardAccessTest::caretAndSelectionSurviveTheLiveRefresh()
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
    view->setCursorPosition({120, 3});
    press(view, Qt::Key_Down, Qt::ShiftModifier, 2);
    press(view, Qt::Key_Right, Qt::ShiftModifier, 5);
    const int first = view->firstVisibleLine();
    const QString selected = view->selectedText();

    form.Timer1Timer();
    QCOMPARE(view->lineCount(), 301);
    QCOMPARE(view->cursorPosition(), (Position{122, 8}));
    QCOMPARE(view->selectionStart(), (Position{120, 3}));
    QCOMPARE(view->selectedText(), selected);
    QCOMPARE(view->firstVisibleLine(), first);
}

void KeyboardAccessTest::readerReadsByLineWordAndCharacter()
{
    const std::vector<std::u16string> lines = {u"00:00:06 Early | a [Last Access: 10:00]", u"x",
                                               u"", u"last line"};
    ShownView shown(lines);
    ReportView& view = shown.view;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);
    QVERIFY(!accessible->state().editable);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);

    const QString whole = view.toPlainText();
    QCOMPARE(text->characterCount(), whole.size());
    QCOMPARE(text->text(0, static_cast<int>(whole.size())), whole);
    QCOMPARE(text->text(3, 12), whole.mid(3, 9));

    // Every offset reads its line with its line break, and its character.
    for (int offset = 0; offset <= whole.size(); ++offset) {
        const int lineStart =
            offset == 0 ? 0
                        : static_cast<int>(whole.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1;
        const qsizetype lineBreak = whole.indexOf(QLatin1Char('\n'), offset);
        const int lineEnd =
            lineBreak < 0 ? static_cast<int>(whole.size()) : static_cast<int>(lineBreak) + 1;
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end),
                 whole.mid(lineStart, lineEnd - lineStart));
        QCOMPARE(start, lineStart);
        QCOMPARE(end, lineEnd);
        const QString character =
            text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end);
        QCOMPARE(character, whole.mid(offset, 1));
    }

    struct Piece {
        int offset;
        QAccessible::TextBoundaryType boundary;
        enum { At, Before, After } which;
        QString expected;
    };
    const int second = static_cast<int>(whole.indexOf(QLatin1Char('x')));
    const int last = static_cast<int>(whole.indexOf(QStringLiteral("last")));
    const Piece pieces[] = {
        {11, QAccessible::WordBoundary, Piece::At, QStringLiteral("Early")},
        {9, QAccessible::WordBoundary, Piece::At, QStringLiteral("Early")},
        {9, QAccessible::WordBoundary, Piece::After, QStringLiteral(" ")},
        {last + 6, QAccessible::WordBoundary, Piece::At, QStringLiteral("line")},
        {last + 6, QAccessible::WordBoundary, Piece::Before, QStringLiteral(" ")},
        {second, QAccessible::LineBoundary, Piece::Before, whole.left(second)},
        {second, QAccessible::LineBoundary, Piece::After, QStringLiteral("\n")},
        {0, QAccessible::LineBoundary, Piece::Before, QString()},
        {last + 2, QAccessible::LineBoundary, Piece::After, QString()},
        {second, QAccessible::CharBoundary, Piece::Before, QStringLiteral("\n")},
        {second, QAccessible::CharBoundary, Piece::After, QStringLiteral("\n")},
        {5, QAccessible::NoBoundary, Piece::At, whole},
    };
    for (const Piece& piece : pieces) {
        int start = -1;
        int end = -1;
        QString got;
        switch (piece.which) {
            case Piece::At:
                got = text->textAtOffset(piece.offset, piece.boundary, &start, &end);
                break;
            case Piece::Before:
                got = text->textBeforeOffset(piece.offset, piece.boundary, &start, &end);
                break;
            case Piece::After:
                got = text->textAfterOffset(piece.offset, piece.boundary, &start, &end);
                break;
        }
        QCOMPARE(got, piece.expected);
        if (!got.isEmpty()) QCOMPARE(whole.mid(start, end - start), got);
    }

    // A new content is read at once, with no stale offsets.
    view.setLines({u"ab", u"cd"});
    int start = -1;
    int end = -1;
    QCOMPARE(text->characterCount(), 5);
    QCOMPARE(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end), QStringLiteral("cd"));
    QCOMPARE(start, 3);
    view.clearLines();
    QCOMPARE(text->characterCount(), 0);
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString());
}

void KeyboardAccessTest::readerMovesTheCaretAndSelects()
{
    ShownView shown({u"first line", u"second line", u"third"});
    ReportView& view = shown.view;
    QAccessibleTextInterface* text = textOf(&view);
    QVERIFY(text);

    view.setCursorPosition({1, 3});
    QCOMPARE(text->cursorPosition(), 11 + 3);
    text->setCursorPosition(24);
    QCOMPARE(view.cursorPosition(), (Position{2, 1}));
    QCOMPARE(text->selectionCount(), 0);

    text->setSelection(0, 6, 17);
    QCOMPARE(view.selectedText(), QStringLiteral("line\nsecond"));
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 6);
    QCOMPARE(end, 17);
    text->removeSelection(0);
    QVERIFY(!view.hasSelection());
    text->addSelection(0, 5);
    QCOMPARE(view.selectedText(), QStringLiteral("first"));
}

void KeyboardAccessTest::readersAreToldWhatARebuildChanged()
{
    // Only the changed lines go to readers, placed where they stand in the text.
    struct Case {
        std::vector<std::u16string> before;
        std::vector<std::u16string> after;
        QString told;
    };
    const Case cases[] = {
        {{u"a", u"b", u"c"}, {u"a", u"B", u"c"}, QStringLiteral("2 -'b\n' +'B\n'")},
        {{u"a", u"B", u"c"}, {u"a", u"B", u"c", u"d"}, QStringLiteral("5 -'' +'\nd'")},
        {{u"a", u"B", u"c", u"d"}, {u"a", u"B"}, QStringLiteral("3 -'\nc\nd' +''")},
        {{u"a", u"B"}, {u"z", u"B"}, QStringLiteral("0 -'a\n' +'z\n'")},
        {{u"z", u"B"}, {u"y"}, QStringLiteral("0 -'z\nB' +'y'")},
        {{}, {u"y", u"x"}, QStringLiteral("0 -'' +'y\nx'")},
        {{u"y"}, {u"y"}, QStringLiteral("unchanged")},
        {{u"b", u"c"}, {u"a", u"b", u"c"}, QStringLiteral("0 -'' +'a\n'")},
    };
    for (const Case& c : cases) {
        ReportView before;
        before.setLines(c.before);
        ReportView after;
        after.setLines(c.after);
        const ReportTextChange change =
            ReportViewAccessible::changeBetween(before.source(), after.source());
        const QString told = !change.changed ? QStringLiteral("unchanged")
                                             : QStringLiteral("%1 -'%2' +'%3'")
                                                   .arg(change.position)
                                                   .arg(change.removed, change.inserted);
        QCOMPARE(told, c.told);
        QVERIFY(change.withText);
        // Applied to the old text, the change gives the new one.
        if (change.changed) {
            QString text = before.toPlainText();
            text.replace(change.position, change.removed.size(), change.inserted);
            QCOMPARE(text, after.toPlainText());
        }
    }

    // A change too big to send as text is announced without it.
    std::vector<std::u16string> many(5000, u"same");
    ReportView before;
    before.setLines(many);
    many.front() = u"other";
    many.back() = u"other";
    ReportView after;
    after.setLines(many);
    const ReportTextChange change =
        ReportViewAccessible::changeBetween(before.source(), after.source());
    QVERIFY(change.changed);
    QVERIFY(!change.withText);
}

void KeyboardAccessTest::stateReactionsRunOnceHoweverTheStateChanges()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.ledger.dictWindows.set(u"Early | a", 2);
    form.ledger.dictWindowsLastAccess.set(u"Early | a", u"09:05");
    form.ledger.dictWindows.set(u"Late | b", 1);
    form.ledger.dictWindowsLastAccess.set(u"Late | b", u"10:30");
    form.SortRefreshRichEdits();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto rebuilds = [&form, start = form.rchWindows->contentVersion()] {
        return static_cast<int>(form.rchWindows->contentVersion() - start);
    };

    // The accessible Toggle action changes the state without a click.
    QAccessibleInterface* pause = QAccessible::queryAccessibleInterface(form.cbxPauseLiveData);
    QVERIFY(pause && pause->actionInterface());
    pause->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(form.cbxPauseLiveData->isChecked());
    QVERIFY(form.btnRefresh->isEnabled());
    QCOMPARE(rebuilds(), 0);
    form.cbxPauseLiveData->setChecked(false);
    QVERIFY(!form.btnRefresh->isEnabled());
    QCOMPARE(rebuilds(), 1);
    QTest::mouseClick(form.cbxPauseLiveData, Qt::LeftButton);
    QVERIFY(form.btnRefresh->isEnabled());
    QCOMPARE(rebuilds(), 1);

    QAccessibleInterface* byAccess =
        QAccessible::queryAccessibleInterface(form.rdoSortByLastAccess);
    QVERIFY(byAccess && byAccess->actionInterface());
    const QStringList actions = byAccess->actionInterface()->actionNames();
    byAccess->actionInterface()->doAction(
        actions.contains(QAccessibleActionInterface::toggleAction())
            ? QAccessibleActionInterface::toggleAction()
            : QAccessibleActionInterface::pressAction());
    QVERIFY(form.rdoSortByLastAccess->isChecked());
    QCOMPARE(rebuilds(), 2);
    QCOMPARE(form.rchWindows->line(0), QStringLiteral(" [10:30] 00:00:03 Late | b"));
    form.rdoSortByTimeSpent->setChecked(true);
    QCOMPARE(rebuilds(), 3);
    QCOMPARE(form.rchWindows->line(0), QStringLiteral("00:00:06 Early | a [Last Access: 09:05]"));
    // A click on the chosen order still redraws, once; a click on the other, once.
    QTest::mouseClick(form.rdoSortByTimeSpent, Qt::LeftButton);
    QCOMPARE(rebuilds(), 4);
    QTest::mouseClick(form.rdoSortByLastAccess, Qt::LeftButton);
    QCOMPARE(rebuilds(), 5);
    QCOMPARE(form.rchWindows->line(0), QStringLiteral(" [10:30] 00:00:03 Late | b"));
}

void KeyboardAccessTest::everyFocusableControlHasAUniqueName()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    // Each page with the bottom panel, which is always in sight.
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page) {
        std::map<QString, QString> namedBy;  // name -> object name
        const QList<QWidget*> controls =
            form.TabbedNotebook1->widget(page)->findChildren<QWidget*>() +
            form.Panel2->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isEnabled() ||
                control->focusProxy()) {
                continue;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            const QString name = accessible->text(QAccessible::Name);
            const QString who = form.TabbedNotebook1->tabText(page) + QLatin1Char('/') +
                                control->objectName() + QLatin1Char(' ') +
                                QString::fromLatin1(control->metaObject()->className());
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(who + QStringLiteral(" has no name")));
            const auto [it, fresh] = namedBy.emplace(name, who);
            QVERIFY2(fresh, qPrintable(who + QStringLiteral(" shares its name '") + name +
                                       QStringLiteral("' with ") + it->second));
        }
    }
    // Names come from the labels beside, not from the box around.
    const std::pair<QWidget*, const char*> labelled[] = {
        {form.edtWindowPoint, "Partial Window Title"},
        {form.spineditWindowPoints, "Points"},
        {form.spineditWindowMinutes, "Active minutes"},
        {form.spineditTotalPoints, "Total Points:"},
        {form.edtFindActivateWindow, "Find and activate window"},
        {form.rchWindows, "Windows"},
    };
    for (const auto& [control, name] : labelled) {
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name),
                 QString::fromUtf8(name));
    }

    // The times and totals are Tab stops that read their caption with their value; the link
    // is one that reads as a link; the parts Qt makes have names of their own.
    form.lblEconomizedTime->setText(QStringLiteral("100:00:00"));
    form.lblStartTime->setText(QStringLiteral("08:15"));
    const std::pair<QWidget*, const char*> named[] = {
        {form.lblEconomizedTime, "Economized time: 100:00:00"},
        {form.lblWastedTime, "Wasted time: 00:00:00"},
        {form.lblStartTime, "Start time: 08:15"},
        {form.lblEndTime, "Stop time: 00:00"},
        {form.rchWindows->verticalScrollBar(), "Windows vertical scroll bar"},
        {form.rchApplications->horizontalScrollBar(), "Applications horizontal scroll bar"},
        {form.Image1, "Dwellmark logo"},
        {form.StatusBar1, "Status bar"},
        {form.hotkeyFindActivateWindow->findChild<QLineEdit*>(), "Hotkey keys"},
    };
    for (const auto& [control, name] : named) {
        QVERIFY(control);
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name),
                 QString::fromUtf8(name));
    }
    for (QWidget* stop :
         {static_cast<QWidget*>(form.lblEconomizedTime), static_cast<QWidget*>(form.lblStartTime),
          static_cast<QWidget*>(form.statusPanels[1]), static_cast<QWidget*>(form.Label1)}) {
        QVERIFY2(stop->focusPolicy() & Qt::TabFocus, qPrintable(stop->objectName()));
    }
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(form.Label1);
    QCOMPARE(link->role(), QAccessible::Link);
    QVERIFY(link->actionInterface());
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(f.desktop.openedUrls.size(), std::size_t{1});
}

void KeyboardAccessTest::pagesMnemonicsAndTheFindBox()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 6);  // "About"

    // Ctrl+Tab turns the pages from anywhere, also from a report view and the find box.
    form.edtFindActivateWindow->setFocus();
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 0);
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 1);
    form.rchApplications->setFocus();
    QTest::keyClick(form.rchApplications, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 0);

    // Mnemonics: a page by its tab, with the focus into the page; a control by its label.
    QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 4);
    QVERIFY(QApplication::focusWidget());
    QVERIFY(form.TabbedNotebook1->widget(4)->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(&form, Qt::Key_W, Qt::AltModifier);
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 0);
    QVERIFY(form.rchWindows->hasFocus());
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    QVERIFY(form.cbxMinimizeToTray->hasFocus());
    QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(&form, Qt::Key_M, Qt::AltModifier);
    QVERIFY(form.spineditWindowMinutes->hasFocus());
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    QVERIFY(form.edtFindActivateWindow->hasFocus());

    // No two mnemonics in sight share a letter, on any page.
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page) {
        std::map<QKeySequence, QString> owners;
        auto claim = [&owners, page](const QString& caption) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
            if (mnemonic.isEmpty()) return;
            const auto [it, fresh] = owners.emplace(mnemonic, caption);
            QVERIFY2(fresh, qPrintable(QStringLiteral("page %1: '%2' and '%3' share a mnemonic")
                                           .arg(page)
                                           .arg(caption, it->second)));
        };
        for (int tab = 0; tab < form.TabbedNotebook1->count(); ++tab) {
            claim(form.TabbedNotebook1->tabText(tab));
        }
        const QList<QWidget*> inSight =
            form.TabbedNotebook1->widget(page)->findChildren<QWidget*>() +
            form.Panel2->findChildren<QWidget*>();
        for (QWidget* widget : inSight) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) claim(button->text());
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
                claim(label->text());
            }
        }
    }

    // The captions read as they always did.
    QCOMPARE(withoutMnemonic(form.cbxPurgeHistoryOnExit->text()),
             QStringLiteral("Purge all history on exit"));
    QCOMPARE(withoutMnemonic(form.Label3->text()), QStringLiteral("Total Points:"));
    QCOMPARE(withoutMnemonic(form.TabbedNotebook1->tabText(4)), QStringLiteral("Points"));

    // Escape clears the find box.
    QTest::keyClicks(form.edtFindActivateWindow, QStringLiteral("Report"));
    QCOMPARE(form.edtFindActivateWindow->text(), QStringLiteral("Report"));
    QTest::keyClick(form.edtFindActivateWindow, Qt::Key_Escape);
    QCOMPARE(form.edtFindActivateWindow->text(), QString());
}

void KeyboardAccessTest::tabListReadsByItsNameAndTabsByTheirPages()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTabBar* bar = form.TabbedNotebook1->tabBar();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    // Whatever page is shown, the list keeps its own name.
    for (int page : {0, 3}) {
        form.TabbedNotebook1->setCurrentIndex(page);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Page tabs"));
    }

    QCOMPARE(list->childCount(), bar->count());
    for (int i = 0; i < bar->count(); ++i) {
        QAccessibleInterface* tab = list->child(i);
        QVERIFY(tab && tab->isValid());
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), bar->tabText(i).remove(QLatin1Char('&')));
        QCOMPARE(tab->text(QAccessible::Accelerator),
                 QKeySequence::mnemonic(bar->tabText(i)).toString(QKeySequence::NativeText));
        QCOMPARE(tab->state().selected, i == 3);
        QCOMPARE(list->indexOfChild(tab), i);
        QCOMPARE(tab->parent(), list);
        QVERIFY(bar->rect().contains(bar->mapFromGlobal(tab->rect().center())));
        QCOMPARE(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
    }
    QVERIFY(!list->child(bar->count()));

    // The reader's press chooses the page; the focused tab is the chosen one.
    QAccessibleInterface* second = list->child(1);
    QVERIFY(second->actionInterface());
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(form.TabbedNotebook1->currentIndex(), 1);
    QVERIFY(second->state().selected);
    QVERIFY(!list->child(3)->state().selected);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    bar->setFocus();
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(list->focusChild(), second);
    QVERIFY(second->state().focused);
}

QTEST_MAIN(KeyboardAccessTest)
#include "test_keyboard_access.moc"
