// WebKit's and GIO's load errors as the recovery reads them: what is no failure of the site at
// all must never put the shell's page over the view, and what is one names its problem.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "framework/backends/gtk/load_errors.hpp"

namespace kestrin::framework {
namespace {

struct ErrorCase {
  const char* what;
  GQuark (*domain)();
  int code;
  LoadEnd end;
  Problem problem;
};

GQuark io() { return G_IO_ERROR; }
GQuark resolver() { return G_RESOLVER_ERROR; }
GQuark tls() { return G_TLS_ERROR; }
GQuark network() { return WEBKIT_NETWORK_ERROR; }
GQuark policy() { return WEBKIT_POLICY_ERROR; }
GQuark plugin() { return WEBKIT_PLUGIN_ERROR; }
GQuark download() { return WEBKIT_DOWNLOAD_ERROR; }

const ErrorCase cases[] = {
    {"WebKit's cancelled load", network, WEBKIT_NETWORK_ERROR_CANCELLED, LoadEnd::cancelled, Problem::other},
    {"GIO's cancelled operation", io, G_IO_ERROR_CANCELLED, LoadEnd::cancelled, Problem::other},
    {"a plug-in taking the load over", plugin, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, LoadEnd::cancelled,
     Problem::other},
    {"a download's own error", download, WEBKIT_DOWNLOAD_ERROR_NETWORK, LoadEnd::cancelled, Problem::other},
    {"a response turned into a download", policy, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
     LoadEnd::diverted, Problem::other},
    {"a refused connection", io, G_IO_ERROR_CONNECTION_REFUSED, LoadEnd::failed, Problem::connection_refused},
    {"a name not found", resolver, G_RESOLVER_ERROR_NOT_FOUND, LoadEnd::failed, Problem::name_not_found},
    {"a host not found", io, G_IO_ERROR_HOST_NOT_FOUND, LoadEnd::failed, Problem::name_not_found},
    {"a time-out", io, G_IO_ERROR_TIMED_OUT, LoadEnd::failed, Problem::timed_out},
    {"no route to the network", io, G_IO_ERROR_NETWORK_UNREACHABLE, LoadEnd::failed, Problem::offline},
    {"no route to the host", io, G_IO_ERROR_HOST_UNREACHABLE, LoadEnd::failed, Problem::offline},
    {"an answer cut off", io, G_IO_ERROR_PARTIAL_INPUT, LoadEnd::failed, Problem::connection_lost},
    {"a connection closed", io, G_IO_ERROR_CONNECTION_CLOSED, LoadEnd::failed, Problem::connection_lost},
    {"WebKit's transport error", network, WEBKIT_NETWORK_ERROR_TRANSPORT, LoadEnd::failed, Problem::connection_lost},
    {"a TLS handshake failure", tls, G_TLS_ERROR_HANDSHAKE, LoadEnd::failed, Problem::not_private},
    {"GIO's own want of the user's certificate", tls, G_TLS_ERROR_CERTIFICATE_REQUIRED, LoadEnd::failed,
     Problem::certificate_required},
    {"another I/O error", io, G_IO_ERROR_FAILED, LoadEnd::failed, Problem::other},
    {"a navigation the policy refused otherwise", policy, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, LoadEnd::failed,
     Problem::other},
};

TEST(LoadErrors, ReadAsTheRecoveryNeedsThem) {
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    GError* error = g_error_new_literal(c.domain(), c.code, "text");
    LoadFailure failure = read_load_error(error);
    g_error_free(error);
    EXPECT_EQ(failure.end, c.end);
    if (c.end == LoadEnd::failed) {
      EXPECT_EQ(failure.problem, c.problem);
    }
  }
}

}  // namespace
}  // namespace kestrin::framework
