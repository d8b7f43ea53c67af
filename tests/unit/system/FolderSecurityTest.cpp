// The access list of a folder setup makes outside Program Files. Wine accepts a folder's access
// list but keeps none (it answers a default one), so what is set is checked as the descriptor
// that is handed to the system, entry by entry, and the call as made on a real folder.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <sddl.h>

#include "FolderSecurity_win32.h"
#include "support/TestFiles.h"

namespace {

TEST(FolderSecurityTest, OnlyAdministratorsAndTheSystemMayChangeTheFolder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        AdministratorsOnlyAccess, SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);  // nothing inherited from the folder above
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl);
    const struct {
        WELL_KNOWN_SID_TYPE who;
        ACCESS_MASK access;
    } expected[] = {
        {WinLocalSystemSid, FILE_ALL_ACCESS},
        {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
        {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
    };
    ASSERT_EQ(acl->AceCount, 3);
    for (WORD index = 0; index < acl->AceCount; index++) {
        SCOPED_TRACE(index);
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(acl, index, &entry));
        const ACCESS_ALLOWED_ACE* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                  OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(ace->Mask, expected[index].access);
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof(sid);
        ASSERT_TRUE(CreateWellKnownSid(expected[index].who, nullptr, sid, &sidSize));
        EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&ace->SidStart), sid));
    }
    // Users may not write, append, delete or change the list.
    const ACCESS_ALLOWED_ACE* users = nullptr;
    ASSERT_TRUE(GetAce(acl, 2, reinterpret_cast<void**>(const_cast<ACCESS_ALLOWED_ACE**>(&users))));
    EXPECT_EQ(users->Mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER |
                             FILE_DELETE_CHILD),
              0u);
    LocalFree(descriptor);

    TTempFolder temp;
    const std::string folder = temp.File("Lunar tapestry");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_TRUE(RestrictToAdministrators(folder));
    EXPECT_FALSE(RestrictToAdministrators(temp.File("no such folder")));
    // Administrators (the prefix's user is one) still write there, as setup must.
    EXPECT_TRUE(WriteWholeFile(folder + "\\LTRemove.exe", {1, 2, 3}));
}

}  // namespace

#endif  // _WIN32
