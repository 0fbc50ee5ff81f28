// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of every page stays readable under a light and a dark palette: each text is
// measured against what is drawn behind it, by rendering the window with the text and with
// the text made transparent, and must reach a contrast of 4.5:1.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "startup/StartupOptions.h"
#include "ui_test_support.h"
#include "widgets/GlossyPalette.h"
#include "widgets/ReportView.h"

namespace {

constexpr double kLeastContrast = 4.5;

// The contrast of the text `widget` draws, seen in `window`: every pixel that changes when the
// widget's text is made transparent is compared with what shows there without the text. The
// 90th percentile stands for the glyphs' solid parts (the rest are antialiased edges). -1 when
// the widget draws no text.
double textContrast(QWidget* window, QWidget* widget)
{
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const auto render = [&] {
        QCoreApplication::processEvents();
        return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage withText = render();
    const QString ownSheet = widget->styleSheet();
    widget->setProperty("contrastProbe", true);
    // A sheet of bare declarations (the widget's own) must become a rule before another follows.
    const QString ownRules =
        ownSheet.contains(QLatin1Char('{')) ? ownSheet : QStringLiteral("* { %1 }").arg(ownSheet);
    widget->setStyleSheet(ownRules +
                          QStringLiteral("\n*[contrastProbe=\"true\"], "
                                         "*[contrastProbe=\"true\"]::title, "
                                         "*[contrastProbe=\"true\"]::tab { color: transparent; }"));
    const QImage withoutText = render();
    widget->setProperty("contrastProbe", QVariant());
    widget->setStyleSheet(ownSheet);

    std::vector<double> ratios;
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            const QRgb ink = withText.pixel(x, y);
            const QRgb behind = withoutText.pixel(x, y);
            if (ink != behind) ratios.push_back(contrastRatio(ink, behind));
        }
    }
    if (ratios.empty()) return -1;
    const auto at = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() * 9 / 10);
    std::nth_element(ratios.begin(), at, ratios.end());
    return *at;
}

bool drawsText(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) return !l->text().isEmpty();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return !b->text().isEmpty();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->text().isEmpty();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return !g->title().isEmpty();
    if (auto* list = qobject_cast<QListWidget*>(w)) return list->count() > 0;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return !memo->toPlainText().isEmpty();
    if (auto* view = qobject_cast<ReportView*>(w)) return view->lineCount() > 0;
    return qobject_cast<QTabBar*>(w) != nullptr;
}

QPalette darkPalette()
{
    // The kind of palette dark themes (qt6ct's darker schemes, Breeze Dark) hand to Fusion.
    QPalette p(QColor(0xef, 0xf0, 0xf1), QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
    p.setColor(QPalette::AlternateBase, QColor(0x2c, 0x30, 0x34));
    p.setColor(QPalette::Text, QColor(0xef, 0xf0, 0xf1));
    p.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::ButtonText, QColor(0xef, 0xf0, 0xf1));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    p.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    return p;
}

}  // namespace

class PaletteContrastTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theProbeSeesTextThatDoesNotStandOut();
    void everyTextIsReadable_data();
    void everyTextIsReadable();
    void everyFocusIsVisible_data() { everyTextIsReadable_data(); }
    void everyFocusIsVisible();
};

