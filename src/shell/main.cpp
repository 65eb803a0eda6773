/*
 * Entry point; the process exit code is whatever orvane::shell::run returns.
 */
#include "shell/run.hpp"

int main() { return orvane::shell::run(); }
