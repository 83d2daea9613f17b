// The module entry of velnotra.dll.  The runtime's start-up code runs first
// (static objects, the per-thread generator's TLS slot); the entry itself has
// nothing to do and accepts every notification, except that a process
// attach without a TLS slot refuses the load rather than hand out a
// generator that cannot keep per-thread state.
#include <windows.h>

#include "state/module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH && !velnotra::thread_random_available()) return FALSE;
    return TRUE;
}
