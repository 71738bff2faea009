// The check that every page call passes before it runs: bridge key, origin kind, lookup in the
// refusal and grant tables, decision.
#include <string>

#include "framework/access/access.hpp"

namespace kestrin::framework::access {
namespace {

bool meets_origin(const Grant& grant, OriginKind kind, std::string_view page_url) {
  if (grant.local) return kind == OriginKind::local;
  if (kind != OriginKind::remote) return false;
  for (const std::string& pattern : grant.remote_urls)
    if (glob_match(pattern, page_url)) return true;
  return false;
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const std::string& pattern : patterns)
    if (glob_match(pattern, label)) return true;
  return false;
}

bool meets_labels(const Grant& grant, std::string_view window_label,
                  std::string_view webview_label) {
  return any_matches(grant.webviews, webview_label) || any_matches(grant.windows, window_label);
}

const std::vector<Grant>* find(const std::map<std::string, std::vector<Grant>>& table,
                               std::string_view command) {
  const auto it = table.find(std::string(command));
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

std::string refusal_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::optional<std::string_view> service_of(std::string_view command) {
  constexpr std::string_view prefix = "plugin:";
  if (!command.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = command.substr(prefix.size());
  return rest.substr(0, rest.find('|'));
}

std::optional<std::vector<const Grant*>> lookup_access(const AccessRules& rules,
                                                       std::string_view command,
                                                       std::string_view window_label,
                                                       std::string_view webview_label,
                                                       OriginKind kind, std::string_view page_url) {
  if (const auto* refusals = find(rules.refusals, command))
    for (const Grant& grant : *refusals)
      if (meets_origin(grant, kind, page_url)) return std::nullopt;

  std::vector<const Grant*> matched;
  if (const auto* grants = find(rules.grants, command))
    for (const Grant& grant : *grants)
      if (meets_origin(grant, kind, page_url) && meets_labels(grant, window_label, webview_label))
        matched.push_back(&grant);
  if (matched.empty()) return std::nullopt;
  return matched;
}

CallerPage caller_page(std::string_view page_url, const url::Url& site, std::string_view shell_scheme) {
  const auto page = url::parse(page_url);
  if (!page) return {OriginKind::remote, std::string(page_url)};
  return {origin_kind(page.value(), site, shell_scheme), page->href()};
}

CheckOutcome check_call(const AccessRules& rules, const url::Url& site, std::string_view run_key,
                        const CallInfo& call, std::string_view shell_scheme) {
  if (call.key != run_key) return check_call(rules, run_key, call, CallerPage{});
  return check_call(rules, run_key, call, caller_page(call.page_url, site, shell_scheme));
}

CheckOutcome check_call(const AccessRules& rules, std::string_view run_key, const CallInfo& call,
                        const CallerPage& caller) {
  if (call.key != run_key) {
    // Neither key goes into the line: standard error may end up in logs that others read. The
    // command name is the page's text, so it stays out too and the line stays one line.
    return {
        Verdict::dropped,
        "kestrin: dropped a page call from window \"" + call.window_label + "\": wrong bridge key",
        {}};
  }

  const OriginKind kind = caller.kind;
  const std::string& page_address = caller.address;

  if (call.command == channel_fetch_command) return {Verdict::admitted, {}, {}};

  const auto service = service_of(call.command);
  if (!service && kind == OriginKind::local && !rules.own_commands_checked)
    return {Verdict::admitted, {}, {}};

  const auto matched =
      lookup_access(rules, call.command, call.window_label, call.webview_label, kind, page_address);
  if (!matched) return {Verdict::refused, refusal_text(call.command), {}};

  CheckOutcome outcome{Verdict::admitted, {}, {}};
  if (service) {
    for (const Grant* grant : *matched) {
      if (!grant->scope) continue;
      const auto it = rules.scopes.find(*grant->scope);
      if (it != rules.scopes.end()) outcome.scope.push_back(it->second);
    }
    const auto it = rules.service_scopes.find(std::string(*service));
    if (it != rules.service_scopes.end()) outcome.scope.push_back(it->second);
  }
  return outcome;
}

}  // namespace kestrin::framework::access
