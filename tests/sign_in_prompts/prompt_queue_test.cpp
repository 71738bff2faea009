// The sign-in prompts' queue driven as the backend drives it: requests from the main window and
// the quick panel in orders the test chooses, the user's answers, and a record of what the queue
// asked of the backend and of each request's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/sign_in_prompts/prompt_queue.hpp"

namespace kestrin::framework {
namespace {

SignInRequest proxy(const std::string& realm = "Hospital proxy") {
  SignInRequest r;
  r.by = AskedBy::proxy;
  r.host = "proxy.ward";
  r.port = 3128;
  r.realm = realm;
  return r;
}

SignInRequest site(const std::string& realm = "Reports") {
  SignInRequest r;
  r.by = AskedBy::site;
  r.host = "reports.ward";
  r.port = 443;
  r.realm = realm;
  r.encrypted = true;
  return r;
}

struct Desk {
  SignInPrompts prompts;
  std::vector<std::string> log;  // "show <realm>", "close", "reload panel", "<name>: <answer>"
  std::vector<PromptId> shown;

  Desk() {
    prompts.show = [this](PromptId id, const SignInRequest& r) {
      shown.push_back(id);
      log.push_back("show " + r.realm + (r.retry ? " (again)" : ""));
    };
    prompts.close = [this](PromptId) { log.push_back("close"); };
    prompts.reload_panel = [this] { log.push_back("reload panel"); };
  }
  std::uint64_t ask(const std::string& name, const SignInRequest& r, AskingWindow from = AskingWindow::main) {
    return framework::ask(prompts, r, from, [this, name](const Credentials* c) {
      log.push_back(name + ": " + (c ? c->user + "/" + c->password : std::string("cancelled")));
    });
  }
  void answer(const char* user, const char* password) {
    Credentials c{user, password, false};
    answer_prompt(prompts, shown.back(), &c);
  }
  void cancel() { answer_prompt(prompts, shown.back(), nullptr); }
};

using Log = std::vector<std::string>;

TEST(SignInPrompts, OnePromptAtATimeInTheOrderAsked) {
  Desk desk;
  desk.ask("main", proxy());
  desk.ask("main", site());
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy"}));
  desk.answer("ana", "pw1");
  desk.cancel();
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "main: ana/pw1", "show Reports", "main: cancelled"}));
  EXPECT_FALSE(prompt_pending(desk.prompts));
}

TEST(SignInPrompts, TheSamePlaceIsAskedOnceAndAnsweredForEveryRequest) {
  Desk desk;
  desk.ask("a", site());
  desk.ask("b", site());                               // another view, the same place
  desk.ask("panel", site(), AskingWindow::panel);      // the panel waits for the main window
  desk.ask("other realm", site("Archive"));            // same host, another realm: its own prompt
  desk.answer("ana", "pw1");
  EXPECT_EQ(desk.log, (Log{"show Reports", "a: ana/pw1", "b: ana/pw1", "panel: ana/pw1", "show Archive"}));
}

TEST(SignInPrompts, AProxyAndASiteOnTheSameHostAreTwoPlaces) {
  Desk desk;
  SignInRequest as_site = proxy();
  as_site.by = AskedBy::site;
  desk.ask("p", proxy());
  desk.ask("s", as_site);
  desk.cancel();
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "p: cancelled", "show Hospital proxy"}));
}

TEST(SignInPrompts, ACancelReachesEveryRequestForThePlace) {
  Desk desk;
  desk.ask("a", proxy());
  desk.ask("panel", proxy(), AskingWindow::panel);
  desk.cancel();
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "a: cancelled", "panel: cancelled"}));
}

TEST(SignInPrompts, ARetryWaitingToBeShownSaysTheAnswerWasNotAccepted) {
  Desk desk;
  desk.ask("a", site());
  SignInRequest again = proxy();
  again.retry = true;
  desk.ask("b", proxy());
  desk.ask("c", again);  // joins b's, not yet shown
  desk.answer("ana", "wrong");
  EXPECT_EQ(desk.log.back(), "show Hospital proxy (again)");
}

