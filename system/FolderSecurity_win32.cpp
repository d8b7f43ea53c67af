/*
 * Converts the header's access string into a security descriptor and sets it as the folder's
 * access list, reporting whether the system accepted it.
 */
#include "FolderSecurity_win32.h"

#include <windows.h>

#include <sddl.h>

bool RestrictToAdministrators(const std::string& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
            AdministratorsOnlyAccess, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const bool set =
        SetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor) != FALSE;
    // The conversion allocated the descriptor, so it is released here whether or not setting it
    // succeeded.
    LocalFree(descriptor);
    return set;
}
