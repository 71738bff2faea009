// The prompts of a site's request for the user's certificate: the choice of a certificate and
// the token's PIN, each a dialog modal to the window that owns it. Drawn once for both GTK
// versions (certificate_prompts.cpp, its few differing calls in compat/dialog_compat.hpp); what they
// say comes from the core.
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/backends/gtk/compat/gtk_compat.hpp"

#include "framework/core/client_certificates/client_certificates.hpp"

namespace kestrin::framework {

// The user's answer to the certificate prompt: the line chosen, or none ("No certificate",
// Escape, the window closed).
using CertificateChoiceDone = std::function<void(std::optional<std::size_t> chosen)>;
// The PIN typed, or nullptr when the user cancelled (Cancel, Escape, the window closed). The text
// lives only for the call: it is wiped from the field right after.
using PinDone = std::function<void(const char* pin)>;

// Shows the certificate prompt over parent; the first line is selected (Return uses it). done
// runs once, unless the prompt is closed with close_prompt first.
GtkWindow* show_certificate_prompt(GtkWindow* parent, const std::string& product, const CertificatePromptText& text,
                                   const std::vector<CertificateLine>& lines, CertificateChoiceDone done);

// Shows the PIN prompt over parent: one labelled, hidden field; Return signs in, Escape cancels.
GtkWindow* show_pin_prompt(GtkWindow* parent, const std::string& product, const PinPromptText& text, PinDone done);

// Closes a prompt that is no longer needed (the request went away) without running its done.
void close_prompt(GtkWindow* prompt);

}  // namespace kestrin::framework
