// The test shells' builder options: the opener records each address on standard output instead
// of launching a browser (and throws for an address that asks it to, as a command that breaks
// would), web views get WebKit's mock capture devices, the test names the files a page's file
// chooser gets (KESTRIN_TEST_CHOOSER_FILES, one path per line; unset: the real chooser opens)
// and the PDF a page's print request writes (KESTRIN_TEST_PRINT_TO; unset: the print dialog
// opens). What the shell did goes to standard output, one line each, for the test to read.
#pragma once

#include "framework/api/app.hpp"

namespace kestrin::testing {

framework::BuilderOptions recording_options();

}  // namespace kestrin::testing
