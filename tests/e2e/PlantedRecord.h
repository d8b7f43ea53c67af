/*
 * Appends one line to a record file beside a planted module, named after the module's own path
 * plus the planted suffix; any failure returns without writing.
 */
#pragma once
// Appends one line to the record beside the module `self` (PlantedCode.h).

#include <windows.h>

#include "PlantedCode.h"

inline void RecordPlantedRun(HMODULE self, const char* line) {
    // The 8 spare bytes hold the suffix and its terminator after a path of up to MAX_PATH - 1
    // characters; a null self gives the running program's own path.
    char path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    lstrcatA(path, PlantedRunsSuffix);
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    CloseHandle(file);
}
