// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/system_services.h"

namespace dwellmark::platform {

// The user's locale through ICU: collation and lower-casing follow the locale named by the
// environment (LC_ALL, LC_COLLATE, LANG), the time of day the one for times (LC_ALL, LC_TIME,
// LANG); "C" and "POSIX" use ICU's root rules.
class IcuLocale final : public SystemLocale {
public:
    // `localeName` as in "de_DE.UTF-8"; empty means the process's environment.
    explicit IcuLocale(const std::string& localeName = {});
    ~IcuLocale() override;

    int compareIgnoreCase(std::u16string_view a, std::u16string_view b) const override;
    std::u16string toLower(std::u16string_view text) const override;
    std::string ansiCodePage() const override { return "UTF-8"; }

    // The time of day in the locale's long time format: hours, minutes, seconds and the
    // day-period marker where the locale has one, without a time zone ("3:45:12 PM",
    // "15:45:12").
    std::u16string longTimeText(int hour, int minute, int second) const override;

    // The ICU locale id in use, e.g. "de_DE" or "root".
    const std::string& icuLocaleId() const { return id_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string id_;
};

}  // namespace dwellmark::platform
