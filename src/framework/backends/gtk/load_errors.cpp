#include "framework/backends/gtk/load_errors.hpp"

#include <gio/gio.h>

#include "framework/backends/gtk/compat/gtk_compat.hpp"
#include "framework/backends/gtk/compat/webkit_compat.hpp"

namespace kestrin::framework {
namespace {

// Errors that are not failures of the site: a load replaced by another, content the view takes
// over itself (gtk::load_taken_over), a download's own error. (WebKit's own page for them says
// "Operation was cancelled" over what the view shows.)
bool cancelled(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
         gtk::load_taken_over(error) ||
         error->domain == WEBKIT_DOWNLOAD_ERROR;
}

Problem problem_of(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return Problem::name_not_found;
  // The site's refusal for want of the user's certificate is no fault of the site's own.
  if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED)) return Problem::certificate_required;
  if (error->domain == G_TLS_ERROR) return Problem::not_private;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return Problem::connection_refused;
      case G_IO_ERROR_HOST_NOT_FOUND: return Problem::name_not_found;
      case G_IO_ERROR_TIMED_OUT: return Problem::timed_out;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return Problem::offline;
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PARTIAL_INPUT:  // the server hung up before its answer was complete
      case G_IO_ERROR_NOT_CONNECTED: return Problem::connection_lost;
      default: return Problem::other;
    }
  }
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)) return Problem::connection_lost;
  return Problem::other;
}

}  // namespace

LoadFailure read_load_error(const GError* error) {
  LoadFailure failure;
  if (!error) return failure;
  if (cancelled(error)) {
    failure.end = LoadEnd::cancelled;
  } else if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                             WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    failure.end = LoadEnd::diverted;
  } else {
    failure.problem = problem_of(error);
  }
  return failure;
}

}  // namespace kestrin::framework
