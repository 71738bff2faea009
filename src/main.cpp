#include "shell/run.hpp"

int main() { kestrin::run(); }
