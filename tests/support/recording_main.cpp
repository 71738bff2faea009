// A test shell: the product's shell with the recording stand-ins in its builder options.
#include "shell/run.hpp"
#include "recording_options.hpp"

int main() { kestrin::run(kestrin::testing::recording_options()); }
