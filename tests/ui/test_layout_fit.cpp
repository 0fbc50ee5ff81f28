// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout at any size: at the design size nothing overlaps and every text fits its
// control; at the minimum size every control of every page can still be scrolled to; in a
// large window the rule list grows with the space. ctest runs this at 1x and at 2x scale.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "startup/StartupOptions.h"
#include "ui_test_support.h"
#include "widgets/DesignFont.h"
#include "widgets/ReportView.h"

namespace {

constexpr QSize kDesignSize(703, 490);
// A button's border and padding on both sides.
constexpr int kButtonFrame = 6;

void showAt(TfrmMain& form, QSize size)
{
    form.resize(size);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
}

// The controls the user works with or reads: every named widget but the containers and the
// parts Qt makes inside controls.
bool isControl(const QWidget* w)
{
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) return false;
    if (name.startsWith(QLatin1String("tab")) || name.startsWith(QLatin1String("Panel")) ||
        name == QLatin1String("frmMainClient") || name == QLatin1String("TabbedNotebook1")) {
        return false;
    }
    // Parts of a media player.
    const QWidget* parent = w->parentWidget();
    return !(parent && parent->objectName().startsWith(QLatin1String("media")));
}

std::vector<QWidget*> controlsOnPage(TfrmMain& form, int page)
{
    std::vector<QWidget*> controls;
    QWidget* pageWidget = form.TabbedNotebook1->widget(page);
    for (QWidget* w : pageWidget->findChildren<QWidget*>()) {
        if (isControl(w) && !w->isHidden()) controls.push_back(w);
    }
    return controls;
}

std::vector<QWidget*> bottomControls(TfrmMain& form)
{
    std::vector<QWidget*> controls;
    for (QWidget* w : form.Panel2->findChildren<QWidget*>()) {
        if (isControl(w) && !w->isHidden()) controls.push_back(w);
    }
    return controls;
}

// What a text control needs to show its whole text: a check box or radio button its mark,
// the gap and the text; a button the text inside its frame; a word-wrapped label the height
// for its width; another label its size hint. Empty for controls without such a text.
QSize neededSize(const QWidget* w)
{
    const QFontMetrics metrics(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap()) return {w->width(), label->heightForWidth(w->width())};
        if (label->pixmap().isNull() && !label->text().isEmpty()) {
            return {label->sizeHint().width(), 0};
        }
        return {};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* button = static_cast<const QAbstractButton*>(w);
        const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
        const int mark = w->style()->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
        const int gap = w->style()->pixelMetric(
            check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr,
            w);
        return {mark + gap + metrics.size(Qt::TextShowMnemonic, button->text()).width(), 0};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return {};
        return {metrics.size(Qt::TextShowMnemonic, button->text()).width() + kButtonFrame, 0};
    }
    return {};
}

// Where a control draws: a check box or radio button only as far as its text reaches (its box
// may run on, empty, under the next control, as designed); anything else its whole place.
QRect drawnArea(const QWidget* w)
{
    const QRect place = w->geometry();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        return {place.topLeft(),
                QSize(std::min(place.width(), neededSize(w).width()), place.height())};
    }
    return place;
}

QString describe(const QWidget* w)
{
    const QRect g = w->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// Overlaps between siblings and texts cut short among `controls`.
QStringList layoutFaults(const std::vector<QWidget*>& controls)
{
    QStringList faults;
    for (QWidget* w : controls) {
        const QSize needed = neededSize(w);
        if (needed.width() > w->width() || needed.height() > w->height()) {
            faults << QStringLiteral("%1 needs %2x%3")
                          .arg(describe(w))
                          .arg(needed.width())
                          .arg(needed.height());
        }
        for (QWidget* other : controls) {
            if (other <= w || other->parentWidget() != w->parentWidget()) continue;
            if (drawnArea(w).intersects(drawnArea(other))) {
                faults << describe(w) + QStringLiteral(" overlaps ") + describe(other);
            }
        }
    }
    return faults;
}

// At the window's design size: overlaps, texts cut short, pages that need scrolling, a find
// box that reaches the status bar.
QStringList designSizeFaults(TfrmMain& form, QSize designSize)
{
    showAt(form, designSize);
    QStringList faults = layoutFaults(bottomControls(form));
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page) {
        form.TabbedNotebook1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        faults << layoutFaults(controlsOnPage(form, page));
        // Nothing needs scrolling at the design size.
        if (auto* area = qobject_cast<QScrollArea*>(form.TabbedNotebook1->widget(page))) {
            if (area->verticalScrollBar()->maximum() != 0 ||
                area->horizontalScrollBar()->maximum() != 0) {
                faults << QStringLiteral("page %1 scrolls").arg(page);
            }
        }
    }
    // The find box stays clear of the status bar below it.
    if (form.edtFindActivateWindow->geometry().bottom() >= form.StatusBar1->geometry().top()) {
        faults << describe(form.edtFindActivateWindow) + QStringLiteral(" reaches the status bar");
    }
    return faults;
}

}  // namespace

class LayoutFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void designSizeHasNoOverlapsAndWholeTexts();
    void everyControlCanBeReachedAtTheMinimumSize();
    void theRuleListGrowsWithTheWindow();
    void longTimesShowEveryDigit();
    void theDesktopFontSizeScalesTheDesign_data();
    void theDesktopFontSizeScalesTheDesign();
    void aLargerDesktopFontScalesTheWindow();
};

void LayoutFitTest::initTestCase()
{
    // As the program starts: the Glossy style first, whose spacing the texts are fitted to.
    ScriptedDialogs dialogs;
    applyGlossyStyle(*qApp, dialogs);
    QVERIFY(dialogs.errors.isEmpty());
}

void LayoutFitTest::designSizeHasNoOverlapsAndWholeTexts()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    const QStringList faults = designSizeFaults(form, kDesignSize);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void LayoutFitTest::everyControlCanBeReachedAtTheMinimumSize()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    showAt(form, QSize(1, 1));
    const QSize minimum = form.size();
    QCOMPARE(minimum, form.minimumSize());
    QVERIFY(minimum.width() < kDesignSize.width() && minimum.height() < kDesignSize.height());

    QStringList unreachable;
    const QRect window = form.rect();
    for (QWidget* w : bottomControls(form)) {
        if (!window.contains(QRect(w->mapTo(&form, QPoint()), w->size())))
            unreachable << describe(w);
    }
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page) {
        form.TabbedNotebook1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        auto* area = qobject_cast<QScrollArea*>(form.TabbedNotebook1->widget(page));
        for (QWidget* w : controlsOnPage(form, page)) {
            // Only controls of the page itself; a control's parts come with it.
            // Scrolled as far as it takes to show the whole control (ensureWidgetVisible
            // would show an edit's cursor only).
            if (!isControl(w->parentWidget()) && area) {
                const QRect place(w->mapTo(area->widget(), QPoint()), w->size());
                area->ensureVisible(place.right(), place.bottom(), 1, 1);
                area->ensureVisible(place.left(), place.top(), 0, 0);
            }
            QCoreApplication::processEvents();
            QWidget* visibleArea = area ? area->viewport() : form.TabbedNotebook1->widget(page);
            // A control larger than the visible area at least fills it.
            const QRect shown =
                QRect(w->mapTo(visibleArea, QPoint()), w->size()) & visibleArea->rect();
            if (shown.width() < std::min(w->width(), visibleArea->width()) ||
                shown.height() < std::min(w->height(), visibleArea->height())) {
                unreachable << QStringLiteral("page %1: %2").arg(page).arg(describe(w));
            }
        }
    }
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QLatin1Char('\n'))));
}

void LayoutFitTest::theRuleListGrowsWithTheWindow()
{
    MainFormFixture f;
    TfrmMain& form = f.create();
    showAt(form, kDesignSize);
    form.TabbedNotebook1->setCurrentIndex(4);
    QCoreApplication::processEvents();
    const QRect list = form.lstbxWindowPoints->geometry();
    const QRect group = form.GroupBox1->geometry();
    QCOMPARE(group, QRect(14, 211, 310, 173));

    form.resize(kDesignSize + QSize(100, 300));
    QCoreApplication::processEvents();
    QCOMPARE(form.GroupBox1->geometry(), group.adjusted(0, 0, 0, 300));
    QCOMPARE(form.lstbxWindowPoints->geometry(), list.adjusted(0, 0, 0, 300));
    auto* area = qobject_cast<QScrollArea*>(form.TabbedNotebook1->widget(4));
    QVERIFY(area);
    QCOMPARE(area->verticalScrollBar()->maximum(), 0);

    form.resize(kDesignSize);
    QCoreApplication::processEvents();
    QCOMPARE(form.GroupBox1->geometry(), group);
    QCOMPARE(form.lstbxWindowPoints->geometry(), list);
}

