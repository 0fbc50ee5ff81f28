// SPDX-License-Identifier: GPL-3.0-or-later
// The window without a mouse and with a screen reader: a spoken name for every control, Alt
// mnemonics on the captions, Ctrl+Tab between the pages, Escape to clear the find box.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <utility>

#include "UnitMainForm.h"
#include "widgets/ReportView.h"
#include "widgets/TMediaPlayer.h"

namespace {

// Underlines the character of `caption` at `index` as the control's Alt mnemonic; the
// caption reads as before.
QString withMnemonic(const QString& caption, int index)
{
    QString marked = caption;
    marked.insert(index, QLatin1Char('&'));
    return marked;
}

void underline(QAbstractButton* button, int index)
{
    button->setText(withMnemonic(button->text(), index));
}

// The label names `control` for readers and moves the focus there on its mnemonic.
void labelFor(QLabel* label, QWidget* control, int mnemonicIndex)
{
    if (mnemonicIndex >= 0) label->setText(withMnemonic(label->text(), mnemonicIndex));
    label->setBuddy(control);
}

void nameSoundControls(TMediaPlayer* player, QLineEdit* fileBox, QToolButton* chooser,
                       const QString& sound)
{
    fileBox->setAccessibleName(sound + QStringLiteral(" file"));
    chooser->setAccessibleName(QStringLiteral("Choose ") + sound.toLower() +
                               QStringLiteral(" file"));
    if (auto* play = player->findChild<QToolButton*>(QStringLiteral("playButton"))) {
        play->setAccessibleName(QStringLiteral("Play ") + sound.toLower());
    }
    if (auto* stop = player->findChild<QToolButton*>(QStringLiteral("stopButton"))) {
        stop->setAccessibleName(QStringLiteral("Stop ") + sound.toLower());
    }
}

// Enter or Space on a focused label acts as a click on it.
class KeyActivation final : public QObject {
public:
    KeyActivation(QWidget* target, std::function<void()> activate)
        : QObject(target), activate_(std::move(activate))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
        activate_();
        return true;
    }

private:
    std::function<void()> activate_;
};

// A page's mnemonic turns to the page, as the tab bar does, and then takes the focus into it:
// the first control of the page the Tab key would reach.
class PageMnemonicFocus final : public QObject {
public:
    explicit PageMnemonicFocus(QTabWidget* notebook) : QObject(notebook), notebook_(notebook)
    {
        notebook->tabBar()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut) return false;
        const QKeySequence pressed = static_cast<QShortcutEvent*>(event)->key();
        for (int page = 0; page < notebook_->count(); ++page) {
            if (QKeySequence::mnemonic(notebook_->tabText(page)) != pressed) continue;
            if (!notebook_->isTabEnabled(page)) return false;
            notebook_->setCurrentIndex(page);
            focusFirstControl(notebook_->widget(page));
            return true;
        }
        return false;
    }

private:
    static void focusFirstControl(QWidget* page)
    {
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
                w->isVisibleTo(page) && !w->focusProxy()) {
                w->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        }
    }

    QTabWidget* notebook_;
};

}  // namespace

void TfrmMain::nameScrollBars()
{
    // Each scroll bar is named after what it scrolls: a reader meets several on every page.
    for (QAbstractScrollArea* area : findChildren<QAbstractScrollArea*>()) {
        QString owner = area->accessibleName();
        if (owner.isEmpty()) owner = area->objectName();
        area->verticalScrollBar()->setAccessibleName(owner +
                                                     QStringLiteral(" vertical scroll bar"));
        area->horizontalScrollBar()->setAccessibleName(owner +
                                                       QStringLiteral(" horizontal scroll bar"));
    }
}

