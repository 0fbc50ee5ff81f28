// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting the designed window to the space it gets. At the design size every control keeps
// its design place; the pages with placed controls scroll where the window is smaller, the
// rule list grows where it is taller, and the window cannot shrink past the bottom panel.
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "UnitMainForm.h"
#include "widgets/DesignFont.h"
#include "widgets/TextFitRow.h"

namespace {

constexpr int kDesignClientHeight = 490;
constexpr int kMargin = TfrmMain::kFitMargin;
// Height of the smallest window: the tabs, a few rows of a page and the bottom panel.
constexpr int kMinimumClientHeight = 300;

// Grows the rule list (and its group box) by as much as the window is taller than designed;
// never shrinks them below their design size, which the page's scroll area keeps reachable.
class RuleListGrowth : public QObject {
public:
    RuleListGrowth(QWidget* client, QWidget* page, QWidget* group, QWidget* list)
        : QObject(client),
          page_(page),
          group_(group),
          list_(list),
          pageMinimum_(page->minimumHeight()),
          groupHeight_(group->height()),
          listHeight_(list->height())
    {
        client->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const int extra = std::max(0, static_cast<QResizeEvent*>(event)->size().height() -
                                              scaled(kDesignClientHeight));
            page_->setMinimumHeight(pageMinimum_ + extra);
            group_->resize(group_->width(), groupHeight_ + extra);
            list_->resize(list_->width(), listHeight_ + extra);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* page_;
    QWidget* group_;
    QWidget* list_;
    int pageMinimum_;
    int groupHeight_;
    int listHeight_;
};

// The width a check box or radio button needs for its mark, the gap and its text.
int markAndTextWidth(const QAbstractButton* choice)
{
    const bool check = qobject_cast<const QCheckBox*>(choice) != nullptr;
    const QStyle* style = choice->style();
    const int mark = style->pixelMetric(
        check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, choice);
    const int gap = style->pixelMetric(
        check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr,
        choice);
    // The mnemonic's "&" takes no room.
    return mark + gap + choice->fontMetrics().size(Qt::TextShowMnemonic, choice->text()).width();
}

// Widens each check box and radio button whose design width would cut its text; the controls
// it would then run under move right by as much (as the chime minute does after "Play sound
// when the time hits :"). A label moved past `designWidth` gives up room it does not need.
void fitChoiceWidths(QWidget* root, int designWidth)
{
    for (QAbstractButton* choice : root->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QCheckBox*>(choice) && !qobject_cast<QRadioButton*>(choice)) continue;
        const QRect place = choice->geometry();
        std::vector<QWidget*> rightOfIt;
        int nearest = INT_MAX;
        for (QWidget* sibling :
             choice->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect other = sibling->geometry();
            const bool sameRow = other.top() <= place.bottom() && other.bottom() >= place.top();
            if (sibling->isWindow() || !sameRow || other.left() <= place.left()) continue;
            rightOfIt.push_back(sibling);
            nearest = std::min(nearest, other.left());
        }
        const int needed = markAndTextWidth(choice);
        if (needed > place.width()) {
            choice->resize(needed, place.height());
            const int push = place.left() + needed - nearest;
            if (push <= 0) continue;
            for (QWidget* later : rightOfIt) {
                later->move(later->x() + push, later->y());
                auto* label = qobject_cast<QLabel*>(later);
                const int over = later->geometry().right() + 1 - designWidth;
                if (label && over > 0) {
                    label->resize(std::max(label->sizeHint().width(), label->width() - over),
                                  label->height());
                }
            }
        }
    }
}

// The right and bottom edges of the controls placed on `container`.
QSize placedExtent(const QWidget* container)
{
    QRect used;
    for (const QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) used |= child->geometry();
    }
    return {used.right() + 1, used.bottom() + 1};
}

// Puts page `index` into a scroll area. The page keeps at least the size its controls take,
// so where the notebook is smaller it scrolls instead of cutting controls off; where it is
// larger the page fills it, and what stretches or holds right still does.
void scrollPage(QTabWidget* notebook, int index)
{
    QWidget* page = notebook->widget(index);
    const QString title = notebook->tabText(index);
    const QSize extent = placedExtent(page);
    page->setMinimumSize(extent.width(), extent.height() + kMargin);
    // A new parent resolves the fonts anew under the style sheet, which would drop the bold
    // and larger faces the controls were given: they are given them again.
    std::vector<std::pair<QWidget*, QFont>> ownFonts;
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if (control->testAttribute(Qt::WA_SetFont)) ownFonts.emplace_back(control, control->font());
    }
    auto* area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // No Tab stop of its own: tabbing to a control scrolls it into view anyway. Readers hear
    // it as the page it holds.
    area->setFocusPolicy(Qt::NoFocus);
    area->setAccessibleName(QString(title).remove(QLatin1Char('&')) + QStringLiteral(" page"));
    notebook->removeTab(index);
    area->setWidget(page);
    notebook->insertTab(index, area, title);
    for (const auto& [control, font] : ownFonts) control->setFont(font);
}

}  // namespace

void TfrmMain::fitLayout()
{
    // The find box would reach into the status bar at the foot of the bottom panel and lose
    // its lower border under it.
    const int statusTop = Panel2->height() - StatusBar1->height();
    edtFindActivateWindow->resize(
        edtFindActivateWindow->width(),
        std::min(edtFindActivateWindow->height(), statusTop - edtFindActivateWindow->y()));

    fitChoiceWidths(this, scaled(kDesignPageWidth));
    // The times and totals take as many hour digits as they need.
    textRows_ = {new TextFitRow({Label8, lblEconomizedTime, Label9, lblWastedTime}),
                 new TextFitRow({lblStartTime, Label10, lblEndTime})};

    const int current = TabbedNotebook1->currentIndex();
    for (int index = 2; index < TabbedNotebook1->count(); ++index) {
        // The Days and Privacy pages lay themselves out and scroll themselves.
        if (qobject_cast<QScrollArea*>(TabbedNotebook1->widget(index))) continue;
        scrollPage(TabbedNotebook1, index);
    }
    TabbedNotebook1->setCurrentIndex(current);
    new RuleListGrowth(centralWidget(), GroupBox1->parentWidget(), GroupBox1, lstbxWindowPoints);

    // The bottom panel's controls have fixed places: the window keeps them all in view.
    int bottomRight = 0;
    for (const QWidget* child : Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != StatusBar1) bottomRight = std::max(bottomRight, child->geometry().right() + 1);
    }
    setMinimumSize(bottomRight + kMargin, scaled(kMinimumClientHeight));
}
