// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout at any size: at the design size nothing overlaps and every text fits its
// control; at the minimum size every control of every page can still be scrolled to; in a
// large window the rule list grows with the space. ctest runs this at 1x and at 2x scale.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "ReportView.h"
#include "StartupOptions.h"
#include "ui_test_support.h"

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

}  // namespace

class LayoutFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void designSizeHasNoOverlapsAndWholeTexts();
    void everyControlCanBeReachedAtTheMinimumSize();
    void theRuleListGrowsWithTheWindow();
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
    showAt(form, kDesignSize);
    QStringList faults = layoutFaults(bottomControls(form));
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page) {
        form.TabbedNotebook1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        faults << layoutFaults(controlsOnPage(form, page));
        // Nothing needs scrolling at the design size.
        if (auto* area = qobject_cast<QScrollArea*>(form.TabbedNotebook1->widget(page))) {
            QCOMPARE(area->verticalScrollBar()->maximum(), 0);
            QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        }
    }
    // The find box stays clear of the status bar below it.
    if (form.edtFindActivateWindow->geometry().bottom() >= form.StatusBar1->geometry().top()) {
        faults << describe(form.edtFindActivateWindow) + QStringLiteral(" reaches the status bar");
    }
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
    form.TabbedNotebook1->setCurrentIndex(2);
    QCoreApplication::processEvents();
    const QRect list = form.lstbxWindowPoints->geometry();
    const QRect group = form.GroupBox1->geometry();
    QCOMPARE(group, QRect(14, 211, 310, 173));

    form.resize(kDesignSize + QSize(100, 300));
    QCoreApplication::processEvents();
    QCOMPARE(form.GroupBox1->geometry(), group.adjusted(0, 0, 0, 300));
    QCOMPARE(form.lstbxWindowPoints->geometry(), list.adjusted(0, 0, 0, 300));
    auto* area = qobject_cast<QScrollArea*>(form.TabbedNotebook1->widget(2));
    QVERIFY(area);
    QCOMPARE(area->verticalScrollBar()->maximum(), 0);

    form.resize(kDesignSize);
    QCoreApplication::processEvents();
    QCOMPARE(form.GroupBox1->geometry(), group);
    QCOMPARE(form.lstbxWindowPoints->geometry(), list);
}

QTEST_MAIN(LayoutFitTest)
#include "test_layout_fit.moc"
