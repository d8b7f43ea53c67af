#pragma once
// What the two workers of the progress page have in common: the window they report to, one
// thread that runs the worker's Execute, and the wait for that thread. A worker is made on the
// UI thread, prepares what its thread needs, then calls Start; it is destroyed on the UI
// thread, which waits for the thread first.
//
// A worker class calls Join in its own destructor: by the time this base's destructor runs,
// the worker's own members are gone, and its thread must not outlive them.

#include <windows.h>

class TWorkerThread {
public:
    TWorkerThread(const TWorkerThread&) = delete;  // one thread, joined and closed once
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // True once Start has created the thread.
    bool Started() const { return FThread != nullptr; }

protected:
    explicit TWorkerThread(HWND ownerWindow) : FOwnerWindow(ownerWindow) {}
    ~TWorkerThread() { Join(); }

    // Runs Execute on a new thread. False when the system could not create one.
    bool Start();
    // Waits until Execute has returned, then releases the thread; nothing when none runs.
    void Join();
    // Sends one message to the owner window and waits until it has been handled.
    LRESULT Report(UINT message, LPARAM value) const;

    HWND OwnerWindow() const { return FOwnerWindow; }

private:
    virtual void Execute() = 0;
    static DWORD WINAPI ThreadProc(LPVOID worker);

    HWND FOwnerWindow;
    HANDLE FThread = nullptr;
};
