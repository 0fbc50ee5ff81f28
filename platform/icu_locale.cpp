// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/icu_locale.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace dwellmark::platform {

namespace {

std::string environmentLocale()
{
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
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

}  // namespace

struct IcuLocale::Impl {
    icu::Locale locale;
    std::unique_ptr<icu::Collator> collator;
};

IcuLocale::IcuLocale(const std::string& localeName)
    : impl_(std::make_unique<Impl>()),
      id_(toIcuId(localeName.empty() ? environmentLocale() : localeName))
{
    impl_->locale = id_ == "root" ? icu::Locale::getRoot() : icu::Locale(id_.c_str());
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

}  // namespace dwellmark::platform
