#pragma once
/* The plugin boundary: plain C, so that plugin libraries depend on nothing
 * but these declarations and the engine library that exports them.
 *
 * Every plugin library exports one registration entry of the form
 *     void <Name>RegisterWithRegistrar(PlovrenPluginRegistrarRef registrar);
 * which the host calls on the platform thread. Handlers run on the platform
 * thread; a result may be answered later and from any thread. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlovrenPluginRegistrar* PlovrenPluginRegistrarRef;
typedef struct PlovrenMethodResult* PlovrenMethodResultRef;

/* One method call: the method name and its arguments as JSON text. The
 * result must be answered exactly once with one of the three calls below,
 * which also release it. */
typedef void (*PlovrenMethodCallback)(const char* method, const char* arguments_json, PlovrenMethodResultRef result,
                                      void* user_data);

void PlovrenRegistrarSetMethodHandler(PlovrenPluginRegistrarRef registrar, const char* channel,
                                      PlovrenMethodCallback callback, void* user_data);
const char* PlovrenRegistrarPluginName(PlovrenPluginRegistrarRef registrar);

void PlovrenMethodResultSuccess(PlovrenMethodResultRef result, const char* value_json);
void PlovrenMethodResultError(PlovrenMethodResultRef result, const char* code, const char* message);
void PlovrenMethodResultNotImplemented(PlovrenMethodResultRef result);

/* Top-level window messages (Windows): a delegate sees every message of the
 * host's top-level window before the host does; returning nonzero with
 * *out_result set marks the message handled. Window handle and parameters are
 * passed as integers so that this header stays free of windows.h. */
typedef int (*PlovrenWindowProcDelegate)(intptr_t hwnd, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                         intptr_t* out_result, void* user_data);
int PlovrenRegistrarAddWindowProcDelegate(PlovrenPluginRegistrarRef registrar, PlovrenWindowProcDelegate delegate,
                                          void* user_data);
/* The host's top-level window handle, or 0 where there is none. */
intptr_t PlovrenRegistrarTopLevelWindow(PlovrenPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
