// SPDX-License-Identifier: GPL-3.0-or-later
#include "days/AwayOption.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/settings.h"

AwayOption::AwayOption(const QString& unavailableReason, QWidget* parent)
    : QWidget(parent), available_(unavailableReason.isEmpty())
{
    setObjectName(QStringLiteral("awayOption"));
    check_ = new QCheckBox(QStringLiteral("Set apart time away from the keyboard after"), this);
    check_->setObjectName(QStringLiteral("cbxSetAwayApart"));
    minutesBox_ = new QSpinBox(this);
    minutesBox_->setObjectName(QStringLiteral("edtAwayMinutes"));
    minutesBox_->setRange(dwellmark::core::kAwayMinutesMin, dwellmark::core::kAwayMinutesMax);
    minutesBox_->setValue(dwellmark::core::kAwayMinutesDefault);
    minutesBox_->setAccessibleName(
        QStringLiteral("Minutes without input before time counts as away"));
    auto* unit = new QLabel(QStringLiteral("minutes"), this);
    unit->setBuddy(minutesBox_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(check_);
    row->addWidget(minutesBox_);
    row->addWidget(unit);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);

    reason_ = new QLabel(unavailableReason, this);
    reason_->setObjectName(QStringLiteral("lblAwayUnavailable"));
    reason_->setWordWrap(true);
    reason_->setVisible(!available_);
    column->addWidget(reason_);
    if (!available_) {
        // The option keeps its state, as stay on top does, but cannot be turned on here.
        check_->setEnabled(false);
        minutesBox_->setEnabled(false);
        check_->setToolTip(unavailableReason);
        check_->setAccessibleDescription(unavailableReason);
    }

    // Once the user touches either, both are kept, so that the file says what the user saw.
    const auto keep = [this] {
        if (loading_) return;
        setApartKept_ = check_->isChecked();
        minutesKept_ = minutesBox_->value();
    };
    connect(check_, &QCheckBox::toggled, this, [this, keep] {
        keep();
        emit changed();
    });
    connect(minutesBox_, &QSpinBox::valueChanged, this, [this, keep] {
        keep();
        emit changed();
    });
}

void AwayOption::load(std::optional<bool> setApart, std::optional<int> minutes)
{
    const QScopedValueRollback<bool> quiet(loading_, true);
    setApartKept_ = setApart;
    minutesKept_ = minutes;
    minutesBox_->setValue(minutes.value_or(dwellmark::core::kAwayMinutesDefault));
    check_->setChecked(setApart.value_or(false));
}

bool AwayOption::active() const
{
    return available_ && check_->isChecked();
}

int AwayOption::minutes() const
{
    return minutesBox_->value();
}
