// Events and windows in the core: which pages an event reaches, what goes with a window, and
// the thread rule: on the main thread an operation acts before returning, from any other thread
// it waits in the loop's queue and acts there in the order issued.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/headless/headless.hpp"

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
