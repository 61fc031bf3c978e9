/*
 * The owner of one X selection serves as both lock and address: a start looks it up, claims it if
 * nobody holds it, and otherwise asks for the owning window to come forward.
 */
#include "single_instance.h"

#include <X11/Xatom.h>

namespace {

constexpr const char kMarkerSelection[] = "_KORVEL_AI_HID_PLUGIN_RUNNING";

// EWMH source indication: the request comes from the user's own action
// (starting the program again), which a window manager's focus-stealing
// prevention must not refuse.
constexpr long kSourceUser = 2;

Atom MarkerAtom(Display* display) { return XInternAtom(display, kMarkerSelection, False); }

}  // namespace

Window RunningCopyWindow(Display* display) { return XGetSelectionOwner(display, MarkerAtom(display)); }

bool ClaimRunningCopy(Display* display, Window window) {
  const Atom marker = MarkerAtom(display);
  // While the grab lasts the server handles no other client's requests, so no claim can slip in
  // between the query and the set.
  XGrabServer(display);
  if (XGetSelectionOwner(display, marker) == None) XSetSelectionOwner(display, marker, window, CurrentTime);
  XUngrabServer(display);
  // Setting an owner returns no verdict, so asking again tells who holds it.
  return XGetSelectionOwner(display, marker) == window;
}

void BringForward(Display* display, Window window) {
  XMapRaised(display, window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = kSourceUser;
  event.xclient.data.l[1] = CurrentTime;
  // A window manager listens with these masks on the root window, so the message goes there.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
}

void RefuseSelectionRequest(Display* display, const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  // A property of None is the ICCCM form of a refusal.
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}
