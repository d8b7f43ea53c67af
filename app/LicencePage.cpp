#include "LicencePage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ModuleInstance.h"
#include "WizardFrame.h"
#include "resource.h"

namespace {

// A resource identifier kept by value: an integer identifier, or a copy of a name, so that the
// caller's string need not outlive the load.
struct TResourceKey {
    bool Loaded = false;
    bool IsInteger = false;
    WORD Number = 0;
    std::string Name;

    static TResourceKey Of(LPCSTR id) {
        TResourceKey key;
        key.Loaded = true;
        key.IsInteger = IS_INTRESOURCE(id);
        if (key.IsInteger)
            key.Number = LOWORD(reinterpret_cast<ULONG_PTR>(id));
        else
            key.Name = id;
        return key;
    }
    bool Matches(LPCSTR id) const {
        if (!Loaded || IsInteger != static_cast<bool>(IS_INTRESOURCE(id)))
            return false;
        return IsInteger ? Number == LOWORD(reinterpret_cast<ULONG_PTR>(id)) : Name == id;
    }
};

// The licence resource state: filled while the wizard is assembled, then read by the one
// stream-in of the page's initialisation.
TResourceKey LicenceKey;
const uint8_t* LicenceData = nullptr;
int32_t LicenceSize = 0;
int32_t LicenceReadPosition = 0;

void InitLicenceControl(HWND page) {
    SendDlgItemMessageA(page, IDC_LICENCE_TEXT, EM_SETBKGNDCOLOR, 0, LicenceBackground);

    EDITSTREAM stream = {};
    stream.dwCookie = 0;
    stream.dwError = 0;
    stream.pfnCallback = LicenceStreamIn;
    SendDlgItemMessageA(page, IDC_LICENCE_TEXT, EM_STREAMIN, SF_RTF,
                        reinterpret_cast<LPARAM>(&stream));

    // Hidden, and kept hidden when the control loses the focus (lParam 1: a lasting style).
    SendDlgItemMessageA(page, IDC_LICENCE_TEXT, EM_HIDESELECTION, TRUE, 1);
}

}  // namespace

bool LoadLicenceResource(LPCSTR resourceId) {
    LicenceReadPosition = 0;
    if (LicenceKey.Matches(resourceId))
        return true;  // the document is delivered again from its start
    LicenceKey = TResourceKey();

    HRSRC resource = FindResourceA(ModuleInstance, resourceId, "RTF");
    if (!resource)
        return false;
    const DWORD size = SizeofResource(ModuleInstance, resource);
    HGLOBAL loaded = LoadResource(ModuleInstance, resource);
    if (!loaded)
        return false;
    // Data and size change together, so the reader never pairs one document with another's
    // size. A resource of the executable stays mapped for the life of the process.
    LicenceData = static_cast<const uint8_t*>(LockResource(loaded));
    LicenceSize = LicenceData ? static_cast<int32_t>(size) : 0;
    LicenceKey = TResourceKey::Of(resourceId);
    return true;
}

DWORD CALLBACK LicenceStreamIn(DWORD_PTR, LPBYTE buffer, LONG requested, LONG* delivered) {
    if (!LicenceData || LicenceReadPosition >= LicenceSize || requested <= 0) {
        *delivered = 0;  // ends the stream
        return 0;
    }
    const int32_t count = std::min<int32_t>(LicenceSize - LicenceReadPosition, requested);
    std::memcpy(buffer, LicenceData + LicenceReadPosition, static_cast<size_t>(count));
    LicenceReadPosition += count;
    *delivered = count;
    return 0;
}

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitLicenceControl(page);
            return TRUE;
        case WM_NOTIFY:
            // Declining the licence by Cancel needs no confirmation.
            return AnswerNavigation(page, IDD_LICENCE_PAGE, lParam);
    }
    return FALSE;
}
