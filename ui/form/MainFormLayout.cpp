// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls with their design values: captions, hints, ranges, defaults,
// places at 96 dpi (device-independent pixels), what stretches or holds right on resize, the
// tab order of each container, the popup menus and the standard edit actions.
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <type_traits>

#include "Pictures.h"
#include "ReaderLabels.h"
#include "UnitMainForm.h"
#include "days/DaysPage.h"
#include "privacy/PrivacyPage.h"
#include "widgets/DesignFont.h"
#include "widgets/ReportView.h"
#include "widgets/RightEdgeAnchors.h"
#include "widgets/StandardEditActions.h"
#include "widgets/StatusLabel.h"
#include "widgets/TMediaPlayer.h"
#include "widgets/TabBarAccessible.h"

namespace {

// Keeps `panel` (a child of the same parent, outside its layout) over `place` at a fixed
// size, so that the panel's changes of text ask nothing of the layout.
class FixedOverPlace final : public QObject {
public:
    FixedOverPlace(QWidget* place, QWidget* panel) : QObject(place), panel_(panel)
    {
        place->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            const QRect at = static_cast<QWidget*>(watched)->geometry();
            panel_->setFixedSize(at.size());
            panel_->move(at.topLeft());
            panel_->raise();
        }
        return false;
    }

private:
    QWidget* panel_;
};

// The window's client area and the bottom panel's height at the design size.
constexpr int kDesignClientWidth = 703;
constexpr int kDesignClientHeight = 490;
constexpr int kBottomPanelHeight = 75;
constexpr int kStatusBarHeight = 19;
// Character heights in pixels: 8 points (the window's text), 10, 14 and 16 points.
constexpr int kBodyText = 11;
constexpr int kText10pt = 13;
constexpr int kText14pt = 19;
constexpr int kText16pt = 21;

// A design place at the design scale.
QRect designPlace(QRect design)
{
    return {scaled(design.x()), scaled(design.y()), scaled(design.width()),
            scaled(design.height())};
}

template <class T>
T* make(QObject* parent, const char* name)
{
    using Parent = std::conditional_t<std::is_base_of_v<QWidget, T>, QWidget, QObject>;
    T* object = new T(static_cast<Parent*>(parent));
    object->setObjectName(QLatin1String(name));
    return object;
}

// A label that fits its text, at its design place.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = make<QLabel>(parent, name);
    l->setText(text);
    l->move(scaled(x), scaled(y));
    l->adjustSize();
    return l;
}

QLabel* boldLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                  int pixelHeight)
{
    QLabel* l = label(parent, name, text, x, y);
    l->setFont(designFontVariant(pixelHeight, true));
    l->adjustSize();
    return l;
}

// A static text with a sunken border, fitting its bold text.
QLabel* sunkenStaticText(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    QLabel* l = label(parent, name, text, x, y);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setLineWidth(1);
    l->setFont(designFontVariant(kText10pt, true));
    l->adjustSize();
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, QRect place,
                    bool checked)
{
    auto* c = make<QCheckBox>(parent, name);
    c->setText(text);
    c->setGeometry(designPlace(place));
    c->setChecked(checked);
    return c;
}

QSpinBox* spinEdit(QWidget* parent, const char* name, int min, int max, int step, int value,
                   QRect place)
{
    auto* s = make<QSpinBox>(parent, name);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    s->setGeometry(designPlace(place));
    return s;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect place)
{
    auto* b = make<QPushButton>(parent, name);
    b->setText(text);
    b->setGeometry(designPlace(place));
    b->setAutoDefault(false);
    return b;
}

