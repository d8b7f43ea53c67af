#pragma once
// Who may change what setup puts in a folder outside Program Files. A folder made on the
// system drive's root inherits the root's permissions, which let every signed-in user modify
// what is created below it: any user could then replace the uninstaller that an administrator
// later runs elevated from Add/Remove. Such a folder gets the permissions of Program Files
// instead: Administrators and SYSTEM change it, users read and run what is in it; nothing is
// inherited from above.

#include <string>

// That access list, in the system's descriptor language: protected (P: nothing inherited from
// above), each entry for the folder, its subfolders and files (OICI): SYSTEM (SY) and
// Administrators (BA) full access (FA), Users (BU) read and execute (0x1200A9:
// FILE_GENERIC_READ | FILE_GENERIC_EXECUTE).
constexpr char AdministratorsOnlyAccess[] =
    "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Sets that access on `folder` (and, by inheritance, on everything that will be created in it).
// False when the system refused.
bool RestrictToAdministrators(const std::string& folder);
