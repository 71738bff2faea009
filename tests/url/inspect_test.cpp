// The url-inspect tool, run as a developer runs it: lines in, JSON lines out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Feeds `input` to url-inspect's standard input and returns its output lines.
std::vector<std::string> run_inspect(const std::string& input) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto in_path = dir / ("url-inspect-in-" + std::to_string(::getpid()));
    std::ofstream(in_path, std::ios::binary) << input;
    const std::string command = std::string("'") + KESTRIN_URL_INSPECT + "' < '" + in_path.string() + "'";
    std::vector<std::string> lines;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::string line;
        int ch;
        while ((ch = std::fgetc(pipe)) != EOF) {
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(static_cast<char>(ch));
            }
        }
        EXPECT_EQ(::pclose(pipe), 0);
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    std::filesystem::remove(in_path);
    return lines;
}

TEST(UrlInspect, PrintsOneJsonObjectPerLine) {
    const auto lines = run_inspect(
        "https://User:Pw@Kestrin.Example:8443/a/../b?q=1#top\n"
        "quick\thttps://kestrin.example/app/index.html\n"
        "blob:https://kestrin.example/5f0e\n"
        "quick\n"
        "quick\tnot a base\n"
        "http://[::1\n"
        "https://h/\xFF\xFE\n"
        "\n");
    ASSERT_EQ(lines.size(), 8u);

    const auto full = json::parse(lines[0]);
    EXPECT_EQ(full, (json{{"href", "https://User:Pw@kestrin.example:8443/b?q=1#top"},
                          {"protocol", "https:"},
                          {"username", "User"},
                          {"password", "Pw"},
                          {"host", "kestrin.example:8443"},
                          {"hostname", "kestrin.example"},
                          {"port", "8443"},
                          {"pathname", "/b"},
                          {"search", "?q=1"},
                          {"hash", "#top"},
                          {"origin", "https://kestrin.example:8443"}}));

    const auto resolved = json::parse(lines[1]);
    EXPECT_EQ(resolved["href"], "https://kestrin.example/app/quick");
    EXPECT_EQ(resolved["search"], "");

    const auto blob = json::parse(lines[2]);
    EXPECT_EQ(blob["origin"], "https://kestrin.example");
    EXPECT_EQ(blob["host"], "");
    EXPECT_EQ(blob["pathname"], "https://kestrin.example/5f0e");

    EXPECT_EQ(json::parse(lines[3]), (json{{"error", "relative URL without a base"}}));
    EXPECT_EQ(json::parse(lines[4]), (json{{"error", "relative URL without a base"}}));  // the base fails
    EXPECT_EQ(json::parse(lines[5]), (json{{"error", "invalid IPv6 address"}}));
    EXPECT_EQ(json::parse(lines[6])["pathname"], "/%EF%BF%BD%EF%BF%BD");
    EXPECT_EQ(json::parse(lines[7]), (json{{"error", "relative URL without a base"}}));
}

TEST(UrlInspect, OpaqueOriginIsNull) {
    const auto lines = run_inspect("data:text/plain,hi\r\nabout:blank");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["origin"], "null");
    EXPECT_EQ(json::parse(lines[0])["pathname"], "text/plain,hi");
    EXPECT_EQ(json::parse(lines[1])["href"], "about:blank");
}

}  // namespace
