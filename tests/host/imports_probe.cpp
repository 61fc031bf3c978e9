// A DLL with the two faults the package's import check must find: a direct
// import of a Windows 8 function and an import of a DLL that the probe's
// folder does not hold (the engine library).
#include <windows.h>

#include "plovren/plovren_windows.h"

// Declared here: the build targets Windows 7, whose headers leave it out.
extern "C" __declspec(dllimport) void WINAPI GetSystemTimePreciseAsFileTime(LPFILETIME time);

extern "C" __declspec(dllexport) UINT ImportsProbe(FILETIME* time) {
  GetSystemTimePreciseAsFileTime(time);
  return PlovrenDesktopGetDpiForMonitor(nullptr);
}