void LayoutFitTest::longTimesShowEveryDigit()
{
    // A hundred hours and the most a total can hold; a start time that is not the program's
    // own (a hand-edited settings file); the status bar's total at the same length.
    MainFormFixture f;
    f.writeFile(QStringLiteral("dwellmark.ini"),
                "[MainSettings]\r\nStartTime=Monday 08:00\r\n[Points]\r\n"
                "TotalPositiveSeconds=360000\r\nTotalNegativeSeconds=2147483647\r\n");
    TfrmMain& form = f.create();
    form.setStatusText(1, QStringLiteral("Total Time: 596523:14:07"));
    QCOMPARE(form.lblEconomizedTime->text(), QStringLiteral("100:00:00"));
    QCOMPARE(form.lblWastedTime->text(), QStringLiteral("596523:14:07"));
    form.TabbedNotebook1->setCurrentIndex(4);
    for (const QSize size : {kDesignSize, QSize(1, 1)}) {
        showAt(form, size);
        QStringList faults = layoutFaults(bottomControls(form)) +
                             layoutFaults(controlsOnPage(form, 4)) +
                             layoutFaults({form.statusPanels[0], form.statusPanels[1]});
        // Whatever the window's width, the bottom panel's times and the total stay whole in it.
        for (QWidget* w : {static_cast<QWidget*>(form.lblEndTime),
                           static_cast<QWidget*>(form.statusPanels[1])}) {
            if (!form.rect().contains(QRect(w->mapTo(&form, QPoint()), w->size()))) {
                faults << describe(w) + QStringLiteral(" lies outside the window");
            }
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("%1x%2:\n").arg(form.width()).arg(form.height()) +
                            faults.join(QLatin1Char('\n'))));
    }
    // Back to a short time, the row closes up again to the design places.
    form.btnPurgeClick(false);
    QCOMPARE(form.Label9->x(), 160);
    QCOMPARE(form.lblWastedTime->x(), 232);
}

void LayoutFitTest::theDesktopFontSizeScalesTheDesign_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<double>("scale");
    QTest::newRow("Qt's default") << 9.0 << QString() << 1.0;
    QTest::newRow("half as large again") << 13.5 << QStringLiteral("XFCE") << 1.5;
    QTest::newRow("GNOME's default") << 11.0 << QStringLiteral("ubuntu:GNOME") << 1.0;
    QTest::newRow("GNOME, larger") << 16.5 << QStringLiteral("GNOME") << 1.5;
    QTest::newRow("Plasma's default") << 10.0 << QStringLiteral("KDE") << 1.0;
    QTest::newRow("smaller than designed") << 7.0 << QString() << 1.0;
    QTest::newRow("far larger") << 40.0 << QString() << 3.0;
    QTest::newRow("no size") << -1.0 << QString() << 1.0;
}

void LayoutFitTest::theDesktopFontSizeScalesTheDesign()
{
    QFETCH(double, pointSize);
    QFETCH(QString, desktop);
    QFETCH(double, scale);
    QCOMPARE(designScaleFor(pointSize, defaultDesktopPointSize(desktop)), scale);
}

void LayoutFitTest::aLargerDesktopFontScalesTheWindow()
{
    // The desktop's font at one and a half times its default size.
    setDesignScale(1.5);
    const auto designScaleBack = qScopeGuard([] { setDesignScale(1.0); });
    MainFormFixture f;
    TfrmMain& form = f.create();
    // The design's 11-pixel text, group box and window, each half as large again (the text
    // rounded down, so that it stays inside the places rounded to the nearest pixel).
    QCOMPARE(QFontInfo(form.font()).pixelSize(), 16);
    QCOMPARE(QFontInfo(form.lblStartTime->font()).pixelSize(), 31);
    QCOMPARE(form.GroupBox1->geometry(), QRect(21, 317, 465, 260));
    QCOMPARE(form.Panel2->height(), 113);
    const QStringList faults = designSizeFaults(form, QSize(1055, 735));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(LayoutFitTest)
#include "test_layout_fit.moc"
