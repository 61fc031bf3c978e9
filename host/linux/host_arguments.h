#pragma once
// The Linux host's command line. Its own option is `--keys print|system`,
// given as one argument (`--keys=print`) or two (`--keys print`); the
// application reads it as `--keys=<value>`. Any other argument starting with
// `--` is an option this host does not know, which is refused rather than
// ignored (a mistyped `--keys` would otherwise type for real). Every other
// argument, and everything after `--`, is passed on to the application as
// it is.

#include <string>
#include <vector>

struct HostArguments {
  std::vector<std::string> entry_arguments;  // for the application
  std::string error;                         // empty when the command line is valid
};

HostArguments ParseHostArguments(const std::vector<std::string>& arguments);

// The one line that describes the command line, with its newline.
constexpr const char kHostUsage[] = "usage: korvel_ai_hid_plugin [--keys print|system] [application arguments...]\n";
