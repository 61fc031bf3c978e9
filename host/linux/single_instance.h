#pragma once
// One copy of the program per X display (a user's session). The running
// copy owns an X selection with its top-level window; the server gives the
// selection up by itself when that window or the copy's connection goes, so
// a copy that crashed leaves nothing behind that blocks the next start. A
// second start finds the owner, brings its window forward (mapped again if it
// was iconified, raised, activated) and ends.

#include <X11/Xlib.h>

// The window of the copy that runs on this display; None when none runs.
Window RunningCopyWindow(Display* display);

// Makes `window` the marker of the running copy unless another copy's window
// already is; true when `window` is the marker now. The check and the claim
// are one step for the server, so of two copies started together one wins.
bool ClaimRunningCopy(Display* display, Window window);

// Asks for another copy's window to be shown in front: mapped (which
// de-iconifies an iconified window), raised, and activated through the
// window manager when one runs.
void BringForward(Display* display, Window window);

// Another client asked the marker selection for data: it has none to give.
void RefuseSelectionRequest(Display* display, const XSelectionRequestEvent& request);
