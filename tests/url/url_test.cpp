// Parsing, serialization, host kinds and error texts of the URL library, on
// the cases the shell leans on.
#include <gtest/gtest.h>

#include "url/url.hpp"

namespace {

namespace url = kestrin::url;

// The href, or "error: <text>", of input resolved against base (if any).
std::string outcome(std::string_view input, std::string_view base = {}) {
    url::Result<url::Url> b{url::ParseError{url::ErrorKind::relative_without_base}};
    if (!base.empty()) {
        b = url::parse(base);
        if (!b) return "base error: " + std::string(b.error().text());
    }
    const auto u = url::parse(input, base.empty() ? nullptr : &b.value());
    return u ? u->href() : "error: " + std::string(u.error().text());
}

struct Case {
    std::string_view input;
    std::string_view base;
    std::string_view expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << "\" against \"" << c.base << '"'; }

// ------------------------------------------------------------ error kinds

class ErrorText : public testing::TestWithParam<Case> {};

TEST_P(ErrorText, FailureReportsItsKindsText) {
    EXPECT_EQ(outcome(GetParam().input, GetParam().base), "error: " + std::string(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, ErrorText,
    testing::Values(
        Case{"http://", "", "empty host"},
        Case{"https://user:pass@/p", "", "empty host"},
        Case{"http://:80/", "", "empty host"},
        Case{"http://\xEF\xBF\xBD/", "", "invalid international domain name"},
        Case{"http://%F0%9F/", "", "invalid international domain name"},     // not UTF-8 once decoded
        Case{"http://a\xE2\x80\x8D" "b/", "", "invalid international domain name"},  // lone ZWJ (CheckJoiners)
        Case{"http://a\xD7\x90.example/", "", "invalid international domain name"},  // LTR+RTL (CheckBidi)
        Case{"http://\xC2\xAD/", "", "invalid international domain name"},  // maps to nothing
        Case{"http://h:65536/", "", "invalid port number"},
        Case{"http://h:8a/", "", "invalid port number"},
        Case{"http://256.0.0.1/", "", "invalid IPv4 address"},
        Case{"http://1.2.3.4.5/", "", "invalid IPv4 address"},
        Case{"http://0x100000000/", "", "invalid IPv4 address"},
        Case{"http://1.2.3.09/", "", "invalid IPv4 address"},  // 09 is not octal
        Case{"http://[1::2::3]/", "", "invalid IPv6 address"},
        Case{"http://[::1/", "", "invalid IPv6 address"},
        Case{"http://[::1.2.3.256]/", "", "invalid IPv6 address"},
        Case{"http://a b/", "", "invalid domain character"},
        Case{"http://ex%00ample.com/", "", "invalid domain character"},
        Case{"http://a%25b/", "", "invalid domain character"},
        Case{"sc://a<b/", "", "invalid domain character"},
        Case{"quick", "", "relative URL without a base"},
        Case{"//kestrin.example/", "", "relative URL without a base"},
        Case{"quick", "mailto:someone@kestrin.example", "relative URL with a cannot-be-a-base base"}));

TEST(ErrorText, KindsHaveDistinctFixedTexts) {
    // Pages see these verbatim through the sign-in relay.
    const std::pair<url::ErrorKind, std::string_view> texts[] = {
        {url::ErrorKind::empty_host, "empty host"},
        {url::ErrorKind::invalid_domain, "invalid international domain name"},
        {url::ErrorKind::invalid_port, "invalid port number"},
        {url::ErrorKind::invalid_ipv4, "invalid IPv4 address"},
        {url::ErrorKind::invalid_ipv6, "invalid IPv6 address"},
        {url::ErrorKind::invalid_domain_character, "invalid domain character"},
        {url::ErrorKind::relative_without_base, "relative URL without a base"},
        {url::ErrorKind::relative_with_opaque_base, "relative URL with a cannot-be-a-base base"},
    };
    for (const auto& [kind, text] : texts) {
        EXPECT_EQ(url::ParseError{kind}.text(), text);
    }
}

// ------------------------------------------------------------ resolution

class Resolution : public testing::TestWithParam<Case> {};

TEST_P(Resolution, ResolvesAgainstBase) { EXPECT_EQ(outcome(GetParam().input, GetParam().base), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    References, Resolution,
    testing::Values(
        Case{"../b?q#f", "https://h/a/x/y", "https://h/a/b?q#f"},
        Case{"/..", "https://h/a/b", "https://h/"},
        Case{"?q", "https://h/a/b?old#frag", "https://h/a/b?q"},
        Case{"#f", "https://h/a/b?q", "https://h/a/b?q#f"},
        Case{"#f", "mailto:a@b?x", "mailto:a@b?x#f"},  // only a fragment fits an opaque path
        Case{"//other/p", "https://h/a", "https://other/p"},
        Case{"\\\\other\\p", "https://h/a", "https://other/p"},  // backslashes in special URLs
        Case{"https:p", "https://h/a/b", "https://h/a/p"},      // same special scheme: relative
        Case{"http:p", "https://h/a/b", "http://p/"},
        Case{"sc:p", "sc://h/a", "sc:p"},
        Case{"x/../y", "sc://h/a/b", "sc://h/a/y"},
        Case{"C|", "file:///D:/dir/file", "file:///C:"},
        Case{"/x", "file:///D:/dir/file", "file:///D:/x"},     // the drive letter stays
        Case{"..", "file:///C:/", "file:///C:/"}));

// ------------------------------------------------------------ parsing

class Href : public testing::TestWithParam<Case> {};

TEST_P(Href, SerializesAsTheStandardDoes) {
    const std::string href = outcome(GetParam().input, GetParam().base);
    EXPECT_EQ(href, GetParam().expected);
    // A serialized URL reads back as itself.
    if (href.rfind("error", 0) != 0) {
        EXPECT_EQ(outcome(href), href);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Normalization, Href,
    testing::Values(
        Case{" \t\x01https://Kestrin.EXAMPLE:443/a\t/b\n?c#d \x1F", "", "https://kestrin.example/a/b?c#d"},
        Case{"HTTP://h:080/", "", "http://h/"},
        Case{"http://h:08080/", "", "http://h:8080/"},
        Case{"https://h/%2e/a/./b/%2E%2e/c", "", "https://h/a/c"},
        Case{"https://u:p@h/", "", "https://u:p@h/"},
        Case{"https://u@:@h/", "", "https://u%40@h/"},
        Case{"https://h/a b\"<>`{}^?q 'x#f `", "", "https://h/a%20b%22%3C%3E%60%7B%7D%5E?q%20%27x#f%20%60"},
        Case{"sc://h/?'", "", "sc://h/?'"},  // ' is encoded in special queries only
        Case{"https://h/\xC3\xA9?\xC3\xA9#\xC3\xA9", "", "https://h/%C3%A9?%C3%A9#%C3%A9"},
        Case{"https://h/\xFF\xC3", "", "https://h/%EF%BF%BD%EF%BF%BD"},  // not UTF-8: U+FFFD
        Case{"data:text/plain, a b ?x", "", "data:text/plain, a b%20?x"},
        Case{"web+demo:/.//not-a-host/", "", "web+demo:/.//not-a-host/"},
        Case{"web+demo://h/..//x", "", "web+demo://h//x"},
        Case{"file:///C|/../x", "", "file:///C:/x"},
        Case{"file://localhost/etc", "", "file:///etc"},
        Case{"file:\\\\server\\share", "", "file://server/share"},
        Case{"about:blank", "", "about:blank"},
        Case{"blob:https://kestrin.example/7c1f", "", "blob:https://kestrin.example/7c1f"}));

struct HostCase {
    std::string_view input;
    url::HostKind kind;
    std::string_view hostname;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class HostKinds : public testing::TestWithParam<HostCase> {};

TEST_P(HostKinds, ParsesToKindAndSerialization) {
    const auto u = url::parse(GetParam().input);
    ASSERT_TRUE(u) << u.error().text();
    EXPECT_EQ(u->host.kind, GetParam().kind);
    EXPECT_EQ(u->hostname(), GetParam().hostname);
}

INSTANTIATE_TEST_SUITE_P(
    AllForms, HostKinds,
    testing::Values(
        HostCase{"https://Kestrin.Example/", url::HostKind::domain, "kestrin.example"},
        HostCase{"https://B\xC3\x9C" "CHER.example/", url::HostKind::domain, "xn--bcher-kva.example"},
        HostCase{"https://fa\xC3\x9F.de/", url::HostKind::domain, "xn--fa-hia.de"},  // non-transitional
        HostCase{"https://\xEF\xBC\xA7\xEF\xBD\x8F.example/", url::HostKind::domain, "go.example"},  // fullwidth
        HostCase{"https://-x-.example/", url::HostKind::domain, "-x-.example"},  // hyphens tolerated
        HostCase{"https://xn--pokxncvks/", url::HostKind::domain, "xn--pokxncvks"},  // ASCII kept as is
        HostCase{"https://127.0.0.1/", url::HostKind::ipv4, "127.0.0.1"},
        HostCase{"https://0x7f.1/", url::HostKind::ipv4, "127.0.0.1"},
        HostCase{"https://0177.0.0.01/", url::HostKind::ipv4, "127.0.0.1"},
        HostCase{"https://2130706433/", url::HostKind::ipv4, "127.0.0.1"},
        HostCase{"https://1.2.3.4./", url::HostKind::ipv4, "1.2.3.4"},
        HostCase{"https://%31%32%37.1/", url::HostKind::ipv4, "127.0.0.1"},
        HostCase{"https://[0:0:0:0:0:0:0:1]/", url::HostKind::ipv6, "[::1]"},
        HostCase{"https://[1:0:0:2:0:0:0:3]/", url::HostKind::ipv6, "[1:0:0:2::3]"},
        HostCase{"https://[1:0::]/", url::HostKind::ipv6, "[1::]"},
        HostCase{"https://[::FFFF:192.168.0.1]/", url::HostKind::ipv6, "[::ffff:c0a8:1]"},
        HostCase{"https://[1:2:3:4:5:6:7:8]/", url::HostKind::ipv6, "[1:2:3:4:5:6:7:8]"},
        HostCase{"sc://Mixed%20Case/", url::HostKind::opaque, "Mixed%20Case"},
        HostCase{"sc://\xC3\xA9/", url::HostKind::opaque, "%C3%A9"},
        HostCase{"sc:///p", url::HostKind::empty, ""},
        HostCase{"file:///p", url::HostKind::empty, ""},
        HostCase{"mailto:a@b", url::HostKind::none, ""},
        HostCase{"sc:/p", url::HostKind::none, ""}));

TEST(Components, BrowserAccessors) {
    const auto u = url::parse("https://u:p@[::1]:8443/a/b?q=1#frag");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->protocol(), "https:");
    EXPECT_EQ(u->username, "u");
    EXPECT_EQ(u->password, "p");
    EXPECT_EQ(u->host_port(), "[::1]:8443");
    EXPECT_EQ(u->hostname(), "[::1]");
    EXPECT_EQ(u->port_text(), "8443");
    EXPECT_EQ(u->pathname(), "/a/b");
    EXPECT_EQ(u->search(), "?q=1");
    EXPECT_EQ(u->hash(), "#frag");

    // An empty query or fragment is kept in href but not shown by search/hash.
    const auto empty = url::parse("https://h/?#");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->href(), "https://h/?#");
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->hash(), "");
    EXPECT_EQ(empty->port, std::nullopt);
}

TEST(Components, PathIsOpaqueOrSegments) {
    const auto list = url::parse("https://h/a//b/");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->opaque_path);
    EXPECT_EQ(list->segments(), (std::vector<std::string_view>{"a", "", "b", ""}));

    const auto root = url::parse("https://h");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->segments(), (std::vector<std::string_view>{""}));

    const auto none = url::parse("sc://h");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->segments().empty());
    EXPECT_EQ(none->href(), "sc://h");

