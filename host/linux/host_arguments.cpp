/*
 * Walks the arguments once from left to right, folding both spellings of the key option into one
 * form and stopping at the first fault, so a caller tests error before it uses entry_arguments.
 */
#include "host_arguments.h"

HostArguments ParseHostArguments(const std::vector<std::string>& arguments) {
  HostArguments parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || !argument.starts_with("--")) {
      parsed.entry_arguments.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    std::string value;
    if (argument == "--keys") {
      if (i + 1 == arguments.size()) {
        parsed.error = "--keys needs a value";
        return parsed;
      }
      // Stepping i past the value keeps the loop from handling it a second time: --keys print
      // yields only --keys=print.
      value = arguments[++i];
    } else if (argument.starts_with("--keys=")) {
      value = argument.substr(7);
    } else {
      parsed.error = "unknown option " + argument;
      return parsed;
    }
    if (value != "print" && value != "system") {
      parsed.error = "--keys takes print or system, not \"" + value + "\"";
      return parsed;
    }
    parsed.entry_arguments.push_back("--keys=" + value);
  }
  return parsed;
}
