// The recovery of a window's page, driven as the backend drives it: WebKit's events in the
// order a test chooses, the headless backend's timers on a clock the test moves, and a record of what the recovery asked of each
// view (loads, the shell's page, reloads) with the time it asked.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/backends/headless/headless.hpp"
#include "framework/core/recovery/view_recovery.hpp"

namespace kestrin::framework {
namespace {

using namespace std::chrono_literals;

// The title and the button are what a user reads on the shell's page.
constexpr const char* page_template = "{{title}}|{{button}}";
constexpr const char* not_private = "This connection is not private|Try again";
constexpr const char* cannot_reach = "Kestrin cannot reach its site right now|Try again";
constexpr const char* stopped = "The page stopped working|Reload";
constexpr const char* wants_certificate = "The site asked for your certificate|Try again";

struct Desk;

// A view as the backend carries out the recovery's requests: it writes them down.
struct TestView final : RecoveryView {
  Desk& desk;
  std::string name;
  std::string site;  // the address the view shows when the site answers
  std::unique_ptr<ViewRecovery> recovery;

  TestView(Desk& on, std::string called, std::string address);
  void load(const std::string& address) override;
  void show_shell_page(const std::string& html, const std::string& address) override;
  void reload() override;
};

struct Desk {
  headless::Headless backend;  // its timers, on its clock
  RecoveryGroup group{backend};
  std::map<std::string, std::unique_ptr<TestView>> views;
  std::vector<std::string> log;

  Desk() {
    group.page_template = page_template;
    group.now = [this] { return RecoveryTime(backend.clock.now); };
    add("main", "http://site/");
    add("quick", "http://site/quick");
  }

  void add(const std::string& name, const std::string& site) {
    views[name] = std::make_unique<TestView>(*this, name, site);
  }
  TestView& view(const std::string& name) { return *views.at(name); }

  void note(const std::string& view, const std::string& what) {
    auto ms = backend.clock.now.count();
    log.push_back(std::to_string(ms) + " " + view + " " + what);
  }

  // Moves the clock by `by`, running each timer that comes due on the way, in time order.
  void wait(std::chrono::milliseconds by) { backend.advance(by); }

  // One step, written as the test tables write it: "wait <ms>", "network up|down", or
  // "<view>: <event>".
  void step(const std::string& text) {
    std::istringstream in(text);
    std::string first, event;
    in >> first;
    if (first == "wait") {
      long ms = 0;
      in >> ms;
      wait(std::chrono::milliseconds(ms));
      return;
    }
    if (first == "network") {
      in >> event;
      on_network_changed(group, event == "up");
      return;
    }
    TestView& v = view(first.substr(0, first.size() - 1));
    ViewRecovery& rec = *v.recovery;
    in >> event;
    auto failure = [&](LoadEnd end, Problem problem) {
      on_load_failed(rec, LoadFailure{end, problem, v.site, "the platform's text"});
    };
    if (event == "started") on_load_event(rec, LoadEvent::started);
    else if (event == "committed") on_load_event(rec, LoadEvent::committed);
    else if (event == "finished") on_load_event(rec, LoadEvent::finished);
    else if (event == "loads") {  // the load asked for last starts, commits and finishes
      on_load_event(rec, LoadEvent::started);
      on_load_event(rec, LoadEvent::committed);
      on_load_event(rec, LoadEvent::finished);
    }
    else if (event == "refused") failure(LoadEnd::failed, Problem::connection_refused);
    else if (event == "cancelled") failure(LoadEnd::cancelled, Problem::other);
    else if (event == "diverted") failure(LoadEnd::diverted, Problem::other);
    else if (event == "wants-certificate") failure(LoadEnd::failed, Problem::certificate_required);
    else if (event == "untrusted") on_certificate_error(rec, v.site, certificate_unknown_issuer);
    else if (event == "crash") on_web_process_ended(rec, ProcessEnd::crashed, v.site);
    else if (event == "memory") on_web_process_ended(rec, ProcessEnd::exceeded_memory, v.site);
    else if (event == "ended") on_web_process_ended(rec, ProcessEnd::ended_by_shell, v.site);
    else if (event == "press") on_retry_pressed(rec);
    else if (event == "reload") on_reload(rec);
    else FAIL() << "no such step: " << text;
  }

