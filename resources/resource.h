#pragma once
// Identifiers of the setup program's resources. The numbers are fixed: pages, controls and
// resources are looked up by them, and the end-to-end driver finds controls by them too.
// Shared by the resource script (windres) and the C++ code, so preprocessor defines only.

// Dialog templates of the five wizard pages, in sheet order.
#define IDD_WELCOME_PAGE 101
#define IDD_LICENCE_PAGE 102
#define IDD_FOLDER_PAGE 103
#define IDD_GROUP_PAGE 104
#define IDD_PROGRESS_PAGE 105

// Pictures and documents.
#define IDB_WIZARD_PICTURE 101  // 90x90, 256 colours; the pages show it by the text "#101"
#define IDI_FOLDER_BROWSE 101   // icon of the destination page's browse button
#define IDI_GROUP_BROWSE 102    // icon of the group page's browse button
#define IDR_LICENCE_RTF 101     // type "RTF"
#define IDR_PAYLOAD_ARCHIVE 101 // type "ARC", found by the name "#101"
#define IDV_VERSION 1

// Controls. Ids repeat across pages: each page is its own dialog.
#define IDC_LICENCE_TEXT 1001   // licence page: the rich edit control
#define IDC_FOLDER_EDIT 1001    // destination page
#define IDC_FOLDER_BROWSE 1002
#define IDC_GROUP_EDIT 1001     // group page
#define IDC_GROUP_BROWSE 1002
#define IDC_NO_SHORTCUTS_CHECK 1003
#define IDC_FINISHED_TEXT 1004  // progress page: hidden until the install has finished
#define IDC_WAIT_TEXT 1005
#define IDC_STATUS_TEXT 1006
#define IDC_PROGRESS_BAR 1011

#ifndef IDC_STATIC
#define IDC_STATIC 65535  // texts and pictures that nothing looks up
#endif
