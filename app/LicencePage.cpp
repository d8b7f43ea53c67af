#include "LicencePage.h"

#include <algorithm>
#include <cstring>

#include "ModuleInstance.h"
#include "TestHooks.h"
#include "WizardPage.h"
#include "resource.h"

namespace {

// True while a high-contrast scheme is on.
bool HighContrastOn() {
#ifdef LT_TEST_HOOKS
    // Wine keeps no high-contrast state: the scenarios turn it on here, with the scheme's
    // colours set in the prefix as the system colours.
    if (TestHookNumber("LT_TEST_HIGH_CONTRAST", 2) == 1)
        return true;
#endif
    HIGHCONTRASTA contrast = {};
    contrast.cbSize = sizeof(contrast);
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

// Pale yellow, with the document's own colours; under a high-contrast scheme the scheme's
// window and text colours instead, as on every other page: a dark scheme's light window text
// on pale yellow cannot be read, nor can a colour of the document on the scheme's background.
void SetLicenceColours(HWND page) {
    const HWND text = GetDlgItem(page, IDC_LICENCE_TEXT);
    if (!HighContrastOn()) {
        SendMessageA(text, EM_SETBKGNDCOLOR, 0, LicenceBackground);
        return;
    }
    SendMessageA(text, EM_SETBKGNDCOLOR, TRUE, 0);  // the window colour, whatever it becomes
    CHARFORMAT2A format = {};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR | CFM_BACKCOLOR;
    format.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    if (!SendMessageA(text, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format))) {
        // A first-version rich edit control knows no background of characters.
        format.cbSize = sizeof(CHARFORMATA);
        format.dwMask = CFM_COLOR;
        SendMessageA(text, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    }
}

// The rich edit control's own window procedure, kept with the control while it is subclassed.
constexpr char OriginalProcProperty[] = "LT original window procedure";

// The document is read-only: Tab moves on to the next control, and Enter and Escape press the
// wizard's buttons, as in every other control of the pages; the arrow and page keys still
// scroll it. (The control takes them all for itself otherwise, and a keyboard user would be
// stuck in the licence.)
LRESULT CALLBACK LicenceTextProc(HWND text, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropA(text, OriginalProcProperty));
    if (!original)
        return DefWindowProcA(text, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(text, OriginalProcProperty);
    }
    const LRESULT result = CallWindowProcA(original, text, message, wParam, lParam);
    if (message == WM_GETDLGCODE)
        return result & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    return result;
}

void LetKeysThrough(HWND text) {
    const LONG_PTR original = GetWindowLongPtrA(text, GWLP_WNDPROC);
    if (original && SetPropA(text, OriginalProcProperty, reinterpret_cast<HANDLE>(original)))
        SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LicenceTextProc));
}

void InitLicenceControl(HWND page, const TLicenceDocument& document) {
    TLicenceReader reader;
    reader.Document = &document;
    EDITSTREAM stream = {};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&reader);
    stream.dwError = 0;
    stream.pfnCallback = LicenceStreamIn;
    SendDlgItemMessageA(page, IDC_LICENCE_TEXT, EM_STREAMIN, SF_RTF,
                        reinterpret_cast<LPARAM>(&stream));
    SetLicenceColours(page);

    // Hidden, and kept hidden when the control loses the focus (lParam 1: a lasting style).
    SendDlgItemMessageA(page, IDC_LICENCE_TEXT, EM_HIDESELECTION, TRUE, 1);
    LetKeysThrough(GetDlgItem(page, IDC_LICENCE_TEXT));
}

}  // namespace

bool LoadLicenceResource(LPCSTR resourceId, TLicenceDocument& document) {
    document = TLicenceDocument();
    HRSRC resource = FindResourceA(ModuleInstance, resourceId, "RTF");
    if (!resource)
        return false;
    const DWORD size = SizeofResource(ModuleInstance, resource);
    HGLOBAL loaded = LoadResource(ModuleInstance, resource);
    if (!loaded)
        return false;
    // A resource of the executable stays mapped for the life of the process.
    document.Data = static_cast<const uint8_t*>(LockResource(loaded));
    document.Size = document.Data ? static_cast<int32_t>(size) : 0;
    return true;
}

DWORD CALLBACK LicenceStreamIn(DWORD_PTR cookie, LPBYTE buffer, LONG requested, LONG* delivered) {
    auto* reader = reinterpret_cast<TLicenceReader*>(cookie);
    const TLicenceDocument* document = reader ? reader->Document : nullptr;
    if (!document || !document->Data || reader->Position >= document->Size || requested <= 0) {
        *delivered = 0;  // ends the stream
        return 0;
    }
    const int32_t count = std::min<int32_t>(document->Size - reader->Position, requested);
    std::memcpy(buffer, document->Data + reader->Position, static_cast<size_t>(count));
    reader->Position += count;
    *delivered = count;
    return 0;
}

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitLicenceControl(page, AttachSession(page, lParam).Licence);
            return TRUE;

        case WM_NOTIFY:
            // Declining the licence by Cancel needs no confirmation.
            return AnswerNavigation(page, IDD_LICENCE_PAGE, lParam);
    }
    return FALSE;
}
