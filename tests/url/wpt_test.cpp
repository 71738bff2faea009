// Conformance with the web-platform-tests URL data (urltestdata.json), read
// from the shared checkout beside the repository.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "url/url.hpp"

namespace {

namespace url = kestrin::url;
using nlohmann::json;

// Cases whose expectation the library does not meet on purpose or cannot meet
// with the installed ICU, by input. Each is still run: the test fails if one
// starts passing, so the list cannot go stale.
const std::map<std::string, std::string>& known_exceptions() {
    static const std::map<std::string, std::string> list = {
        // The shell's origin rule: a blob: URL takes the origin of the URL it
        // wraps by the same table as any address (ws, wss, ftp and blob are
        // tuple or recursive), where the WHATWG URL Standard admits only http
        // and https inner URLs. Every other component still has to match.
        {"blob:ftp://host/path", "blob: origin follows the shell's table (ftp is a tuple origin)"},
        {"blob:ws://example.org/", "blob: origin follows the shell's table (ws is a tuple origin)"},
        {"blob:wss://example.org/", "blob: origin follows the shell's table (wss is a tuple origin)"},
        {"blob:blob:https://example.org/", "blob: origin follows the shell's table (applied recursively)"},
    };
    return list;
}

std::filesystem::path data_dir() { return KESTRIN_WPT_URL_DIR; }

std::string hex_escaped(const std::string& s) {
    std::ostringstream out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out << c;
        } else {
            static const char* digits = "0123456789ABCDEF";
            out << "\\x" << digits[c >> 4] << digits[c & 15];
        }
    }
    return out.str();
}

// What went wrong with one case, or "" when it passed.
std::string check_case(const json& c) {
    const std::string input = c.at("input").get<std::string>();
    const bool expect_failure = c.value("failure", false);

    url::Result<url::Url> base_result{url::ParseError{url::ErrorKind::relative_without_base}};
    const url::Url* base = nullptr;
    if (c.contains("base") && !c.at("base").is_null()) {
        base_result = url::parse(c.at("base").get<std::string>());
        if (!base_result) {
            return expect_failure ? "" : "base failed to parse: " + std::string(base_result.error().text());
        }
        base = &base_result.value();
    }
    const auto parsed = url::parse(input, base);
    if (expect_failure) return parsed ? "parsed to " + parsed->href() + " but must fail" : "";
    if (!parsed) return "failed: " + std::string(parsed.error().text());

    const url::Url& u = parsed.value();
    std::string problems;
    for (const auto& [field, actual] : url::api_components(u)) {
        const std::string name(field);
        if (!c.contains(name)) continue;
        const auto expected = c.at(name).get<std::string>();
        if (expected != actual) {
            problems += std::string(name) + ": got \"" + hex_escaped(actual) + "\", want \"" +
                        hex_escaped(expected) + "\"; ";
        }
    }
    if (c.contains("origin")) {
        const auto actual = url::serialize(url::origin(u));
        const auto expected = c.at("origin").get<std::string>();
        if (actual != expected) {
            problems += "origin: got \"" + hex_escaped(actual) + "\", want \"" + hex_escaped(expected) + "\"; ";
        }
    }
    return problems;
}

TEST(WptUrl, EveryUrlTestDataCase) {
    const auto file = data_dir() / "urltestdata.json";
    if (!std::filesystem::exists(file)) {
        // CI always has the data beside the clone; there a missing folder is a broken run.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string_view(ci) == "true") {
            FAIL() << "web-platform-tests URL data not found at " << file.string() << " (CI=true)";
        }
        GTEST_SKIP() << "web-platform-tests URL data not found at " << file.string()
                     << "; the conformance cases were not run";
    }
    std::ifstream stream(file);
    const json cases = json::parse(stream);

    int passed = 0, failed = 0, excepted = 0;
    std::map<std::string, bool> exception_seen;
    for (const auto& c : cases) {
        if (!c.is_object()) continue;  // comment strings
        const auto input = c.at("input").get<std::string>();
        const auto problems = check_case(c);
        const auto exception = known_exceptions().find(input);
        if (exception != known_exceptions().end()) {
            exception_seen[input] = true;
            ++excepted;
            EXPECT_FALSE(problems.empty())
                << "\"" << hex_escaped(input) << "\" now passes; drop it from the exception list";
            // Only the origin may differ for the listed blob cases.
            if (problems.rfind("origin:", 0) != 0 || problems.find("; ", 0) + 2 != problems.size()) {
                ADD_FAILURE() << "\"" << hex_escaped(input) << "\" differs beyond its listed reason: " << problems;
            }
            continue;
        }
        if (problems.empty()) {
            ++passed;
        } else {
            ++failed;
            const auto base = c.contains("base") && !c.at("base").is_null() ? c.at("base").get<std::string>() : "";
            ADD_FAILURE() << "input \"" << hex_escaped(input) << "\" base \"" << hex_escaped(base)
                          << "\": " << problems;
        }
    }
    for (const auto& [input, reason] : known_exceptions()) {
        EXPECT_TRUE(exception_seen.count(input)) << "listed exception \"" << input << "\" is not in the data";
    }
    std::cout << "urltestdata: " << passed << " passed, " << failed << " failed\n"
              << "urltestdata: " << excepted << " listed exceptions (see known_exceptions)\n";
    EXPECT_EQ(failed, 0);
}

}  // namespace
