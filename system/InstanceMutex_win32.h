#pragma once
// One setup or uninstaller at a time on the whole computer: a named mutex in the Global
// namespace, which every session and desktop shares (a deployment service in session 0, another
// user on a terminal server, another desktop), created atomically and held while its owner
// lives. A window found by its class, as before, is seen only on the caller's own desktop.

#include <windows.h>

class TInstanceMutex {
public:
    explicit TInstanceMutex(const char* name);
    ~TInstanceMutex();
    TInstanceMutex(const TInstanceMutex&) = delete;  // one handle, closed once
    TInstanceMutex& operator=(const TInstanceMutex&) = delete;

    // True when this process made the mutex: no other holder runs.
    bool Acquired() const { return FAcquired; }

private:
    HANDLE FMutex = nullptr;
    bool FAcquired = false;
};
