#pragma once
// The second wizard page: the licence agreement, an RTF document from the program's own
// resources (type "RTF"), shown read-only on a pale yellow background (under a high-contrast
// scheme: the scheme's window and text colours). The document is located
// once while the wizard is assembled (into the install session) and stays locked for the life
// of the process; the rich edit control pulls it through LicenceStreamIn when the page is
// created, with a reader of its own as the stream's cookie. UI thread only.

#include <windows.h>

#include <richedit.h>

#include <cstdint>

#include "InstallSession.h"

constexpr COLORREF LicenceBackground = RGB(255, 255, 225);

// Locates the licence document. False when the resource is missing; `document` is then empty.
bool LoadLicenceResource(LPCSTR resourceId, TLicenceDocument& document);

// One pass over a document, from its start: the stream-in's cookie.
struct TLicenceReader {
    const TLicenceDocument* Document = nullptr;
    int32_t Position = 0;
};

// The rich edit control's stream-in callback; `cookie` is a TLicenceReader. Hands over the next
// piece of the document, at most `requested` bytes; 0 bytes delivered ends the stream. Never
// reports an error.
DWORD CALLBACK LicenceStreamIn(DWORD_PTR cookie, LPBYTE buffer, LONG requested, LONG* delivered);

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
