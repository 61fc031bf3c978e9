#pragma once
/* The engine library's C API for the Windows host: create the engine and its
 * view controller, embed the view, route top-level window messages, register
 * plugins, and shut down. Every call is made on the host's main thread. */

#include <stdbool.h>
#include <stdint.h>
#include <windows.h>

#include "plovren/plugin_api.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlovrenDesktopEngine* PlovrenDesktopEngineRef;
typedef struct PlovrenDesktopViewController* PlovrenDesktopViewControllerRef;
typedef struct PlovrenDesktopView* PlovrenDesktopViewRef;
typedef struct PlovrenDesktopPluginRegistry* PlovrenDesktopPluginRegistryRef;

typedef struct {
  const wchar_t* assets_path;      /* the asset folder */
  const wchar_t* icu_data_path;    /* kept; the text stack needs no ICU data */
  const wchar_t* app_library_path; /* the application code file */
  int entry_argument_count;
  const char** entry_arguments; /* UTF-8; null when the count is 0 */
} PlovrenDesktopEngineProperties;

/* The engine, not yet running; null on failure. Relative paths are resolved
 * against the folder of the executable. */
PlovrenDesktopEngineRef PlovrenDesktopEngineCreate(const PlovrenDesktopEngineProperties* properties);
/* Creates the view (a child window of the given client size in physical
 * pixels) and starts the engine, which then runs the application code. The
 * controller owns the engine from here on, also on failure; null when the
 * engine or its view cannot be made. */
PlovrenDesktopViewControllerRef PlovrenDesktopViewControllerCreate(int width, int height,
                                                                   PlovrenDesktopEngineRef engine);
/* Shuts the engine down (the application is disposed first) and destroys the view. */
void PlovrenDesktopViewControllerDestroy(PlovrenDesktopViewControllerRef controller);
PlovrenDesktopEngineRef PlovrenDesktopViewControllerGetEngine(PlovrenDesktopViewControllerRef controller);
PlovrenDesktopViewRef PlovrenDesktopViewControllerGetView(PlovrenDesktopViewControllerRef controller);
HWND PlovrenDesktopViewGetHWND(PlovrenDesktopViewRef view);
/* Offers a message of the host's top-level window to the engine and its
 * plugins first. True when handled, with *result set. WM_DESTROY is never
 * handled here. */
bool PlovrenDesktopViewControllerHandleTopLevelWindowProc(PlovrenDesktopViewControllerRef controller, HWND hwnd,
                                                          UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
void PlovrenDesktopEngineReloadSystemFonts(PlovrenDesktopEngineRef engine);
PlovrenDesktopPluginRegistryRef PlovrenDesktopEngineGetPluginRegistry(PlovrenDesktopEngineRef engine);
PlovrenPluginRegistrarRef PlovrenDesktopPluginRegistryGetRegistrarForPlugin(PlovrenDesktopPluginRegistryRef registry,
                                                                            const char* plugin_name);
/* Dots per inch of a monitor (96 = 100 %); 96 when it cannot be read. */
UINT PlovrenDesktopGetDpiForMonitor(HMONITOR monitor);
/* Makes the engine's own standard streams write through the process's
 * current ones after the host reopened them on a new console. */
void PlovrenDesktopResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