QToolButton* folderButton(QWidget* parent, const char* name, QRect place)
{
    auto* b = make<QToolButton>(parent, name);
    b->setIcon(b->style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setIconSize(QSize(scaled(16), scaled(16)));
    b->setAutoRaise(true);
    b->setGeometry(designPlace(place));
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, QRect place)
{
    auto* e = make<QLineEdit>(parent, name);
    e->setGeometry(designPlace(place));
    return e;
}

TMediaPlayer* mediaPlayer(QWidget* parent, const char* name, QRect place)
{
    auto* m = make<TMediaPlayer>(parent, name);
    m->setGeometry(designPlace(place));
    return m;
}

// Focus moves through `order` as listed. Labels and static texts never take the focus and
// are passed over; a control made of several focusable parts (a media player's Play and Stop
// buttons) has its parts take its place.
void chainTabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    const auto append = [&previous](QWidget* stop) {
        if (previous) QWidget::setTabOrder(previous, stop);
        previous = stop;
    };
    for (QWidget* control : order) {
        if (control->focusPolicy() != Qt::NoFocus) {
            append(control);
            continue;
        }
        for (QWidget* part : control->findChildren<QWidget*>()) {
            if (!part->focusProxy() && (part->focusPolicy() & Qt::TabFocus)) append(part);
        }
    }
}

// Opens `menu` on a right click over `control`; the edit actions then act on that control.
void attachPopup(QWidget* control, QMenu* menu, StandardEditActions* editActions)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu, editActions](const QPoint& pos) {
                         // A scroll area reports the place inside its viewport.
                         const auto* area = qobject_cast<QAbstractScrollArea*>(control);
                         const QWidget* origin = area ? area->viewport() : control;
                         editActions->setTarget(control);
                         menu->popup(origin->mapToGlobal(pos));
                     });
}

}  // namespace

