// An application library for the host's window tests. Its entry sets no
// window options and shows nothing, so the host's window keeps the place and
// size it was created with.
#include "plovren/engine.h"

extern "C" void PlovrenAppMain(plovren::AppContext*) {}
