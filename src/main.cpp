#include "lib/run.hpp"

int main() { kestrin::run(); }