  void run(const std::vector<std::string>& steps) {
    for (const auto& s : steps) step(s);
  }
};

TestView::TestView(Desk& on, std::string called, std::string address)
    : desk(on), name(std::move(called)), site(std::move(address)) {
  recovery = std::make_unique<ViewRecovery>(desk.group, *this);
}
void TestView::load(const std::string& address) { desk.note(name, "load " + address); }
void TestView::show_shell_page(const std::string& html, const std::string& address) {
  desk.note(name, "show " + html + " for " + address);
}
void TestView::reload() { desk.note(name, "reload"); }

std::string shows(long ms, const std::string& view, const std::string& page, const std::string& address) {
  return std::to_string(ms) + " " + view + " show " + page + " for " + address;
}
std::string loads(long ms, const std::string& view, const std::string& address) {
  return std::to_string(ms) + " " + view + " load " + address;
}

// --- The back-off ---------------------------------------------------------------------------

TEST(ViewRecovery, AnUnreachableSiteIsTriedAgainAfterOneTwoFiveTenThenThirtySeconds) {
  Desk desk;
  desk.run({"main: started", "main: refused", "main: loads"});
  ASSERT_EQ(desk.log, (std::vector<std::string>{shows(0, "main", cannot_reach, "http://site/")}));
  EXPECT_TRUE(showing_shell_page(*desk.view("main").recovery));
  long at = 0;
  for (long wait : {1000, 2000, 5000, 10000, 30000, 30000, 30000}) {
    SCOPED_TRACE(wait);
    desk.log.clear();
    desk.wait(std::chrono::milliseconds(wait - 1));
    EXPECT_EQ(desk.log, std::vector<std::string>{}) << "an attempt came early";
    desk.wait(1ms);
    at += wait;
    EXPECT_EQ(desk.log, std::vector<std::string>{loads(at, "main", "http://site/")});
    desk.run({"main: started", "main: refused", "main: loads"});
  }
}

// --- Event orders, each with what the recovery asks for ------------------------------------

struct Case {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> asked;
  bool shell_page_after;  // for the main view
};

const Case cases[] = {
    {"a cancelled load is not a failure",
     {"main: started", "main: cancelled", "wait 60000"},
     {},
     false},
    {"a cancelled load while the shell's page shows leaves the attempts as planned",
     {"main: started", "main: refused", "main: loads", "main: started", "main: cancelled", "main: finished",
      "wait 1000"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/")},
     true},
    {"a success shows the site address and plans nothing more",
     {"main: started", "main: refused", "main: loads", "wait 1000", "main: loads", "wait 3600000"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/")},
     false},
    {"after a success the back-off starts from one second again",
     {"main: refused", "main: loads", "wait 1000", "main: started", "main: refused", "main: loads",
      "wait 2000", "main: loads", "main: started", "main: refused", "main: loads", "wait 1000"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/"),
      shows(1000, "main", cannot_reach, "http://site/"), loads(3000, "main", "http://site/"),
      shows(3000, "main", cannot_reach, "http://site/"), loads(4000, "main", "http://site/")},
     true},
    {"an untrusted certificate is asked about again, with nothing but a plain load",
     {"main: started", "main: untrusted", "main: loads", "wait 1000", "main: started", "main: untrusted",
      "main: loads", "wait 2000"},
     {shows(0, "main", not_private, "http://site/"), loads(1000, "main", "http://site/"),
      shows(1000, "main", not_private, "http://site/"), loads(3000, "main", "http://site/")},
     true},
    {"the site answering with a download stops the attempts",
     {"main: refused", "main: loads", "wait 1000", "main: started", "main: diverted", "wait 3600000"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/")},
     true},
    {"the network coming back tries at once, and its going away does nothing",
     {"main: refused", "main: loads", "network down", "wait 500", "network up", "network up"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(500, "main", "http://site/")},
     true},
    {"the network coming back leaves a site page alone",
     {"main: loads", "network up", "quick: refused", "quick: loads", "network up"},
     {shows(0, "quick", cannot_reach, "http://site/quick"), loads(0, "quick", "http://site/quick")},
     false},
    {"Try again counts at once, and again while its attempt is under way",
     {"main: refused", "main: loads", "wait 300", "main: press", "main: started", "main: press"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(300, "main", "http://site/"),
      loads(300, "main", "http://site/")},
     true},
    {"a site page posting to the button's handler loads nothing",
     {"main: loads", "main: press", "main: press"},
     {},
     false},
    {"Reload reloads a site page and tries again in place of the shell's page",
     {"main: loads", "main: reload", "quick: refused", "quick: loads", "quick: reload"},
     {"0 main reload", shows(0, "quick", cannot_reach, "http://site/quick"), loads(0, "quick", "http://site/quick")},
     false},
    {"a crash reloads the page at once, the page it showed",
     {"main: loads", "main: crash", "main: loads", "wait 30000", "main: crash"},
     {loads(0, "main", "http://site/"), loads(30000, "main", "http://site/")},
     false},
    {"a crash while the shell's page shows loads the page it stands for",
     {"main: refused", "main: loads", "main: crash"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(0, "main", "http://site/")},
     false},
    {"a web process the shell ended is no crash",
     {"main: loads", "main: ended", "main: ended", "main: ended", "wait 60000"},
     {},
     false},
    {"crashes a minute apart keep reloading",
     {"main: loads", "main: crash", "main: loads", "wait 30000", "main: crash", "main: loads", "wait 30000",
      "main: crash", "main: loads"},
     {loads(0, "main", "http://site/"), loads(30000, "main", "http://site/"), loads(60000, "main", "http://site/")},
     false},
    {"three crashes within a minute stop, and Reload brings back every window that lost its page",
     {"main: loads", "quick: loads", "main: crash", "quick: crash", "main: loads", "quick: loads", "wait 20000",
      "main: crash", "quick: crash", "main: loads", "quick: loads", "wait 20000", "main: crash", "quick: crash",
      "main: loads", "quick: loads", "network up", "wait 3600000", "main: press"},
     {loads(0, "main", "http://site/"), loads(0, "quick", "http://site/quick"),
      loads(20000, "main", "http://site/"), loads(20000, "quick", "http://site/quick"),
      shows(40000, "main", stopped, "http://site/"), shows(40000, "quick", stopped, "http://site/quick"),
      loads(3640000, "quick", "http://site/quick"), loads(3640000, "main", "http://site/")},
     true},
    {"running out of memory three times stops too",
     {"main: loads", "main: memory", "main: loads", "main: memory", "main: loads", "main: memory", "main: loads",
      "main: reload"},
     {loads(0, "main", "http://site/"), loads(0, "main", "http://site/"),
      shows(0, "main", stopped, "http://site/"), loads(0, "main", "http://site/")},
     true},

    // Event orders that lost the schedule for good: the shell's page showed with no attempt
    // pending and the button's press ignored.
    {"an attempt due before the shell's page has committed runs once it has",
     {"main: started", "main: refused", "wait 1000", "main: loads", "wait 0"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/")},
     true},
    {"an attempt due while the shell's page is drawn again runs once it is, and it is still the shell's page",
     {"main: untrusted", "main: loads", "wait 1000", "main: started", "main: untrusted", "wait 2000", "main: loads",
      "wait 0", "main: started", "main: untrusted", "main: loads", "wait 5000"},
     {shows(0, "main", not_private, "http://site/"), loads(1000, "main", "http://site/"),
      shows(1000, "main", not_private, "http://site/"), loads(3000, "main", "http://site/"),
      shows(3000, "main", not_private, "http://site/"), loads(8000, "main", "http://site/")},
     true},
    {"an attempt that fails without a start of its own is still a failure",
     {"main: started", "main: refused", "main: loads", "wait 1000", "main: refused", "main: loads", "wait 2000"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/"),
      shows(1000, "main", cannot_reach, "http://site/"), loads(3000, "main", "http://site/")},
     true},
    {"Try again pressed while an attempt's failure draws the page again counts, and so does the next press",
     {"main: refused", "main: loads", "wait 1000", "main: started", "main: untrusted", "main: press",
      "main: loads", "wait 0", "main: started", "main: press"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/"),
      shows(1000, "main", not_private, "http://site/"), loads(1000, "main", "http://site/"),
      loads(1000, "main", "http://site/")},
     true},
    {"the network coming back while the page is drawn again tries once it is",
     {"main: refused", "main: loads", "wait 1000", "main: started", "main: refused", "network up", "main: loads",
      "wait 0"},
     {shows(0, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/"),
      shows(1000, "main", cannot_reach, "http://site/"), loads(1000, "main", "http://site/")},
     true},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EventOrders : public ::testing::TestWithParam<Case> {};

TEST_P(EventOrders, AskForWhatTheWindowNeeds) {
  const Case& c = GetParam();
  Desk desk;
  desk.run(c.steps);
  EXPECT_EQ(desk.log, c.asked);
  EXPECT_EQ(showing_shell_page(*desk.view("main").recovery), c.shell_page_after);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  for (const char* p = info.param.name; *p; ++p) {
    char c = *p;
    out += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(ViewRecovery, EventOrders, ::testing::ValuesIn(cases), case_name);

// --- A site that wants the user's certificate -----------------------------------------------

// Trying again by itself would only ask the user for a certificate again and again: the page
// waits for the user, whose Try again loads the site at once.
TEST(ViewRecovery, ASiteThatWantsTheUsersCertificateWaitsForTheUser) {
  Desk desk;
  desk.run({"main: started", "main: wants-certificate", "main: loads"});
  ASSERT_EQ(desk.log, (std::vector<std::string>{shows(0, "main", wants_certificate, "http://site/")}));
  EXPECT_TRUE(desk.backend.clock.timers.empty()) << "a retry was planned";
  desk.wait(120s);
  desk.step("network up");
  EXPECT_EQ(desk.log.size(), 1u) << desk.log.back();
  desk.step("main: press");
  EXPECT_EQ(desk.log.back(), loads(120000, "main", "http://site/"));
  desk.run({"main: loads"});
  EXPECT_FALSE(showing_shell_page(*desk.view("main").recovery));
}

// --- Timers ---------------------------------------------------------------------------------

TEST(ViewRecovery, AnEarlyOrStrayWakeUpMakesNoAttempt) {
  Desk desk;
  TestView& main = desk.view("main");
  desk.run({"main: refused", "main: loads"});
  desk.wait(400ms);
  on_timer_due(*main.recovery);  // woken 600 ms early
  EXPECT_EQ(desk.log.size(), 1u);
  ASSERT_EQ(desk.backend.clock.timers.size(), 1u) << "the early wake-up dropped the planned attempt";
  desk.wait(600ms);
  EXPECT_EQ(desk.log.back(), loads(1000, "main", "http://site/"));
  // A wake-up with the attempt under way or after a success does nothing.
  on_timer_due(*main.recovery);
  desk.step("main: loads");
  on_timer_due(*main.recovery);
  EXPECT_EQ(desk.log.size(), 2u);
}

TEST(ViewRecovery, AViewThatGoesLeavesItsGroupAndItsTimer) {
  Desk desk;
  desk.run({"main: refused", "main: loads", "quick: refused", "quick: loads"});
  desk.views.erase("quick");
  ASSERT_EQ(desk.group.views.size(), 1u);
  EXPECT_EQ(desk.backend.clock.timers.size(), 1u) << "the view's wake-up outlived it";
  desk.step("network up");
  EXPECT_EQ(desk.log.back(), loads(0, "main", "http://site/"));
}

}  // namespace
}  // namespace kestrin::framework