void PaletteContrastTest::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void PaletteContrastTest::theProbeSeesTextThatDoesNotStandOut()
{
    QWidget window;
    window.resize(200, 60);
    auto* faint = new QLabel(QStringLiteral("Light on light"), &window);
    faint->setGeometry(10, 10, 150, 20);
    faint->setStyleSheet(QStringLiteral("background: #f0f0f0; color: #d8d8d8;"));
    auto* clear = new QLabel(QStringLiteral("Dark on light"), &window);
    clear->setGeometry(10, 35, 150, 20);
    clear->setStyleSheet(QStringLiteral("background: #f0f0f0; color: #202020;"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const double faintRatio = textContrast(&window, faint);
    const double clearRatio = textContrast(&window, clear);
    QVERIFY2(faintRatio > 1.0 && faintRatio < 1.5, qPrintable(QString::number(faintRatio)));
    QVERIFY2(clearRatio > 12, qPrintable(QString::number(clearRatio)));
}

void PaletteContrastTest::everyTextIsReadable_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("light");
    QTest::newRow("light") << QApplication::style()->standardPalette() << true;
    QTest::newRow("dark") << darkPalette() << false;
}

void PaletteContrastTest::everyTextIsReadable()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, light);
    QCOMPARE(isLightPalette(palette), light);
    QApplication::setPalette(palette);
    ScriptedDialogs styleDialogs;
    applyGlossyStyle(*qApp, styleDialogs);
    QVERIFY(styleDialogs.errors.isEmpty());

    MainFormFixture f;
    TfrmMain& form = f.create();
    // Something to read in every text place.
    form.rchWindows->setLines({u"00:01:00 Report.txt - Editor | editor [Last Access: 10:15]"});
    form.rchApplications->setLines({u"00:01:00 editor /usr/bin/editor [Last Access: 10:15]"});
    form.lstbxWindowPoints->addItem(QStringLiteral("Report|10|5"));
    form.edtWindowPoint->setText(QStringLiteral("Report"));
    form.edtFindActivateWindow->setText(QStringLiteral("Report"));
    form.setStatusText(0, QStringLiteral("Switched to Report.txt - Editor"));
    form.resize(703, 490);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QStringList unreadable;
    int measured = 0;
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page) {
        form.TabbedNotebook1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !drawsText(w)) continue;
            const double ratio = textContrast(&form, w);
            if (ratio < 0) continue;
            ++measured;
            if (ratio < kLeastContrast) {
                unreadable << QStringLiteral("%1 (%2) on page %3: %4:1")
                                  .arg(w->objectName(),
                                       QString::fromLatin1(w->metaObject()->className()))
                                  .arg(page)
                                  .arg(ratio, 0, 'f', 2);
            }
        }
    }
    // Five pages with their labels, boxes and buttons, and the parts below them on each.
    QVERIFY2(measured > 100, qPrintable(QString::number(measured)));
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
}

void PaletteContrastTest::everyFocusIsVisible()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    ScriptedDialogs styleDialogs;
    applyGlossyStyle(*qApp, styleDialogs);
    QVERIFY(styleDialogs.errors.isEmpty());

    MainFormFixture f;
    TfrmMain& form = f.create();
    form.resize(703, 490);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Each control that Tab reaches is drawn without the focus and with it: the two must
    // differ over more than a caret, at least as many pixels as half the control's outline.
    QStringList unseen;
    QSet<QWidget*> seen;
    for (int page = 0; page < form.TabbedNotebook1->count(); ++page) {
        form.TabbedNotebook1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (seen.contains(w) || !w->isVisible() || !w->isEnabled() || w->focusProxy() ||
                !(w->focusPolicy() & Qt::TabFocus)) {
                continue;
            }
            seen.insert(w);
            QWidget* elsewhere = w == form.btnPurge ? static_cast<QWidget*>(form.btnRefresh)
                                                    : static_cast<QWidget*>(form.btnPurge);
            if (!elsewhere->isEnabled()) elsewhere = form.edtFindActivateWindow;
            elsewhere->setFocus();
            QCoreApplication::processEvents();
            QRect part = w->rect();
            if (auto* tabs = qobject_cast<QTabBar*>(w)) part = tabs->tabRect(tabs->currentIndex());
            const QImage before = w->grab(part).toImage();
            w->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QVERIFY2(w->hasFocus(), qPrintable(w->objectName()));
            const QImage after = w->grab(part).toImage();
            int changed = 0;
            for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
                for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
                    if (before.pixel(x, y) != after.pixel(x, y)) ++changed;
                }
            }
            const qreal scale = before.devicePixelRatio();
            if (changed < (part.width() + part.height()) * scale) {
                unseen << QStringLiteral("%1 (%2): %3 pixels change")
                              .arg(w->objectName(),
                                   QString::fromLatin1(w->metaObject()->className()))
                              .arg(changed);
            }
        }
    }
    // The tabs, the report views, the Points and Settings controls, the link, the bottom panel.
    QVERIFY2(seen.size() > 30, qPrintable(QString::number(seen.size())));
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QLatin1Char('\n'))));
}

QTEST_MAIN(PaletteContrastTest)
#include "test_palette_contrast.moc"
