#pragma once
// Code only from the system folder. A program started from a downloads folder must not run a
// DLL that lies beside it: Windows looks for every DLL that is not one of its KnownDLLs in the
// program's folder first, and for LoadLibrary also in the current folder. So each program
// restricts the search before anything else, imports statically only KnownDLLs, and loads every
// other library it needs (the common controls, the rich edit control, sound) by its full path
// in the system folder. Any thread.

#include <windows.h>

#include <string>

// The DLL search of the process: the system folder only where the system can say so
// (SetDefaultDllDirectories, looked up at run time: systems before Windows 8 without its
// update lack it), and never the current folder. The first thing each program does.
void RestrictLibrarySearch();

// The full path of `fileName` in the system folder; empty when the folder cannot be read.
std::string SystemFilePath(const char* fileName);

// Loads `fileName` from the system folder (its own imports looked for there too); null on
// failure, with the system's error code as LoadLibrary leaves it.
HMODULE LoadSystemLibrary(const char* fileName);

// An entry of a system library that the process keeps loaded to its end (the common controls,
// sound): loaded on the first call, null when the library or the entry is missing.
FARPROC SystemLibraryEntry(const char* fileName, const char* entryName);

// The same, typed: SystemEntry<decltype(&PlaySoundA)>("winmm.dll", "PlaySoundA").
template <typename TFunction>
TFunction SystemEntry(const char* fileName, const char* entryName) {
    return reinterpret_cast<TFunction>(
        reinterpret_cast<void (*)()>(SystemLibraryEntry(fileName, entryName)));
}
