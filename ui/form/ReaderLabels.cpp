// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReaderLabels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

struct Captioned {
    const char* objectName;
    const char* caption;
};

// The captions a reader hears before each value; on screen, the neighbours say it.
constexpr Captioned kCaptions[] = {
    {"lblEconomizedTime", "Economized time"},
    {"lblWastedTime", "Wasted time"},
    {"lblStartTime", "Start time"},
    {"lblEndTime", "Stop time"},
};

class ValueLabelAccessible final : public QAccessibleWidget {
public:
    ValueLabelAccessible(QLabel* label, QString caption)
        : QAccessibleWidget(label, QAccessible::StaticText), caption_(std::move(caption))
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name) {
            return caption_ + QStringLiteral(": ") + static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(type);
    }

private:
    QString caption_;
};

// The link reads as one, and Press does what Enter on it does.
class LinkLabelAccessible final : public QAccessibleWidget {
public:
    explicit LinkLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(type);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) return;
        QCoreApplication::postEvent(
            widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }
};

QAccessibleInterface* readerLabelFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QLabel") || !object) return nullptr;
    auto* label = static_cast<QLabel*>(object);
    const QString name = object->objectName();
    if (name == QLatin1String("Label1")) return new LinkLabelAccessible(label);
    for (const Captioned& c : kCaptions) {
        if (name == QLatin1String(c.objectName)) {
            return new ValueLabelAccessible(label, QString::fromLatin1(c.caption));
        }
    }
    return nullptr;
}

}  // namespace

void installReaderLabels()
{
    static const bool installed = [] {
        QAccessible::installFactory(readerLabelFactory);
        return true;
    }();
    (void)installed;
}
