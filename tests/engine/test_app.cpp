// A minimal application library for the engine tests: its entry records what
// it was given and registers a shutdown hook, through the same entry a real
// application exports.
#include <cstdio>

#include "plovren/engine.h"

extern "C" void PlovrenAppMain(plovren::AppContext* context) {
  std::string args;
  for (const auto& a : context->arguments()) args += "[" + a + "]";
  std::printf("test app entry on UI thread=%d args=%s\n", context->loop().in_loop_thread() ? 1 : 0, args.c_str());
  std::fflush(stdout);
  context->on_shutdown([] {
    std::printf("test app shutdown hook\n");
    std::fflush(stdout);
  });
}
