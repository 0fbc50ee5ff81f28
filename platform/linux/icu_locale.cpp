// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/icu_locale.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace dwellmark::platform {

namespace {

std::string environmentLocale(const char* category)
{
    for (const char* var : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return value;
    }
    return "C";
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C"/"POSIX" -> "root".
std::string toIcuId(const std::string& name)
{
    const std::string base = name.substr(0, name.find_first_of(".@"));
    const bool posix = base.empty() || base == "C" || base == "POSIX";
    return posix ? std::string("root") : base;
}

icu::UnicodeString view(std::u16string_view text)
{
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

icu::Locale icuLocale(const std::string& id)
{
    return id == "root" ? icu::Locale::getRoot() : icu::Locale(id.c_str());
}

}  // namespace

struct IcuLocale::Impl {
    icu::Locale locale;
    std::unique_ptr<icu::Collator> collator;
    std::unique_ptr<icu::DateFormat> longTime;
};

IcuLocale::IcuLocale(const std::string& localeName)
    : impl_(std::make_unique<Impl>()),
      id_(toIcuId(localeName.empty() ? environmentLocale("LC_COLLATE") : localeName))
{
    impl_->locale = icuLocale(id_);
    // The medium style is the one with seconds and no zone. The C locale's times are the
    // English ones with AM and PM, as its strftime's "%r" is, not ICU's root with 24 hours.
    std::string timeId = toIcuId(localeName.empty() ? environmentLocale("LC_TIME") : localeName);
    if (timeId == "root") timeId = "en_US_POSIX";
    impl_->longTime.reset(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, icuLocale(timeId)));
    // The time of day is formatted as given, as an offset into a day in UTC.
    if (impl_->longTime) impl_->longTime->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator.reset(icu::Collator::createInstance(impl_->locale, status));
    if (U_FAILURE(status) || !impl_->collator) {
        status = U_ZERO_ERROR;
        impl_->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // Secondary strength: accents count, letter case does not.
    if (impl_->collator) impl_->collator->setStrength(icu::Collator::SECONDARY);
}

IcuLocale::~IcuLocale() = default;

int IcuLocale::compareIgnoreCase(std::u16string_view a, std::u16string_view b) const
{
    if (!impl_->collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const auto result = impl_->collator->compare(view(a), view(b), status);
    if (U_FAILURE(status)) return a.compare(b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

std::u16string IcuLocale::toLower(std::u16string_view text) const
{
    icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
    s.toLower(impl_->locale);
    return std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length()));
}

std::u16string IcuLocale::longTimeText(int hour, int minute, int second) const
{
    const UDate offset = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0;
    icu::UnicodeString text;
    if (impl_->longTime) impl_->longTime->format(offset, text);
    std::u16string result(text.getBuffer(), static_cast<std::size_t>(text.length()));
    // Recent locale data puts a narrow no-break space before AM and PM; the time of day reads
    // (and is written into the status bar) with a plain one.
    for (char16_t& c : result) {
        if (c == u'\u202F' || c == u'\u00A0') c = u' ';
    }
    return result;
}

}  // namespace dwellmark::platform
