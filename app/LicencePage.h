#pragma once
// The second wizard page: the licence agreement, an RTF document from the program's own
// resources (type "RTF"), shown read-only on a pale yellow background. The resource is located
// once while the wizard is assembled and stays locked for the life of the process; the rich
// edit control pulls it through LicenceStreamIn when the page is created. UI thread only.

#include <windows.h>

#include <richedit.h>

#include <cstdint>

constexpr COLORREF LicenceBackground = RGB(255, 255, 225);

// Locates the licence document and rewinds the reader to its start. Loading the same
// identifier again only rewinds. False when the resource is missing; the reader then delivers
// nothing (or what an earlier load held).
bool LoadLicenceResource(LPCSTR resourceId);

// The rich edit control's stream-in callback: hands over the next piece of the document, at
// most `requested` bytes; 0 bytes delivered ends the stream. Never reports an error.
DWORD CALLBACK LicenceStreamIn(DWORD_PTR cookie, LPBYTE buffer, LONG requested, LONG* delivered);

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
