// Talvane.dll's entry function. The library keeps no state outside its
// handles, so there is nothing to set up or tear down: every notification
// (process and thread, attach and detach) simply succeeds.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
