#pragma once
// Where the system sends injected keys now, and why it would refuse them:
// Windows only, read on the thread that injects.

#include "service/keyboard_manager.h"

// True when the foreground window belongs to this process: keys sent now
// would land in the relay's own window, where nobody types.
bool foregroundIsOurs();

// Why SendInput was refused a moment ago. Read in this order: another input
// desktop (the lock screen, a prompt for administrator rights) or none that
// may be opened; the foreground window our own; otherwise the refusal is the
// system's guard against a program with lower rights sending keys to one with
// higher (the only other reason SendInput refuses on the user's desktop), and
// the foreground process's integrity level against ours is read to confirm
// it where its token may be opened.
KeyRefusal whyInputIsRefused();