void TfrmMain::buildLayout()
{
    // The design font goes to the whole application: under a style sheet, widgets take the
    // application's font rather than their parent's, and the menus and dialogs match too.
    // Before the labels and the tab bar whose reader interfaces it gives.
    installReaderLabels();
    installTabBarAccessible();
    QApplication::setFont(designFont(kBodyText));
    setFont(designFont(kBodyText));
    setWindowIcon(programIcon());
    resize(scaled(kDesignClientWidth), scaled(kDesignClientHeight));
    auto* central = make<QWidget>(this, "frmMainClient");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    Panel1 = make<QWidget>(central, "Panel1");
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    TabbedNotebook1 = make<QTabWidget>(Panel1, "TabbedNotebook1");
    TabbedNotebook1->setDocumentMode(false);
    TabbedNotebook1->setUsesScrollButtons(false);
    panel1Layout->addWidget(TabbedNotebook1);
    column->addWidget(Panel1, 1);

    // ---- "Windows" and "Applications" ----
    auto reportPage = [this](const char* name, ReportView*& view, const char* viewName,
                             QMenu*& popup, const char* popupName, const QString& title) {
        auto* page = make<QWidget>(TabbedNotebook1, name);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        view = make<ReportView>(page, viewName);
        layout->addWidget(view);
        popup = make<QMenu>(this, popupName);
        TabbedNotebook1->addTab(page, title);
    };
    reportPage("tabWindows", rchWindows, "rchWindows", popupRichWindows, "popupRichWindows",
               QStringLiteral("Windows"));
    reportPage("tabApplications", rchApplications, "rchApplications", popupRichApplications,
               "popupRichApplications", QStringLiteral("Applications"));
    // Windows: plain text with both scroll bars, so long titles scroll instead of wrapping.
    // Applications: the vertical scroll bar only, long lines wrap.
    rchWindows->setLineWrapMode(QPlainTextEdit::NoWrap);
    rchWindows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rchWindows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rchApplications->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rchApplications->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // ---- "Days": the journal's periods, with its own layout and scrolling ----
    daysPage = new DaysPage(TabbedNotebook1);
    TabbedNotebook1->addTab(daysPage, QStringLiteral("Days"));
    // ---- "Privacy": the rules that keep titles out of every file, on its own page too ----
    privacyPage = new PrivacyPage(TabbedNotebook1);
    TabbedNotebook1->addTab(privacyPage, QStringLiteral("Privacy"));

    // ---- "Points" ----
    auto* points = make<QWidget>(TabbedNotebook1, "tabPoints");
    TabbedNotebook1->addTab(points, QStringLiteral("Points"));
    Panel3 = make<QWidget>(points, "Panel3");
    Panel3->setGeometry(designPlace({0, 0, kDesignPageWidth, 211}));
    Label2 = label(Panel3, "Label2",
                   QStringLiteral("The Window/Application point system is so you can be productive "
                                  "and mark windows or applications with a positive or negative "
                                  "value  depending on the text of the window or application and "
                                  "how long it is active."),
                   1, 5);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setGeometry(designPlace({1, 5, 564, 26}));
    Label3 = label(Panel3, "Label3", QStringLiteral("Total Points:"), 5, 46);
    spineditTotalPoints =
        spinEdit(Panel3, "spineditTotalPoints", -999999, 999999, 10, 0, {71, 41, 51, 22});
    spineditTotalPoints->setReadOnly(true);
    btnClearPoints =
        button(Panel3, "btnClearPoints", QStringLiteral("Clear Points"), {128, 39, 75, 25});
    cbxShowBalloonHint = checkBox(Panel3, "cbxShowBalloonHint",
                                  QStringLiteral("Show balloon hint on point gain or loss"),
                                  {217, 42, 215, 17}, true);
    const QString positiveHint = QStringLiteral("Time spent in positive point windows");
    const QString negativeHint = QStringLiteral("Time spent in negative point windows");
    Label8 = label(Panel3, "Label8", QStringLiteral("Economized Time:"), 5, 69);
    Label8->setToolTip(positiveHint);
    lblEconomizedTime =
        boldLabel(Panel3, "lblEconomizedTime", QStringLiteral("00:00:00"), 97, 69, kBodyText);
    lblEconomizedTime->setToolTip(positiveHint);
    Label9 = label(Panel3, "Label9", QStringLiteral("Wasted Time:"), 160, 69);
    Label9->setToolTip(negativeHint);
    lblWastedTime =
        boldLabel(Panel3, "lblWastedTime", QStringLiteral("00:00:00"), 232, 69, kBodyText);
    lblWastedTime->setToolTip(negativeHint);
    cbxPlaySoundPositiveWindow =
        checkBox(Panel3, "cbxPlaySoundPositiveWindow",
                 QStringLiteral("Play sound when positive point window gets active"),
                 {8, 96, 276, 17}, false);
    mediaPositiveSound = mediaPlayer(Panel3, "mediaPositiveSound", {8, 119, 57, 30});
    edtSoundPositiveWindow = edit(Panel3, "edtSoundPositiveWindow", {71, 119, 593, 21});
    btnLoadSoundPositiveWindow =
        folderButton(Panel3, "btnLoadSoundPositiveWindow", {670, 119, 23, 22});
    cbxPlaySoundNegativeWindow =
        checkBox(Panel3, "cbxPlaySoundNegativeWindow",
                 QStringLiteral("Play sound when negative point value window gets active"),
                 {8, 155, 304, 17}, false);
    mediaNegativeSound = mediaPlayer(Panel3, "mediaNegativeSound", {8, 177, 57, 30});
    edtSoundNegativeWindow = edit(Panel3, "edtSoundNegativeWindow", {71, 184, 593, 21});
    btnLoadSoundNegativeWindow =
        folderButton(Panel3, "btnLoadSoundNegativeWindow", {670, 184, 23, 22});

    GroupBox1 = make<QGroupBox>(points, "GroupBox1");
    GroupBox1->setTitle(QStringLiteral("Window Point System"));
    GroupBox1->setGeometry(designPlace({14, 211, 310, 173}));
    Label5 = label(GroupBox1, "Label5", QStringLiteral("Partial Window Title"), 4, 28);
    Label5->setToolTip(QStringLiteral("Partial window title or exe name"));
    edtWindowPoint = edit(GroupBox1, "edtWindowPoint", {110, 22, 123, 21});
    edtWindowPoint->setToolTip(QStringLiteral("Window Title (partial is ok) to match"));
    cbxPointWindowRegex = checkBox(GroupBox1, "cbxPointWindowRegex", QStringLiteral("Regex"),
                                   {239, 26, 97, 17}, false);
    cbxPointWindowRegex->setToolTip(
        QStringLiteral("Use regular expressions in Partial Window Title"));
    Label6 = label(GroupBox1, "Label6", QStringLiteral("Points"), 3, 55);
    Label6->setToolTip(QStringLiteral("This is how many points when this window goes active"));
    spineditWindowPoints =
        spinEdit(GroupBox1, "spineditWindowPoints", -100, 100, 10, 10, {38, 49, 51, 22});
    Label4 = label(GroupBox1, "Label4", QStringLiteral("Active minutes"), 95, 55);
    Label4->setToolTip(QStringLiteral(
        "This is how long it takes to gain or lose points for the Window to be active"));
    spineditWindowMinutes =
        spinEdit(GroupBox1, "spineditWindowMinutes", 0, 999, 1, 1, {171, 49, 51, 22});
    spineditWindowMinutes->setToolTip(
        QStringLiteral("Minutes until point gain/loss and balloon hint shows. 0 means point "
                       "gain/loss immediatly upon window activation."));
    btnAddWindowPoints =
        button(GroupBox1, "btnAddWindowPoints", QStringLiteral("Add"), {228, 49, 61, 24});
    lstbxWindowPoints = make<QListWidget>(GroupBox1, "lstbxWindowPoints");
    lstbxWindowPoints->setGeometry(designPlace({2, 79, 293, 88}));
    lstbxWindowPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    popupWindowPoints = make<QMenu>(this, "popupWindowPoints");
    Delete2 = make<QAction>(this, "Delete2");
    Delete2->setText(QStringLiteral("Delete"));
    Delete2->setShortcut(QKeySequence(Qt::Key_Delete));
    Delete2->setShortcutContext(Qt::WidgetShortcut);
    popupWindowPoints->addAction(Delete2);

    // Panel3 spans the page's width; the sound paths stretch with it and their folder buttons
    // hold right.
    auto* pointsPage = new RightEdgeAnchors(points, scaled(kDesignPageWidth));
    pointsPage->stretch(Panel3);
    auto* soundRows = new RightEdgeAnchors(Panel3, scaled(kDesignPageWidth));
    soundRows->stretch(edtSoundPositiveWindow);
    soundRows->holdRight(btnLoadSoundPositiveWindow);
    soundRows->stretch(edtSoundNegativeWindow);
    soundRows->holdRight(btnLoadSoundNegativeWindow);

    // ---- "Settings" ----
    auto* settings = make<QWidget>(TabbedNotebook1, "tabSettings");
    TabbedNotebook1->addTab(settings, QStringLiteral("Settings"));
    cbxMinimizeToTray = checkBox(settings, "cbxMinimizeToTray",
                                 QStringLiteral("Minimize to system tray"), {16, 2, 136, 17}, true);
    cbxMinimizeToTray->setToolTip(QStringLiteral(
        "When minimizing Dwellmark, it will hide from the taskbar and stay in the system tray."));
    cbxAlwaysOnTop = checkBox(settings, "cbxAlwaysOnTop", QStringLiteral("Always on top"),
                              {16, 25, 97, 17}, false);
    cbxAlwaysOnTop->setToolTip(
        QStringLiteral("When this is checked, Dwellmark will \"stay on top\" of other applications "
                       "allowing you to see the Window/Application status while browsing other "
                       "Windows."));
    cbxStartWithWindows =
        checkBox(settings, "cbxStartWithWindows",
                 QStringLiteral("Start with Windows automatically"), {16, 48, 183, 17}, false);
    cbxStartHiddenInTray =
        checkBox(settings, "cbxStartHiddenInTray", QStringLiteral("Start hidden in tray"),
                 {16, 71, 129, 17}, false);
    cbxStartHiddenInTray->setToolTip(QStringLiteral(
        "When Dwellmark starts up (in the future), if checked, it will hide the main "
        "window and show in the system tray icon."));
    cbxPurgeHistoryOnExit =
        checkBox(settings, "cbxPurgeHistoryOnExit", QStringLiteral("Purge all history on exit"),
                 {16, 96, 150, 17}, false);
    cbxPurgeHistoryOnExit->setToolTip(
        QStringLiteral("This will purge all history when Dwellmark exits"));
    Label12 =
        label(settings, "Label12", QStringLiteral("Find and activate window Hotkey"), 14, 119);
    // The hotkey is fixed: the control only shows it.
    hotkeyFindActivateWindow = make<QKeySequenceEdit>(settings, "hotkeyFindActivateWindow");
    hotkeyFindActivateWindow->setKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    hotkeyFindActivateWindow->setGeometry(designPlace({16, 138, 161, 19}));
    hotkeyFindActivateWindow->setEnabled(false);
    hotkeyFindActivateWindow->setToolTip(QStringLiteral(
        "Press this hotkey and it will automatically show Dwellmark and let you type "
        "a window name to switch to"));
    const QString chimeHint = QStringLiteral(
        "If set to \"0\" it will play every hour on the hour, if set to \"15\" it "
        "will play every quarter hour (ie 1:00 1:15 1:30 1:45)");
    cbxMinuteToPlay =
        checkBox(settings, "cbxMinuteToPlay", QStringLiteral("Play sound when the time hits :"),
                 {223, 2, 165, 17}, false);
    cbxMinuteToPlay->setToolTip(chimeHint);
    edtMinuteToPlay = spinEdit(settings, "edtMinuteToPlay", 0, 59, 1, 15, {388, 0, 49, 22});
    Label7 =
        label(settings, "Label7",
              QStringLiteral("modulo (ie 15 will play at 1:00, 1:15, 1:30, and 1:45)"), 439, 3);
    Label7->resize(scaled(254), scaled(13));
    Label7->setToolTip(chimeHint);
    mediaMinuteToPlay = mediaPlayer(settings, "mediaMinuteToPlay", {223, 25, 57, 30});
    edtSoundMinuteToPlay = edit(settings, "edtSoundMinuteToPlay", {286, 25, 378, 21});
    btnMinuteToPlayLoad = folderButton(settings, "btnMinuteToPlayLoad", {670, 22, 23, 22});
    auto* chimeRow = new RightEdgeAnchors(settings, scaled(kDesignPageWidth));
    chimeRow->stretch(edtSoundMinuteToPlay);
    chimeRow->holdRight(btnMinuteToPlayLoad);

    // ---- "About" ----
    auto* about = make<QWidget>(TabbedNotebook1, "tabAbout");
    TabbedNotebook1->addTab(about, QStringLiteral("About"));
    Image1 = make<QLabel>(about, "Image1");
    Image1->setGeometry(designPlace({16, 17, 33, 32}));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(programPicture());
    sttextLabel = boldLabel(about, "sttextLabel", QStringLiteral("Dwellmark"), 55, 17, kText14pt);
    StaticText2 = sunkenStaticText(about, "StaticText2", QStringLiteral("Version:"), 16, 65);
    staticVersionNumber =
        sunkenStaticText(about, "staticVersionNumber", QStringLiteral("2020.05.18.0"), 80, 65);
    staticBit = sunkenStaticText(about, "staticBit", QStringLiteral("64bit"), 174, 65);
    memoAbout = make<QPlainTextEdit>(about, "memoAbout");
    memoAbout->setReadOnly(true);
    memoAbout->setFrameShape(QFrame::NoFrame);
    memoAbout->setGeometry(designPlace({16, 91, 299, 120}));
    memoAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        // The face colour of the window, not the white of an edit.
        QPalette palette = memoAbout->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        memoAbout->setPalette(palette);
    }
    memoAbout->setPlainText(
        QStringLiteral("This app keeps track of how much time you spend in each \n"
                       "window. Start the app, minimize it for a few hours, then \n"
                       "maximize it and see your results. You will see where your \n"
                       "time spent in each window/application was.\n"
                       "\n"
                       "The goal is also to keep yourself productive and you can \n"
                       "assign positive or negative point values to a given partial \n"
                       "wndow match (or use a regular expression)."));
    btnCheckForUpdates = button(about, "btnCheckForUpdates", QStringLiteral("Check for updates"),
                                {14, 217, 108, 25});
    // Shown as a link; its address is written by the product page's code.
    Label1 = label(about, "Label1", QString(), 160, 222);
    {
        QFont underlined;
        underlined.setUnderline(true);
        Label1->setFont(underlined);
        // The palette's own link colour, which dark palettes make light.
        QPalette palette = Label1->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
        Label1->setPalette(palette);
    }
    Label1->setCursor(Qt::PointingHandCursor);

    // ---- Bottom panel ----
    Panel2 = make<QWidget>(central, "Panel2");
    Panel2->setFixedHeight(scaled(kBottomPanelHeight));
    column->addWidget(Panel2);
    cbxPauseLiveData =
        checkBox(Panel2, "cbxPauseLiveData", QStringLiteral("Pause"), {8, 10, 57, 17}, false);
    cbxPauseLiveData->setToolTip(
        QStringLiteral("Pause Live Data (do this so you can scroll through the results)"));
    btnRefresh = button(Panel2, "btnRefresh", QStringLiteral("Refresh"), {60, 6, 67, 24});
    btnRefresh->setToolTip(
        QStringLiteral("When live data is paused, click Refresh to show the latest data."));
    btnRefresh->setEnabled(false);
    rdoSortByTimeSpent = make<QRadioButton>(Panel2, "rdoSortByTimeSpent");
    rdoSortByTimeSpent->setText(QStringLiteral("Sort by Time Spent"));
    rdoSortByTimeSpent->setGeometry(designPlace({152, 10, 113, 17}));
    rdoSortByTimeSpent->setChecked(true);
    rdoSortByLastAccess = make<QRadioButton>(Panel2, "rdoSortByLastAccess");
    rdoSortByLastAccess->setText(QStringLiteral("Sort by Last Access"));
    rdoSortByLastAccess->setGeometry(designPlace({268, 10, 122, 17}));
    btnPurge = button(Panel2, "btnPurge", QStringLiteral("Purge all history"), {393, 6, 89, 25});
    lblStartTime = boldLabel(Panel2, "lblStartTime", QStringLiteral("00:00"), 488, 5, kText16pt);
    lblStartTime->setToolTip(QStringLiteral("Start Time"));
    Label10 = boldLabel(Panel2, "Label10", QStringLiteral("-"), 553, 5, kText16pt);
    lblEndTime = boldLabel(Panel2, "lblEndTime", QStringLiteral("00:00"), 568, 5, kText16pt);
    lblEndTime->setToolTip(QStringLiteral("Stop Time"));
    Label11 = label(Panel2, "Label11", QStringLiteral("Find and activate window"), 13, 36);
    edtFindActivateWindow = edit(Panel2, "edtFindActivateWindow", {141, 37, 324, 21});

    // The status bar sits at the bottom of the panel, across its whole width.
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    panel2Layout->addStretch(1);
    StatusBar1 = make<QStatusBar>(Panel2, "StatusBar1");
    StatusBar1->setFixedHeight(scaled(kStatusBarHeight));
    StatusBar1->setSizeGripEnabled(true);
    panel2Layout->addWidget(StatusBar1);
    // Panel 0 is 500 pixels wide; panel 1, the last, takes the rest of the bar, right-aligned.
    statusPanels[0] = make<StatusLabel>(StatusBar1, "StatusBar1Panel0");
    statusPanels[0]->setText(QStringLiteral("Welcome to Dwellmark"));
    statusPanels[0]->setFixedWidth(scaled(500));
    // The total time changes at every tick. A panel in the bar's layout would have the whole
    // bar laid out and repainted each time; this one sits, at a fixed size, over a blank
    // place that the layout sizes, and repaints alone.
    auto* totalPlace = new QWidget(StatusBar1);
    totalPlace->setMinimumWidth(scaled(50));
    statusTotalPlace_ = totalPlace;
    statusPanels[1] = make<QLabel>(StatusBar1, "StatusBar1Panel1");
    statusPanels[1]->setText(QStringLiteral("Total Time: "));
    new FixedOverPlace(totalPlace, statusPanels[1]);
    statusPanels[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* panel : statusPanels) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setIndent(2);
    }
    StatusBar1->addWidget(statusPanels[0]);
    StatusBar1->addWidget(totalPlace, 1);

    // ---- Components without a place on screen ----
    Timer1 = make<QTimer>(this, "Timer1");
    Timer1->setInterval(kTickIntervalMs);
    tmrStartup = make<QTimer>(this, "tmrStartup");
    tmrStartup->setInterval(10);
    tmrStartup->setSingleShot(true);

    popupTrayMenu = make<QMenu>(this, "popupTrayMenu");
    Restore1 = make<QAction>(this, "Restore1");
    Restore1->setText(QStringLiteral("Restore"));
    Exit1 = make<QAction>(this, "Exit1");
    Exit1->setText(QStringLiteral("Exit"));
    TodaysReport1 = make<QAction>(this, "TodaysReport1");
    TodaysReport1->setText(QStringLiteral("Today's report"));
    popupTrayMenu->addAction(Restore1);
    popupTrayMenu->addAction(TodaysReport1);
    popupTrayMenu->addAction(Exit1);
    for (int index = 0; index < static_cast<int>(imglstIcons.size()); ++index) {
        imglstIcons[static_cast<std::size_t>(index)] = trayImage(index);
    }
    TrayIcon1 = make<QSystemTrayIcon>(this, "TrayIcon1");
    TrayIcon1->setContextMenu(popupTrayMenu);
    TrayIcon1->setIcon(imglstIcons[0]);
    TrayIcon1->setToolTip(QStringLiteral("Dwellmark"));
    trayIconIndex_ = 0;
    trayHint_ = QStringLiteral("Dwellmark");
    trayBaseHint_ = trayHint_;

    // The action list: the standard edit actions, in category "Edit". The hint's part before
    // "|" is the short hint (tool tip), the rest the long one (status tip).
    struct EditAction {
        QAction** member;
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        const char* hint;
    };
    const EditAction editActions[] = {
        {&EditUndo1, "EditUndo1", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z),
         "Undo|Reverts the last action"},
        {&EditCut1, "EditCut1", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X),
         "Cut|Cuts the selection and puts it on the Clipboard"},
        {&EditCopy1, "EditCopy1", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C),
         "Copy|Copies the selection and puts it on the Clipboard"},
        {&EditPaste1, "EditPaste1", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V),
         "Paste|Inserts Clipboard contents"},
        {&EditDelete1, "EditDelete1", "&Delete", QKeySequence(Qt::Key_Delete),
         "Delete|Erases the selection"},
        {&EditSelectAll1, "EditSelectAll1", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A),
         "Select All|Selects the entire document"},
    };
    for (const EditAction& a : editActions) {
        QAction* action = make<QAction>(this, a.name);
        action->setText(QString::fromLatin1(a.caption));
        action->setShortcut(a.shortcut);
        action->setProperty("category", QStringLiteral("Edit"));
        const QString hint = QString::fromLatin1(a.hint);
        action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(hint.section(QLatin1Char('|'), 1));
        addAction(action);
        *a.member = action;
    }
    for (QMenu* popup : {popupRichWindows, popupRichApplications}) {
        popup->addAction(EditUndo1);
        popup->addSeparator();
        popup->addAction(EditCut1);
        popup->addAction(EditCopy1);
        popup->addAction(EditPaste1);
        popup->addAction(EditDelete1);
        popup->addSeparator();
        popup->addAction(EditSelectAll1);
    }
    auto* editTracker = new StandardEditActions(
        this, {EditUndo1, EditCut1, EditCopy1, EditPaste1, EditDelete1, EditSelectAll1});
    editTracker->setObjectName(QStringLiteral("ActionList1"));
    attachPopup(rchWindows, popupRichWindows, editTracker);
    attachPopup(rchApplications, popupRichApplications, editTracker);
    // The rule list's popup comes with the rule editor (MainFormPoints.cpp).

    // ---- Tab order, container by container ----
    chainTabOrder({spineditTotalPoints, btnClearPoints, cbxShowBalloonHint,
                   cbxPlaySoundPositiveWindow, edtSoundPositiveWindow, mediaPositiveSound,
                   cbxPlaySoundNegativeWindow, mediaNegativeSound, edtSoundNegativeWindow});
    chainTabOrder({edtWindowPoint, spineditWindowPoints, spineditWindowMinutes, btnAddWindowPoints,
                   lstbxWindowPoints, cbxPointWindowRegex});
    chainTabOrder({cbxMinimizeToTray, cbxAlwaysOnTop, cbxStartWithWindows, cbxStartHiddenInTray,
                   cbxPurgeHistoryOnExit, mediaMinuteToPlay, edtSoundMinuteToPlay, cbxMinuteToPlay,
                   edtMinuteToPlay, hotkeyFindActivateWindow});
    chainTabOrder(
        {sttextLabel, StaticText2, memoAbout, staticVersionNumber, btnCheckForUpdates, staticBit});
    chainTabOrder({cbxPauseLiveData, btnRefresh, rdoSortByTimeSpent, rdoSortByLastAccess, btnPurge,
                   edtFindActivateWindow});
}
