#include "InstanceMutex_win32.h"

TInstanceMutex::TInstanceMutex(const char* name) {
    FMutex = CreateMutexA(nullptr, FALSE, name);
    // An existing mutex of another account's may not even open (access denied): it runs all
    // the same.
    FAcquired = FMutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

TInstanceMutex::~TInstanceMutex() {
    if (FMutex)
        CloseHandle(FMutex);
}
