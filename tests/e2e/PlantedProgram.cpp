// A rundll32.exe of the tests' own, planted beside a copy of setup.exe as a downloads folder
// may hold one: it only records that it was started, with its command line (PlantedCode.h).
// The setup must start the system's rundll32.exe and never this one.

#include <windows.h>

#include "PlantedRecord.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RecordPlantedRun(nullptr, "started\r\n");
    return 0;
}
