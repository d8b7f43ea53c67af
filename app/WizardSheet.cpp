#include "WizardSheet.h"

#include <cassert>
#include <cstddef>

#include "CommonControls_win32.h"
#include "ModuleInstance.h"
#include "ProductTexts.h"
#include "WizardPages.h"

namespace {

// The sheet and its pages use the first version of both records: the sheet reads only the
// fields up to the callback, and walks the page array by each record's own size, so the records
// must lie exactly that far apart.
constexpr size_t SheetHeaderV1Size =
    offsetof(PROPSHEETHEADERA, pfnCallback) + sizeof(PROPSHEETHEADERA::pfnCallback);
constexpr size_t PageRecordV1Size =
    offsetof(PROPSHEETPAGEA, pcRefParent) + sizeof(PROPSHEETPAGEA::pcRefParent);
static_assert(sizeof(PROPSHEETPAGEA_V1) == PageRecordV1Size);
#if defined(__i386__) || defined(_M_IX86)
// The release is a 32-bit program: both records are 40 bytes there.
static_assert(SheetHeaderV1Size == 40, "first-version sheet header is 40 bytes on 32-bit");
static_assert(sizeof(PROPSHEETPAGEA_V1) == 40, "first-version page record is 40 bytes on 32-bit");
#endif

}  // namespace

void InitPageRecord(PROPSHEETPAGEA_V1& page,
                    int templateId,
                    DLGPROC pageProc,
                    TInstallSession& session) {
    page = {};
    page.dwSize = sizeof(PROPSHEETPAGEA_V1);
    page.dwFlags = PSP_USEICONID;
    page.hInstance = ModuleInstance;
    page.pszTemplate = MAKEINTRESOURCEA(templateId);
    page.pszIcon = "MAINICON";
    page.pszTitle = nullptr;
    page.pfnDlgProc = pageProc;
    page.lParam = reinterpret_cast<LPARAM>(&session);
}

void RunWizardSheet(HWND hostWindow, TInstallSession& session) {
    PROPSHEETPAGEA_V1 pages[WizardPageCount];
    for (size_t i = 0; i < WizardPageCount; ++i)
        InitPageRecord(pages[i], WizardPages[i].TemplateId, WizardPages[i].PageProc, session);

    PROPSHEETHEADERA header = {};
    header.dwSize = SheetHeaderV1Size;
    header.dwFlags =
        PSH_PROPTITLE | PSH_USEICONID | PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_NOAPPLYNOW;
    header.hwndParent = hostWindow;
    header.hInstance = ModuleInstance;
    header.pszIcon = "MAINICON";
    header.pszCaption = WizardCaption;
    header.nPages = static_cast<UINT>(WizardPageCount);
    header.nStartPage = 0;
    // PROPSHEETPAGEA_V1 is the leading part of PROPSHEETPAGEA; each record's dwSize says so.
    header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEA>(pages);
    header.pfnCallback = nullptr;
    assert(header.dwFlags == 0xAD);

    // The result tells only how the wizard ended, which the exit road does not need.
    SystemPropertySheetA(&header);
}
