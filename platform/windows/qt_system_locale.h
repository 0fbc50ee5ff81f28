// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCollator>
#include <QLocale>

#include "platform/system_services.h"

namespace dwellmark::platform {

// The user's locale as Qt reads it from the system (its collation and case rules come from the
// system's own language support), for the null backend on Windows.
class QtSystemLocale final : public SystemLocale {
public:
    QtSystemLocale();

    int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const override;
    std::u16string toLower(std::u16string_view text) const override;
    std::string ansiCodePage() const override;
    std::u16string longTimeText(int hour, int minute, int second) const override;

private:
    QLocale locale_;
    QCollator collator_;
};

}  // namespace dwellmark::platform
