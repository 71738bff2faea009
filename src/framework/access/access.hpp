// Access control for page calls: the check every call passes before it runs, the glob matching
// of labels and addresses it relies on, and the opener's decision on an outside address.
//
// Everything here is pure: it reads the build-time rules and its arguments and keeps no state,
// so any thread may call it. The rules never change during a run, so no lock is needed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/api/access_rules.hpp"
#include "base/result.hpp"
#include "url/url.hpp"

namespace kestrin::framework::access {

// The scheme of the shell's pages (it serves nothing); pages on it count as local.
inline constexpr std::string_view shell_page_scheme = "kestrin";

// The framework's command for fetching channel data, admitted without a lookup. The bridge has
// no such channel today, so nothing serves this name and a call to it ends as "not found".
inline constexpr std::string_view channel_fetch_command = "plugin:__channel__|fetch";

// --- glob matching ---------------------------------------------------------------------------

// Whether `pattern` matches the whole of `text`, case-sensitively: "*" any run of characters
// ("/" and the empty run included), "?" one character, "[...]" one character of a set with
// ranges ("a-z") and negation ("[!...]" or "[^...]"); a "]" right after the opening (or after
// the negation) is a member, and a "[" without a closing "]" stands for itself. Characters are
// UTF-8 code points. Time is at most proportional to the product of the two lengths.
bool glob_match(std::string_view pattern, std::string_view text);

// --- origin kind -----------------------------------------------------------------------------

enum class OriginKind { local, remote };

// Local when the page has the site address's origin (same scheme, host and port), or uses the
// shell's page scheme. An opaque origin is never the site's, so a site address with an
// opaque origin makes only own-scheme pages local.
OriginKind origin_kind(const url::Url& page, const url::Url& site,
                       std::string_view shell_scheme = shell_page_scheme);

// --- checking a call -------------------------------------------------------------------------

// A page call as the rules see it.
struct CallInfo {
  std::string command;  // "plugin:window|title", "show_main"
  std::string window_label;
  std::string webview_label;
  std::string page_url;  // the calling page's address, as the web view reports it
  std::string key;       // the bridge key the call carried
};

enum class Verdict {
  dropped,   // wrong bridge key: never settle the call; write `message` as one line to stderr
  refused,   // reject the call with `message`
  admitted,  // run it with `scope`
};

struct CheckOutcome {
  Verdict verdict = Verdict::refused;
  std::string message;           // dropped: the stderr line (names no key); refused: rejection
  std::vector<ScopeList> scope;  // admitted service command: see check_call
};

// The grants that admit `command` for this caller, or none: a matching refusal (origin only,
// labels not consulted) gives none; otherwise the grants whose origin condition and label
// condition (a web-view pattern matches, or else a window pattern) the caller meets.
std::optional<std::vector<const Grant*>> lookup_access(const AccessRules& rules,
                                                       std::string_view command,
                                                       std::string_view window_label,
                                                       std::string_view webview_label,
                                                       OriginKind kind, std::string_view page_url);

// Checks one call, in order: bridge key, origin kind, lookup, decision. An admitted service
// command carries the scope lists of its matched grants, in grant order, followed by the
// service-wide list of its service when there is one. A page address that does not parse is
// remote.
CheckOutcome check_call(const AccessRules& rules, const url::Url& site, std::string_view run_key,
                        const CallInfo& call, std::string_view shell_scheme = shell_page_scheme);

// What the checks need of the calling page: its origin kind and its address as the URL standard
// writes it. Fixed for as long as the page's address is, so a caller may keep it per address.
struct CallerPage {
  OriginKind kind = OriginKind::remote;
  std::string address;
};
CallerPage caller_page(std::string_view page_url, const url::Url& site,
                       std::string_view shell_scheme = shell_page_scheme);

// check_call with the caller's page already worked out (caller_page of call.page_url).
CheckOutcome check_call(const AccessRules& rules, std::string_view run_key, const CallInfo& call,
                        const CallerPage& caller);

// "Command <name> not allowed by ACL".
std::string refusal_text(std::string_view command);

// The service a "plugin:<service>|<command>" name belongs to; none for a shell command.
std::optional<std::string_view> service_of(std::string_view command);

// --- opening an outside address --------------------------------------------------------------

// The opener's decision for open_url: refused values of `scopes` first, then allowed values. A
// value ({"url": glob}) matches when its pattern matches the whole address and no program is
// named, so naming a program is always refused. The error is the page's rejection text.
Result<void> open_url_allowed(std::string_view address, const std::optional<std::string>& program,
                              const std::vector<ScopeList>& scopes);

}  // namespace kestrin::framework::access
