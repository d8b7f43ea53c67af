// A RICHED32.DLL of the tests' own, planted beside a copy of setup.exe as a downloads folder
// may hold one: it registers no control and only records that it was loaded (PlantedCode.h).
// The setup must take the system's library and never this one.

#include <windows.h>

#include "PlantedRecord.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        RecordPlantedRun(self, "loaded\r\n");
    return TRUE;
}
