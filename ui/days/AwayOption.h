// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QSpinBox;

// "Set apart time away from the keyboard after N minutes": a check box and the minutes, kept in
// [Days] as SetAwayApart and AwayMinutes. Where the desktop cannot tell idle time the check
// box is disabled and a line under it says why. A value is reported for saving only once the
// settings file had it or the user changed it, so that an untouched option adds no key.
class AwayOption : public QWidget {
    Q_OBJECT
public:
    // `unavailableReason` empty: the desktop tells idle time.
    explicit AwayOption(const QString& unavailableReason, QWidget* parent = nullptr);

    // From the settings file; a missing key leaves the default (off, 5 minutes).
    void load(std::optional<bool> setApart, std::optional<int> minutes);
    std::optional<bool> setAwayApartToSave() const { return setApartKept_; }
    std::optional<int> awayMinutesToSave() const { return minutesKept_; }

    // Whether time away is set apart now (on, and the desktop can tell), and after how long.
    bool active() const;
    int minutes() const;

    QCheckBox* checkBox() const { return check_; }
    QSpinBox* minutesBox() const { return minutesBox_; }
    QLabel* reasonLabel() const { return reason_; }

signals:
    // The user or the loader changed whether it is active or the minutes.
    void changed();

private:
    QCheckBox* check_ = nullptr;
    QSpinBox* minutesBox_ = nullptr;
    QLabel* reason_ = nullptr;
    bool available_ = true;
    std::optional<bool> setApartKept_;
    std::optional<int> minutesKept_;
    bool loading_ = false;
};
