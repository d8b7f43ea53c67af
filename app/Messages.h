#pragma once
// The private window messages by which the two worker threads report to the progress page.
// Every one is sent with SendMessageA to the progress page's window, so the sending thread
// waits until the page has handled it; that wait is what lets the page read what the worker
// wrote without a lock. wParam is always 0.

#include <windows.h>

// Sender: the extraction thread, any number of times during its run.
// lParam: percentage of the whole payload extracted so far, 0 to 100.
constexpr UINT WM_EXTRACT_PROGRESS = WM_APP + 0x001;

// Sender: the extraction thread, exactly once, after its last write to the install state.
// lParam: ExtractResult, 0 when every entry was extracted, otherwise the run's failure code.
constexpr UINT WM_EXTRACT_DONE = WM_APP + 0x003;

// Sender: the shortcut thread when it has finished (lParam 0); the shortcut worker's
// construction when the group folder cannot be created (lParam 1); or the progress page itself
// when no shortcuts are wanted (lParam 0). The page does not look at lParam.
constexpr UINT WM_SHORTCUTS_DONE = WM_APP + 0x103;

static_assert(WM_EXTRACT_PROGRESS == 0x8001 && WM_EXTRACT_DONE == 0x8003 &&
              WM_SHORTCUTS_DONE == 0x8103);
