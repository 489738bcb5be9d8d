// name_text.cpp - Names typed by the user: compared as people expect, placeholders filled.
#include "app/store/name_text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>
#include <string_view>

namespace pelkor {

namespace {

// Canonical caseless form: decomposed, folded, decomposed again.
icu::UnicodeString caselessForm(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString value = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Without the normalizer only the folding is done, and precomposed and combining forms of a
    // letter no longer compare equal.
    if (U_FAILURE(status)) {
        return value.foldCase();
    }
    icu::UnicodeString folded = nfd->normalize(value, status).foldCase();
    // Folding can leave text that is no longer decomposed, hence the second pass. A precomposed É
    // becomes E plus the accent, then e plus the accent, the same as é typed either way.
    icu::UnicodeString result = nfd->normalize(folded, status);
    return U_SUCCESS(status) ? result : folded;
}

// One collator per thread for the user's locale at the time of first use.
icu::Collator* localeCollator() {
    // Built on the first call in each thread and then reused. A failed creation is stored as null
    // as well, so that thread goes on using the fallback in compareIgnoringCaseInLocale.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::getDefault();
        // The C and POSIX locales ask for no language; their ICU form sorts every capital
        // before every small letter, which is no order a person expects.
        if (std::string_view(locale.getVariant()) == "POSIX") {
            locale = icu::Locale::getRoot();
        }
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !made) {
            return std::unique_ptr<icu::Collator>();
        }
        made->setStrength(icu::Collator::SECONDARY);  // case ignored, accents kept
        return made;
    }();
    return collator.get();
}

}  // namespace

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    // Identical bytes need no folding or normalizing.
    if (a == b) {
        return true;
    }
    return caselessForm(a) == caselessForm(b);
}

int compareIgnoringCaseInLocale(std::string_view a, std::string_view b) {
    icu::Collator* collator = localeCollator();
    if (collator == nullptr) {
        // Without a collator the caseless forms are compared by code unit, so the result ignores
        // case but follows no language's order.
        return caselessForm(a).compare(caselessForm(b));
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) {
        return caselessForm(a).compare(caselessForm(b));
    }
    return static_cast<int>(result);
}

std::string replacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value) {
    // An empty placeholder would be found right where the search starts, from would never advance,
    // and the loop below would not end.
    if (placeholder.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
         at = text.find(placeholder, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        // Going on behind the match keeps value out of the search: "{n}-{n}" with "x" for {n}
        // gives "x-x".
        from = at + placeholder.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string fillPlaceholders(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            // Only text is matched, never out: with "{b}" for {a} and "2" for {b}, "{a}{b}" gives
            // "{b}2". Near the end substr is cut short and cannot equal a longer placeholder.
            if (!placeholder.empty() && text.substr(at, placeholder.size()) == placeholder) {
                out.append(value);
                at += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out.push_back(text[at++]);
        }
    }
    return out;
}

}  // namespace pelkor
