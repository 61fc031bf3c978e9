// Prints what the host's argument collection makes of this process's command
// line: "count=N", then one "i=<UTF-8 bytes in hex>" line per argument, so
// that empty and non-ASCII arguments reach the test unambiguously.
#include <cstdio>

#include "utils.h"

int main() {
  const auto arguments = CollectEntryArguments();
  std::printf("count=%zu\n", arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::printf("%zu=", i);
    for (unsigned char byte : arguments[i]) std::printf("%02x", byte);
    std::printf("\n");
  }
  return 0;
}
