/*
 * Starts one thread whose static entry point calls the worker's Execute; Join waits for that
 * thread and closes its handle, then nulls FThread so that a second Join does nothing.
 */
#include "WorkerThread.h"

bool TWorkerThread::Start() {
    DWORD threadId = 0;
    FThread = CreateThread(nullptr, 0, ThreadProc, this, 0, &threadId);
    return FThread != nullptr;
}

void TWorkerThread::Join() {
    if (!FThread)
        return;
    WaitForSingleObject(FThread, INFINITE);
    CloseHandle(FThread);
    FThread = nullptr;
}

LRESULT TWorkerThread::Report(UINT message, LPARAM value) const {
    return SendMessageA(FOwnerWindow, message, 0, value);
}

DWORD WINAPI TWorkerThread::ThreadProc(LPVOID worker) {
    static_cast<TWorkerThread*>(worker)->Execute();
    return 0;
}
