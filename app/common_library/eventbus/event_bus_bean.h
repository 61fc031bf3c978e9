#pragma once
// Events of the application bus.

#include "plovren_toolkit/ui/bus_event.h"

// Asks every attached page to pop the topmost route of its navigator once;
// it carries no data.
class ClosePageEvent : public plovren::ui::BusEvent {};
