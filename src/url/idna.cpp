// Domain to ASCII through ICU's UTS #46 processor, with the options browsers
// use for URLs.
#include <unicode/uidna.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "internal.hpp"

namespace kestrin::url {
namespace {

// Hyphen placement and DNS lengths are not URL parsing failures (beStrict is
// false), but ICU reports them anyway.
constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                         UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct IdnaCloser {
    void operator()(UIDNA* p) const { uidna_close(p); }
};

// Built once; ICU's UTS #46 object is immutable and safe to share between threads.
const UIDNA* processor() {
    static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* p = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                                       UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                                   &status);
        return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? p : nullptr);
    }();
    return idna.get();
}

}  // namespace

namespace detail {

std::optional<ErrorKind> domain_to_ascii_into(std::string_view domain, std::string& out) {
    out.assign(domain);
    unsigned seen = 0;
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        seen |= c;
        if (static_cast<unsigned>(c - 'A') < 26u) ch = static_cast<char>(c | 0x20);
    }
    if ((seen & 0x80) == 0) {
        // ASCII: lower-casing was all there was to do.
        for (char ch : out) {
            if (is_forbidden_domain_char(static_cast<unsigned char>(ch))) return ErrorKind::invalid_domain_character;
        }
        if (out.empty()) return ErrorKind::invalid_domain;
        return std::nullopt;
    }
    const UIDNA* idna = processor();
    if (idna == nullptr || domain.size() > INT32_MAX / 8) return ErrorKind::invalid_domain;
    // ICU works in UTF-16; converting here is cheaper than its UTF-8 entry
    // point. Stack buffers cover any usual host, the heap the rest.
    UChar source_small[256];
    UChar result_small[512];
    std::vector<UChar> source_big, result_big;
    UChar* source = source_small;
    UChar* result = result_small;
    auto capacity = static_cast<int32_t>(std::size(result_small));
    if (domain.size() > std::size(source_small)) {
        source_big.resize(domain.size());
        result_big.resize(domain.size() * 4 + 64);
        source = source_big.data();
        result = result_big.data();
        capacity = static_cast<int32_t>(result_big.size());
    }
    int32_t source_length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(source, static_cast<int32_t>(std::max<std::size_t>(domain.size(), std::size(source_small))),
                         &source_length, domain.data(), static_cast<int32_t>(domain.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return ErrorKind::invalid_domain;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII(idna, source, source_length, result, capacity, &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result_big.resize(static_cast<std::size_t>(length));
        result = result_big.data();
        status = U_ZERO_ERROR;
        info = UIDNA_INFO_INITIALIZER;
        length = uidna_nameToASCII(idna, source, source_length, result, length, &info, &status);
    }
    if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) return ErrorKind::invalid_domain;
    out.resize(static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        // The result is ASCII except where an error was flagged, and some
        // ASCII that the mapping produces (fullwidth '/') no host may contain.
        const UChar c = result[i];
        if (c >= 0x80) return ErrorKind::invalid_domain;
        if (is_forbidden_domain_char(static_cast<unsigned char>(c))) return ErrorKind::invalid_domain_character;
        out[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    if (out.empty()) return ErrorKind::invalid_domain;
    return std::nullopt;
}

}  // namespace detail

Result<std::string> domain_to_ascii(std::string_view domain) {
    std::string out;
    if (const auto error = detail::domain_to_ascii_into(domain, out)) return ParseError{*error};
    return out;
}

}  // namespace kestrin::url
