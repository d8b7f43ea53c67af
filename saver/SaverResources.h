#pragma once
// Resource ids of the screen saver (Saver.rc and the code that uses them).

#define IDI_SAVER 1  // the first icon: what the shortcut and the Display control panel show
#define IDD_SETTINGS 101
#define IDC_SPEED 1001
#define IDC_STAR_DENSITY 1002
#define IDC_SOUND 1003
#define IDC_DEFAULTS 1004
#define IDC_MOON_TEXT 1005
#define IDS_DESCRIPTION 1  // the name the Display control panel lists
#define IDV_VERSION 1
