/*
 * Runs the modal settings dialog over the stored settings. RunSettingsDialog loads them into a
 * TSettingsDialog, whose address reaches SettingsDialogProc as WM_INITDIALOG's lParam. The proc
 * fills the trackbars and the sound box from it and writes tonight's moon line. On OK it reads the
 * controls back and saves them, and it keeps the dialog open when saving fails.
 */
#include "SettingsDialog_win32.h"

#include <commctrl.h>

#include <cmath>
#include <string>

#include "CommonControls_win32.h"
#include "MoonPhase.h"
#include "SaverResources.h"
#include "SaverSettings_win32.h"

namespace {

struct TSettingsDialog {
    TSaverSettings Settings;
    double MoonPhase = 0;
};

void ShowSettings(HWND dialog, const TSaverSettings& settings) {
    SendDlgItemMessageA(dialog, IDC_SPEED, TBM_SETPOS, TRUE, settings.Speed);
    SendDlgItemMessageA(dialog, IDC_STAR_DENSITY, TBM_SETPOS, TRUE, settings.StarDensity);
    CheckDlgButton(dialog, IDC_SOUND, settings.Sound ? BST_CHECKED : BST_UNCHECKED);
}

TSaverSettings SettingsShown(HWND dialog) {
    TSaverSettings settings;
    // TBM_GETPOS returns the thumb position, which the range set in WM_INITDIALOG keeps within the
    // settings' bounds.
    settings.Speed = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_SPEED, TBM_GETPOS, 0, 0));
    settings.StarDensity =
        static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_STAR_DENSITY, TBM_GETPOS, 0, 0));
    settings.Sound = IsDlgButtonChecked(dialog, IDC_SOUND) == BST_CHECKED;
    return settings;
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* state = reinterpret_cast<const TSettingsDialog*>(lParam);
            // The ranges are set before the positions, so each position lands within
            // MinSpeed..MaxSpeed or MinStarDensity..MaxStarDensity. FALSE skips the redraw that
            // the TRUE in ShowSettings then does.
            SendDlgItemMessageA(dialog, IDC_SPEED, TBM_SETRANGE, FALSE,
                                MAKELPARAM(MinSpeed, MaxSpeed));
            SendDlgItemMessageA(dialog, IDC_STAR_DENSITY, TBM_SETRANGE, FALSE,
                                MAKELPARAM(MinStarDensity, MaxStarDensity));
            ShowSettings(dialog, state->Settings);
            // Example: a lit share of 0.456 rounds to 46 and shows as "46% lit."
            const int litPercent =
                static_cast<int>(std::lround(LitShareOf(state->MoonPhase) * 100));
            const std::string moon = std::string("Tonight's moon: ") +
                                     PhaseNameOf(state->MoonPhase) + ", " +
                                     std::to_string(litPercent) + "% lit.";
            SetDlgItemTextA(dialog, IDC_MOON_TEXT, moon.c_str());
            // Returning TRUE lets the dialog manager set the default keyboard focus.
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    if (!SaveSaverSettings(SettingsShown(dialog))) {
                        // Closing as if all were well would lose the choices unseen; the dialog
                        // stays, so the user can try again or cancel.
                        MessageBoxA(dialog, "Your settings could not be saved.",
                                    "Lunar Tapestry Settings", MB_OK | MB_ICONWARNING);
                        return TRUE;
                    }
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case IDC_DEFAULTS:
                    ShowSettings(dialog, TSaverSettings{});
                    return TRUE;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    // FALSE tells the dialog manager the message was not handled, so it applies its default
    // processing.
    return FALSE;
}

}  // namespace

int RunSettingsDialog(HINSTANCE instance, HWND owner, double moonPhase) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    // Trackbars belong to the bar classes, which must be registered before the dialog template
    // creates them.
    SystemInitCommonControlsEx(&controls);
    TSettingsDialog state;
    state.Settings = LoadSaverSettings();
    state.MoonPhase = moonPhase;
    const INT_PTR result =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), IsWindow(owner) ? owner : nullptr,
                        SettingsDialogProc, reinterpret_cast<LPARAM>(&state));
    // DialogBoxParamA returns -1 when the dialog cannot be created, and that gives exit code 1; OK
    // and Cancel both exit with 0.
    return result == -1 ? 1 : 0;
}