void TfrmMain::connectKeyboardAndReaders()
{
    // ---- Names ----
    TabbedNotebook1->setAccessibleName(QStringLiteral("Pages"));
    TabbedNotebook1->tabBar()->setAccessibleName(QStringLiteral("Page tabs"));
    rchWindows->setAccessibleName(QStringLiteral("Windows"));
    rchApplications->setAccessibleName(QStringLiteral("Applications"));
    labelFor(Label3, spineditTotalPoints, 8);         // Total Po&ints:
    labelFor(Label5, edtWindowPoint, 19);             // Partial Window Titl&e
    labelFor(Label6, spineditWindowPoints, 3);        // Poi&nts
    labelFor(Label4, spineditWindowMinutes, 7);       // Active &minutes
    labelFor(Label11, edtFindActivateWindow, 0);      // &Find and activate window
    labelFor(Label12, hotkeyFindActivateWindow, 28);  // Find and activate window Hot&key
    lstbxWindowPoints->setAccessibleName(QStringLiteral("Point rules"));
    memoAbout->setAccessibleName(QStringLiteral("About Dwellmark"));
    edtMinuteToPlay->setAccessibleName(QStringLiteral("Minute of the hour to play the sound"));
    edtMinuteToPlay->setAccessibleDescription(Label7->toolTip());
    nameSoundControls(mediaPositiveSound, edtSoundPositiveWindow, btnLoadSoundPositiveWindow,
                      QStringLiteral("Positive window sound"));
    nameSoundControls(mediaNegativeSound, edtSoundNegativeWindow, btnLoadSoundNegativeWindow,
                      QStringLiteral("Negative window sound"));
    nameSoundControls(mediaMinuteToPlay, edtSoundMinuteToPlay, btnMinuteToPlayLoad,
                      QStringLiteral("Chime sound"));
    Image1->setAccessibleName(QStringLiteral("Dwellmark logo"));
    StatusBar1->setAccessibleName(QStringLiteral("Status bar"));
    if (auto* keys = hotkeyFindActivateWindow->findChild<QLineEdit*>()) {
        keys->setAccessibleName(QStringLiteral("Hotkey keys"));
    }

    // ---- The times and totals: read-only stops, each where it stands on the page ----
    for (QLabel* value :
         {lblEconomizedTime, lblWastedTime, lblStartTime, lblEndTime, statusPanels[1]}) {
        value->setFocusPolicy(Qt::TabFocus);
    }
    QWidget::setTabOrder(cbxShowBalloonHint, lblEconomizedTime);
    QWidget::setTabOrder(lblEconomizedTime, lblWastedTime);
    QWidget::setTabOrder(btnPurge, lblStartTime);
    QWidget::setTabOrder(lblStartTime, lblEndTime);
    QWidget::setTabOrder(edtFindActivateWindow, statusPanels[1]);

    // ---- The product link: a Tab stop that Enter or Space opens ----
    Label1->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(btnCheckForUpdates, Label1);
    new KeyActivation(Label1, [this] { btnRegisterClick(); });

    // ---- Mnemonics: the pages and the bottom panel are always in sight, so their letters
    // are kept free on every page ----
    // &Windows &Applications Da&ys Privacy P&oints &Settings A&bout. Every letter of
    // "Privacy" is taken on some page; Ctrl+Tab reaches it.
    const int pageMnemonics[] = {0, 0, 2, -1, 1, 0, 1};
    for (int page = 0; page < TabbedNotebook1->count() && page < std::ssize(pageMnemonics);
         ++page) {
        if (pageMnemonics[page] < 0) continue;
        TabbedNotebook1->setTabText(
            page, withMnemonic(TabbedNotebook1->tabText(page), pageMnemonics[page]));
    }
    underline(cbxPauseLiveData, 0);             // &Pause
    underline(btnRefresh, 0);                   // &Refresh
    underline(rdoSortByTimeSpent, 8);           // Sort by &Time Spent
    underline(rdoSortByLastAccess, 8);          // Sort by &Last Access
    underline(btnPurge, 1);                     // P&urge all history
    underline(btnClearPoints, 0);               // &Clear Points
    underline(cbxShowBalloonHint, 13);          // Show balloon &hint ...
    underline(cbxPlaySoundPositiveWindow, 22);  // ... positi&ve ...
    underline(cbxPlaySoundNegativeWindow, 18);  // ... ne&gative ...
    underline(cbxPointWindowRegex, 4);          // Rege&x
    underline(btnAddWindowPoints, 1);           // A&dd
    underline(cbxMinimizeToTray, 0);            // &Minimize to system tray
    underline(cbxAlwaysOnTop, 8);               // Always o&n top
    underline(cbxStartWithWindows, 7);          // Start w&ith Windows automatically
    underline(cbxStartHiddenInTray, 8);         // Start hi&dden in tray
    underline(cbxPurgeHistoryOnExit, 22);       // Purge all history on e&xit
    underline(cbxMinuteToPlay, 25);             // Play sound when the time &hits :
    underline(btnCheckForUpdates, 0);           // &Check for updates

    new PageMnemonicFocus(TabbedNotebook1);

    // ---- Pages from anywhere in the window ----
    const auto turnPage = [this](int step) {
        const int count = TabbedNotebook1->count();
        TabbedNotebook1->setCurrentIndex((TabbedNotebook1->currentIndex() + step + count) % count);
    };
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(nextPage, &QShortcut::activated, this, [turnPage] { turnPage(1); });
    for (const QKeySequence& back : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}) {
        auto* previousPage = new QShortcut(back, this);
        connect(previousPage, &QShortcut::activated, this, [turnPage] { turnPage(-1); });
    }

    // ---- The find box: Enter finds (its key handler), Escape clears ----
    auto* clearFind = new QShortcut(QKeySequence(Qt::Key_Escape), edtFindActivateWindow);
    clearFind->setContext(Qt::WidgetShortcut);
    connect(clearFind, &QShortcut::activated, edtFindActivateWindow, &QLineEdit::clear);
}