    const auto opaque = url::parse("mailto:a@b/c");
    ASSERT_TRUE(opaque);
    EXPECT_TRUE(opaque->opaque_path);
    EXPECT_EQ(opaque->pathname(), "a@b/c");
    EXPECT_TRUE(opaque->segments().empty());
}

// ------------------------------------------------------------ helpers

TEST(Helpers, PercentDecodeLeavesMalformedEscapes) {
    EXPECT_EQ(url::percent_decode("%41%2fb%zz%4"), "A/b%zz%4");
    EXPECT_EQ(url::percent_decode("%00"), std::string(1, '\0'));
}

TEST(Helpers, DomainToAscii) {
    EXPECT_EQ(url::domain_to_ascii("B\xC3\x9C" "cher.Example.").value(), "xn--bcher-kva.example.");
    EXPECT_EQ(url::domain_to_ascii("a..b").value(), "a..b");  // empty labels are no failure
    EXPECT_EQ(url::domain_to_ascii(std::string(300, 'a') + "\xC3\xA9").ok(), true);  // nor length
    EXPECT_EQ(url::domain_to_ascii("a\xE2\x80\x8D").error().kind, url::ErrorKind::invalid_domain);
    EXPECT_EQ(url::domain_to_ascii("a/b").error().kind, url::ErrorKind::invalid_domain_character);
    EXPECT_EQ(url::domain_to_ascii("\xEF\xBC\x8F").error().kind, url::ErrorKind::invalid_domain_character);
}

TEST(Helpers, ParseHostOnItsOwn) {
    EXPECT_EQ(url::parse_host("[::1]").value().kind, url::HostKind::ipv6);
    EXPECT_EQ(url::parse_host("Host", true).value().text, "Host");
    EXPECT_EQ(url::parse_host("", true).value().kind, url::HostKind::empty);
    EXPECT_EQ(url::parse_host("0x7F000001").value().ipv4, 0x7F000001u);
    EXPECT_FALSE(url::parse_host("a:b", true));
}

}  // namespace
