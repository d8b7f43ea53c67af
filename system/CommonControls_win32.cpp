/*
 * Each wrapper asks SystemEntry for the comctl32.dll export of the same name, typed from the
 * system's declaration, and calls it only when a non-null entry came back; otherwise it skips the
 * call or returns the failure value.
 */
#include "CommonControls_win32.h"

#include "SystemLibraries_win32.h"

namespace {

constexpr char CommonControlsLibrary[] = "comctl32.dll";

}  // namespace

void SystemInitCommonControls() {
    if (const auto init =
            SystemEntry<decltype(&InitCommonControls)>(CommonControlsLibrary, "InitCommonControls"))
        init();
}

BOOL SystemInitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    const auto init =
        SystemEntry<decltype(&InitCommonControlsEx)>(CommonControlsLibrary, "InitCommonControlsEx");
    return init ? init(controls) : FALSE;
}

INT_PTR SystemPropertySheetA(LPCPROPSHEETHEADERA header) {
    const auto run =
        SystemEntry<decltype(&PropertySheetA)>(CommonControlsLibrary, "PropertySheetA");
    return run ? run(header) : -1;
}