// The panel never shows a prompt of its own: its request is asked in the main window's prompt.
// After the user cancelled that place, the panel's requests for it are cancelled at once (no
// prompt coming back for a page in the background), and its page is loaded again when the main
// window's page commits after a sign-in, once.
TEST(SignInPrompts, APanelRequestIsAskedInTheMainPromptAndHeldBackAfterACancel) {
  Desk desk;
  desk.ask("panel", proxy(), AskingWindow::panel);
  desk.ask("main", proxy());
  desk.cancel();
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "panel: cancelled", "main: cancelled"}));

  desk.ask("panel again", proxy(), AskingWindow::panel);
  desk.ask("panel other realm", proxy("Archive proxy"), AskingWindow::panel);  // not declined: asked
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "panel: cancelled", "main: cancelled", "panel again: cancelled",
                           "show Archive proxy"}));
  desk.answer("ana", "pw0");
  on_main_page_committed(desk.prompts);  // answered, but for the panel's other place only: no reload
  EXPECT_EQ(desk.log.back(), "panel other realm: ana/pw0");

  desk.ask("main", proxy());
  desk.cancel();  // a cancel is no sign-in
  on_main_page_committed(desk.prompts);
  EXPECT_EQ(desk.log.back(), "main: cancelled");

  desk.ask("main", proxy());
  desk.answer("ana", "pw1");
  on_main_page_committed(desk.prompts);
  on_main_page_committed(desk.prompts);
  EXPECT_EQ(desk.log.back(), "reload panel");
  EXPECT_EQ(std::count(desk.log.begin(), desk.log.end(), "reload panel"), 1);

  // Signed in: the panel's next request for the place is asked again.
  desk.ask("panel", proxy(), AskingWindow::panel);
  EXPECT_EQ(desk.log.back(), "show Hospital proxy");
}

TEST(SignInPrompts, NoReloadOfThePanelWhenItWaitedForTheAnswer) {
  Desk desk;
  desk.ask("main", proxy());
  desk.ask("panel", proxy(), AskingWindow::panel);
  desk.answer("ana", "pw1");
  on_main_page_committed(desk.prompts);
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "main: ana/pw1", "panel: ana/pw1"}));
}

TEST(SignInPrompts, AWithdrawnRequestGetsNoAnswerAndItsPromptGoesWhenNobodyWaits) {
  Desk desk;
  auto a = desk.ask("a", proxy());
  auto panel = desk.ask("panel", proxy(), AskingWindow::panel);
  desk.ask("s", site());
  withdraw(desk.prompts, a);
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy"}));  // the panel still waits
  withdraw(desk.prompts, panel);
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "close", "show Reports"}));
  // An answer to the prompt that went is nobody's.
  answer_prompt(desk.prompts, desk.shown.front(), nullptr);
  EXPECT_TRUE(prompt_pending(desk.prompts));
  withdraw(desk.prompts, 12345);  // unknown: nothing
  EXPECT_EQ(desk.log.size(), 3u);
}

TEST(SignInPrompts, WithdrawingAQueuedRequestClosesNothingShown) {
  Desk desk;
  desk.ask("p", proxy());
  auto s = desk.ask("s", site());
  withdraw(desk.prompts, s);
  desk.cancel();
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "p: cancelled"}));
  EXPECT_FALSE(prompt_pending(desk.prompts));
}

// Another prompt's turn (a certificate's choice) stands in the same line as the sign-ins.
TEST(SignInPrompts, TurnsTakeTheirPlaceInTheSameLine) {
  Desk desk;
  desk.ask("p", proxy());
  PromptId turn = take_turn(desk.prompts, [&desk](PromptId) { desk.log.push_back("turn starts"); });
  desk.ask("s", site());
  desk.cancel();
  EXPECT_EQ(desk.log, (Log{"show Hospital proxy", "p: cancelled", "turn starts"}));
  answer_prompt(desk.prompts, turn, nullptr);  // a turn is not answered as a prompt
  EXPECT_EQ(desk.log.back(), "turn starts");
  end_turn(desk.prompts, turn);
  end_turn(desk.prompts, turn);  // twice: nothing more
  EXPECT_EQ(desk.log.back(), "show Reports");

  // On an empty queue a turn starts at once, and may end from inside its start.
  desk.cancel();
  take_turn(desk.prompts, [&](PromptId now) {
    desk.log.push_back("quick turn");
    end_turn(desk.prompts, now);
  });
  EXPECT_EQ(desk.log.back(), "quick turn");
  desk.ask("p2", proxy());
  EXPECT_EQ(desk.log.back(), "show Hospital proxy");
}

// The platform may ask again from inside an answer (a wrong password): the new request queues
// behind what is already there, and is shown in its turn.
TEST(SignInPrompts, ARequestMadeFromInsideAnAnswerIsQueued) {
  Desk desk;
  SignInRequest again = site();
  again.retry = true;
  framework::ask(desk.prompts, site(), AskingWindow::main, [&](const Credentials* c) {
    desk.log.push_back("main: " + std::string(c ? c->password : "cancelled"));
    desk.ask("main again", again);
  });
  desk.ask("p", proxy());
  desk.answer("ana", "wrong");
  EXPECT_EQ(desk.log, (Log{"show Reports", "main: wrong", "show Hospital proxy"}));
  desk.cancel();
  EXPECT_EQ(desk.log.back(), "show Reports (again)");
}

}  // namespace
}  // namespace kestrin::framework
