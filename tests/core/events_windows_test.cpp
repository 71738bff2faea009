// Events and windows in the core: which pages an event reaches, what goes with a window, and
// the thread rule: on the main thread an operation acts before returning, from any other thread
// it waits in the loop's queue and acts there in the order issued.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/backends/headless/headless.hpp"

namespace kestrin::framework {
namespace {

using Calls = std::vector<std::string>;

struct App {
  AppHandle app = headless::make_app();
  headless::Headless& backend = headless::backend_of(app);

  explicit App(std::initializer_list<const char*> labels) {
    auto address = url::parse("https://h.example/");
    for (const char* label : labels) EXPECT_TRUE(create_window(app, label, address.value(), WindowAttributes{}).ok());
    (void)backend.take_log();
  }
  // Work still queued holds the application: closing breaks those handles.
  ~App() { headless::close(app); }
  App(const App&) = delete;
  App& operator=(const App&) = delete;
};

TEST(Events, ReachTheListenersTheirTargetNames) {
  struct Case {
    const char* name;
    std::optional<std::string> target;  // none: emit to all
    Calls reached;
  };
  const Case cases[] = {
      {"to_all", std::nullopt, {"event main e 1", "event quick e 1"}},
      // Sent to "quick": its own pages, and listeners elsewhere that asked for what is sent there.
      {"to_quick", "quick", {"event main e 1", "event quick e 1"}},
      {"to_main", "main", {"event main e 1"}},
      {"to_nobody", "other", {}},
  };
  for (const Case& c : cases) {
    App a{"main", "quick"};
    headless::listen(a.app, "main", "e");
    headless::listen(a.app, "main", "e", "quick");  // the same page, one script for both
    headless::listen(a.app, "quick", "e");
    headless::listen(a.app, "quick", "other-event");
    if (c.target) ASSERT_TRUE(emit_to(a.app, *c.target, "e", 1).ok());
    else ASSERT_TRUE(emit(a.app, "e", 1).ok());
    EXPECT_EQ(a.backend.take_log(), c.reached) << c.name;
  }
}

TEST(Events, APageGetsOneScriptWithEveryCallbackThatListens) {
  App a{"main"};
  headless::listen(a.app, "main", "e");
  headless::listen(a.app, "main", "e", "main");
  ASSERT_TRUE(emit_to(a.app, "main", "e", nullptr).ok());
  ASSERT_EQ(a.backend.pages.at("main").scripts.size(), 1u);
  EXPECT_NE(a.backend.pages.at("main").scripts[0].find(",[[1,1],[1,2]])"), std::string::npos);
}

// What a page's standing request for its events receives: each answer in turn, parsed.
struct EventsPage {
  std::vector<std::string> answers;
  bool request(App& a, const char* label = "main") {
    return core::wait_for_events(*a.app.state, label, [this](std::string text) { answers.push_back(std::move(text)); });
  }
  nlohmann::json answer(std::size_t i) const { return nlohmann::json::parse(answers.at(i)); }
};

TEST(EventsAsData, OnlyTheBridgeScriptsOwnFrameWithTheRunsKeyIsARequest) {
  struct Case {
    const char* posted;
    bool request;
  };
  const Case cases[] = {
      {R"({"events":"key"})", true},
      {R"({"events":"kez"})", false},
      {R"({"events":"ke"})", false},
      {R"({"events":"keyy"})", false},
      {R"({"events":""})", false},
      {R"({"events":"key"} )", false},
      {R"( {"events":"key"})", false},
      {R"({"events": "key"})", false},
      {R"({"key":"key","cmd":"plugin:event|listen","args":{}})", false},
      {"", false},
  };
  App a{"main"};
  for (const Case& c : cases) EXPECT_EQ(core::is_events_request(*a.app.state, c.posted), c.request) << c.posted;
}

TEST(EventsAsData, APageThatAskedGetsItsEventsAsAnAnswerInOrderAndNoScript) {
  App a{"main", "quick"};
  headless::listen(a.app, "main", "e");
  headless::listen(a.app, "main", "e", "main");
  headless::listen(a.app, "quick", "e");
  EventsPage page;
  ASSERT_TRUE(page.request(a));

  ASSERT_TRUE(emit(a.app, "e", 1).ok());
  ASSERT_EQ(page.answers.size(), 1u) << "a waiting request is answered at once";
  EXPECT_EQ(page.answer(0), nlohmann::json::parse(R"([["e", 1, [[1, 1]]]])"));

  // Events due while no request waits are kept, all of them, and go with the next request.
  ASSERT_TRUE(emit(a.app, "e", 2).ok());
  ASSERT_TRUE(emit_to(a.app, "main", "e", 3).ok());
  ASSERT_TRUE(emit(a.app, "other", 4).ok());
  EXPECT_EQ(page.answers.size(), 1u);
  ASSERT_TRUE(page.request(a));
  ASSERT_EQ(page.answers.size(), 2u);
  EXPECT_EQ(page.answer(1), nlohmann::json::parse(R"([["e", 2, [[1, 1]]], ["e", 3, [[1, 1], [1, 2]]]])"));

  // Nothing was due: the request waits.
  ASSERT_TRUE(page.request(a));
  EXPECT_EQ(page.answers.size(), 2u);
  EXPECT_TRUE(a.backend.pages.at("main").scripts.empty()) << "no event went to the page as a script";
  EXPECT_EQ(a.backend.pages.at("quick").scripts.size(), 2u) << "a page that never asked gets scripts";
  EXPECT_FALSE(core::wait_for_events(*a.app.state, "gone", [](std::string) { ADD_FAILURE(); }));
}

TEST(EventsAsData, APayloadsTextsArriveAsTheyWereSentAndStayData) {
  // Texts that would end or change a script around them, and bytes that are not UTF-8.
  const std::string texts[] = {
      "</script><script>alert(1)</script>", "\u2028\u2029", std::string("nul\0byte", 8), "\"]);throw 1;//",
      "\\u0000 \\\" \\\\", "\xed\xa0\x80 lone surrogate", "\xff\xfe not UTF-8",
  };
  for (const std::string& text : texts) {
    App a{"main"};
    headless::listen(a.app, "main", "e");
    EventsPage page;
    ASSERT_TRUE(page.request(a));
    ASSERT_TRUE(emit(a.app, "e", nlohmann::json{{"text", text}}).ok());
    ASSERT_EQ(page.answers.size(), 1u);
    EXPECT_EQ(page.answers[0].find('\0'), std::string::npos) << "a NUL travels escaped";
    const nlohmann::json delivered = page.answer(0);
    const auto replace = nlohmann::json::error_handler_t::replace;
    EXPECT_EQ(delivered[0][1]["text"].get<std::string>(),
              nlohmann::json::parse(nlohmann::json(text).dump(-1, ' ', false, replace)).get<std::string>())
        << "text as sent, bytes that are not UTF-8 as U+FFFD";
  }
}

TEST(EventsAsData, AWindowBeingShownHoldsItsEventsAndANewDocumentDropsThem) {
  App a{"main"};
  headless::listen(a.app, "main", "e");
  EventsPage page;
  ASSERT_TRUE(page.request(a));
  core::hold_scripts_until_shown(a.app, *core::find_entry(*a.app.state, "main"));
  ASSERT_TRUE(emit(a.app, "e", 1).ok());
  ASSERT_TRUE(emit(a.app, "e", 2).ok());
  EXPECT_TRUE(page.answers.empty()) << "held while the window is being shown";
  core::release_held_scripts(*a.app.state, "main");
  ASSERT_EQ(page.answers.size(), 1u);
  EXPECT_EQ(page.answer(0), nlohmann::json::parse(R"([["e", 1, [[1, 1]]], ["e", 2, [[1, 1]]]])"));

  // A new document: the old one's request and what was due to it are gone, and the new one
  // gets scripts until its bridge script asks.
  ASSERT_TRUE(page.request(a));
  core::forget_listeners(*a.app.state, "main");
  headless::listen(a.app, "main", "e");
  ASSERT_TRUE(emit(a.app, "e", 3).ok());
  EXPECT_EQ(page.answers.size(), 1u);
  EXPECT_EQ(a.backend.take_log(), Calls{"event main e 3"});
}

TEST(EventsAsData, AShownWindowsHeldScriptsRunBeforeTheEventsDueToItsRequest) {
  // Shown from hidden: an event sent before the page asks for its events is held as a script,
  // the events sent after it as the request's answer. Released once the loop is idle, they
  // reach the page in the order they were sent.
  App a{"main"};
  headless::listen(a.app, "main", "e");
  ASSERT_TRUE(hide(Window{a.app, "main"}).ok());
  ASSERT_TRUE(show(Window{a.app, "main"}).ok());
  ASSERT_TRUE(emit(a.app, "e", 1).ok());
  ASSERT_TRUE(core::wait_for_events(*a.app.state, "main",
                                    [&](std::string text) { a.backend.record("answer " + text); }));
  ASSERT_TRUE(emit(a.app, "e", 2).ok());
  ASSERT_TRUE(emit(a.app, "e", 3).ok());
  EXPECT_EQ(a.backend.take_log(), (Calls{"hide main", "show main"})) << "nothing reaches the page while it is being shown";

  a.backend.run_pending();
  EXPECT_EQ(a.backend.take_log(), (Calls{"event main e 1", R"(answer [["e",2,[[1,1]]],["e",3,[[1,1]]]])"}));
}

TEST(EventsAsData, ABigEventGoesAsAScriptOnlyWhenNothingSentBeforeItWaits) {
  const std::string big(256 * 1024, 'x');
  struct Case {
    const char* name;
    bool small_first;   // a small event is due, its request not yet back
    bool being_shown;
    bool as_script;
  };
  const Case cases[] = {
      {"nothing_due", false, false, true},
      {"a_smaller_one_due", true, false, false},
      {"window_being_shown", false, true, false},
  };
  for (const Case& c : cases) {
    App a{"main"};
    headless::listen(a.app, "main", "e");
    EventsPage page;
    ASSERT_TRUE(page.request(a));
    ASSERT_TRUE(emit(a.app, "e", "first").ok());  // answers the request: none waits now
    if (c.small_first) {
      ASSERT_TRUE(emit(a.app, "e", "second").ok());
    } else {
      ASSERT_TRUE(page.request(a));
    }
    if (c.being_shown) core::hold_scripts_until_shown(a.app, *core::find_entry(*a.app.state, "main"));
    ASSERT_TRUE(emit(a.app, "e", big).ok());
    (void)a.backend.take_log();
    EXPECT_EQ(a.backend.pages.at("main").scripts.size(), c.as_script ? 1u : 0u) << c.name;
    if (c.being_shown) core::release_held_scripts(*a.app.state, "main");
    if (c.small_first) {
      ASSERT_TRUE(page.request(a));
    }
    if (c.as_script) {
      EXPECT_EQ(page.answers.size(), 1u) << c.name;
      continue;
    }
    ASSERT_EQ(page.answers.size(), 2u) << c.name;
    const nlohmann::json due = page.answer(1);
    ASSERT_EQ(due.size(), c.small_first ? 2u : 1u) << c.name;
    if (c.small_first) {
      EXPECT_EQ(due[0][1], "second") << c.name << ": in the order sent";
    }
    EXPECT_EQ(due.back()[1], big) << c.name;
  }
}

TEST(EventsAsData, ALaterRequestReplacesTheOneThatWaits) {
  App a{"main"};
  headless::listen(a.app, "main", "e");
  EventsPage first, second;
  ASSERT_TRUE(first.request(a));
  ASSERT_TRUE(second.request(a));
  ASSERT_TRUE(emit(a.app, "e", 1).ok());
  EXPECT_TRUE(first.answers.empty());
  EXPECT_EQ(second.answers.size(), 1u);
}

TEST(Windows, AWindowThatGoesTakesItsLabelAndItsPagesListenersWithIt) {
  App a{"main", "quick"};
  headless::listen(a.app, "quick", "e");
  ASSERT_TRUE(get_window(a.app, "quick"));

  core::forget_window(*a.app.state, "quick");

  EXPECT_FALSE(get_window(a.app, "quick"));
  EXPECT_TRUE(a.app.state->listeners.empty());
  EXPECT_FALSE(show(Window{a.app, "quick"}).ok()) << "no window labelled quick";
  EXPECT_EQ(a.backend.take_log(), Calls{});
}

TEST(Windows, ALabelIsTakenOnce) {
  App a{"main"};
  auto address = url::parse("https://h.example/");
  EXPECT_FALSE(create_window(a.app, "main", address.value(), WindowAttributes{}).ok());
  EXPECT_EQ(a.backend.take_log(), Calls{});
}

TEST(Threads, OffTheMainThreadOperationsWaitInTheQueueAndActInOrder) {
  App a{"main", "quick"};
  headless::listen(a.app, "quick", "e");
  std::thread worker([&] {
    ASSERT_TRUE(get_window(a.app, "quick")) << "the labels are for every thread";
    EXPECT_TRUE(hide(Window{a.app, "quick"}).ok());
    EXPECT_TRUE(emit_to(a.app, "quick", "e", "late").ok());
    EXPECT_TRUE(set_position(Window{a.app, "main"}, 5, 6).ok());
    EXPECT_TRUE(hide(Window{a.app, "gone"}).ok()) << "checked when it runs";
  });
  worker.join();
  EXPECT_EQ(a.backend.take_log(), (Calls{"post", "post", "post", "post"}));

  a.backend.run_pending();
  EXPECT_EQ(a.backend.take_log(), (Calls{"hide quick", R"(event quick e "late")", "move main 5 6"}));

  // On the main thread the same operations act at once.
  EXPECT_TRUE(set_position(Window{a.app, "main"}, 1, 2).ok());
  EXPECT_FALSE(hide(Window{a.app, "gone"}).ok());
  EXPECT_EQ(a.backend.take_log(), Calls{"move main 1 2"});
}

TEST(Threads, ADefinitionResolvesAgainstTheSiteAndGetsTheStandardMenu) {
  Builder builder;
  builder.context.frontend.kind = FrontendKind::url;
  builder.context.frontend.url = "https://h.example/app/";
  AppHandle app = headless::make_app(std::move(builder));
  WindowDefinition definition;
  definition.label = "main";
  definition.url = "index.html";
  WindowDefinition settings = definition;
  settings.label = "settings";
  settings.url = "settings/page";
  ASSERT_TRUE(create_window(app, definition, DownloadHook()).ok());
  ASSERT_TRUE(create_window(app, settings, DownloadHook()).ok());
  EXPECT_EQ(headless::backend_of(app).take_log(),
            (Calls{"create main", "load main https://h.example/app/", "create settings",
                   "load settings https://h.example/app/settings/page"}));
  EXPECT_TRUE(headless::backend_of(app).pages.at("main").plan.standard_menu);
}

}  // namespace
}  // namespace kestrin::framework
