// The registry records, written into the real registry of a prefix made for this test program
// alone (HKEY_LOCAL_MACHINE of that prefix): values, types, the separator rules, and keys that
// cannot be opened.

#include <windows.h>

#include <sddl.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "ProductTexts.h"
#include "Registry_win32.h"

namespace {

const std::string ScreenSaverKey = std::string(AppPathsKey) + "\\Lunar Tapestry.scr";

struct TValue {
    DWORD Type;
    std::string Bytes;  // as stored, terminating zero included
};

// Reads a value under HKEY_LOCAL_MACHINE in two queries: the first learns the type and size, the
// second fills a buffer of that size. Returns nullopt when the key cannot be opened for reading or
// the value is missing. An empty value name reads the key's default value.
std::optional<TValue> ReadValue(const std::string& keyName, const char* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<TValue> value;
    // The data pointer is null here, so only the type and the size come back. If this fails, for
    // example because there is no such value, `value` stays empty.
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string bytes(size, '\0');
        // The result of this call is not checked. It rewrites `size` with the count actually
        // copied, and `substr` trims to that count, so a REG_SZ "abc" comes back as four bytes: a,
        // b, c and a zero.
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()),
                         &size);
        value = TValue{type, bytes.substr(0, size)};
    }
    // The key is closed whether or not the value was found.
    RegCloseKey(key);
    return value;
}

// A string value as the installer must store it: REG_SZ, counted with its terminating zero.
::testing::AssertionResult HasString(const std::string& keyName,
                                     const char* valueName,
                                     const std::string& expected) {
    const auto value = ReadValue(keyName, valueName);
    if (!value)
        return ::testing::AssertionFailure() << keyName << " has no value \"" << valueName << "\"";
    // The type is checked before the content, so a REG_EXPAND_SZ or REG_BINARY value with the
    // right text still fails.
    if (value->Type != REG_SZ)
        return ::testing::AssertionFailure() << "\"" << valueName << "\" has type " << value->Type;
    // This compares bytes exactly. "abc" stored without its zero fails, and so does "abc" followed
    // by two zeros.
    if (value->Bytes != expected + '\0')
        return ::testing::AssertionFailure()
               << "\"" << valueName << "\" holds \"" << value->Bytes << "\" ("
               << value->Bytes.size() << " bytes), not \"" << expected << "\"";
    return ::testing::AssertionSuccess();
}

// Makes a key that exists but that no one may write values into: opening it with every right,
// as the installer does, is refused. The key itself may still be deleted afterwards.
void CreateWriteProtectedKey(const std::string& keyName) {
    HKEY key = nullptr;
    // A failing ASSERT in this void helper returns only from the helper. The calling test goes on,
    // with the key possibly left writable.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Everyone: denied setting values; allowed everything else.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        "D:(D;;0x0002;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
    // The descriptor from the SDDL conversion is allocated by the system and released with
    // LocalFree once the DACL is applied.
    LocalFree(descriptor);
    RegCloseKey(key);

    // The probe asks for KEY_ALL_ACCESS, which includes the denied right, so the open must fail.
    // If it succeeded, the protection did not take, and the tests that rely on a refused key would
    // prove nothing.
    HKEY probe = nullptr;
    ASSERT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_ALL_ACCESS, &probe),
              ERROR_SUCCESS)
        << "the registry did not refuse " << keyName;
}

// Removes a key and its whole subtree. When the key is missing, every step fails quietly, so the
// same call serves as cleanup before and after each test.
void DeleteKeyTree(const std::string& keyName) {
    // Give the rights back first, in case the key was made write-protected.
    HKEY key = nullptr;
    // Only WRITE_DAC is requested, a right the protected key still grants to everyone, so the deny
    // entry does not block this open.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;KA;;;WD)", SDDL_REVISION_1,
                                                                 &descriptor, nullptr)) {
            RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
            LocalFree(descriptor);
        }
        RegCloseKey(key);
    }
    // SHDeleteKeyA deletes subkeys too, unlike RegDeleteKeyA. Its result is ignored because the
    // key may not exist.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, keyName.c_str());
}

// Every test starts and ends with the three trees below removed. FRecords is refilled in SetUp, so
// a test that edits one field does not affect the next.
class RegistryRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleaning before each test as well keeps leftovers from an aborted earlier run from
        // making the first reads pass.
        CleanUp();
        FRecords.ProductKey = ProductKey;
        // As the extraction worker leaves them: the folder it made (one trailing separator
        // removed) and the screen saver's target.
        FRecords.InstallFolder = "C:\\Games\\Lunar tapestry";
        FRecords.ProgramPath = "C:\\windows\\Lunar Tapestry.scr";
        FRecords.UninstallKey = UninstallKey;
        FRecords.DisplayName = UninstallDisplayName;
        FRecords.UninstallerName = UninstallerName;
        FRecords.Publisher = UninstallPublisher;
        FRecords.DisplayVersion = UninstallDisplayVersion;
        // 321 is read back as the EstimatedSize REG_DWORD in the uninstall-entry test.
        FRecords.EstimatedSizeKb = 321;
    }
    // The records of an install into `targetFolder` (the other fields as set up).
    const TInstallRecords& Records(const std::string& targetFolder) {
        // TargetFolder is the only field set per call. This lets a test type a folder with a
        // trailing separator while InstallFolder keeps its form without one.
        FRecords.TargetFolder = targetFolder;
        return FRecords;
    }
    void TearDown() override { CleanUp(); }
    // Only these three trees go. AppPathsKey itself is shared with other programs and is left in
    // place.
    static void CleanUp() {
        DeleteKeyTree("SOFTWARE\\Tarvik");
        DeleteKeyTree(ScreenSaverKey);
        DeleteKeyTree(UninstallKey);
    }
    // The records passed to WriteInstallRecords. Tests change single fields, such as
    // QuietUninstallSwitch, ProgramPath or InstallFolder, between SetUp and the call to Records.
    TInstallRecords FRecords;
};

TEST_F(RegistryRecords, PreviousInstallIsTheProductKeyAlone) {
    EXPECT_FALSE(FindPreviousInstall(ProductKey));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProductKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The key was made with no values at all, so the key's presence alone decides the result.
    EXPECT_TRUE(FindPreviousInstall(ProductKey)) << "an empty product key still counts";
}

TEST_F(RegistryRecords, InstallRecordsHoldEveryValueAsAString) {
    // Typed with a trailing separator: kept in InstallDir, not in the folder-based values.
    EXPECT_TRUE(WriteInstallRecords(Records("C:\\Games\\Lunar tapestry\\")));

    // InstallDir keeps the folder exactly as typed, trailing separator included, while Path below
    // takes InstallFolder without it.
    EXPECT_TRUE(HasString(ProductKey, "InstallDir", "C:\\Games\\Lunar tapestry\\"));
    // The empty value name is the key's default value, which holds the screen saver's full path.
    EXPECT_TRUE(HasString(ScreenSaverKey, "", "C:\\windows\\Lunar Tapestry.scr"));
    EXPECT_TRUE(HasString(ScreenSaverKey, "Path", "C:\\Games\\Lunar tapestry"));
    EXPECT_TRUE(HasString(UninstallKey, "DisplayName", "Lunar Tapestry screen saver"));
    EXPECT_TRUE(
        HasString(UninstallKey, "UninstallString", "\"C:\\Games\\Lunar tapestry\\LTRemove.exe\""));
    EXPECT_TRUE(FindPreviousInstall(ProductKey));
}

TEST_F(RegistryRecords, TheUninstallEntryTellsAddRemoveProgramsWhatItShows) {
    EXPECT_TRUE(WriteInstallRecords(Records("C:\\Games\\Lunar tapestry\\")));

    EXPECT_TRUE(
        HasString(UninstallKey, "DisplayIcon", "\"C:\\Games\\Lunar tapestry\\LTRemove.exe\""));
    EXPECT_TRUE(HasString(UninstallKey, "DisplayVersion", LT_VERSION_TEXT));
    EXPECT_TRUE(HasString(UninstallKey, "Publisher", "Tarvik"));
    EXPECT_TRUE(HasString(UninstallKey, "InstallLocation", "C:\\Games\\Lunar tapestry"));
    // Each of these must be a REG_DWORD of exactly four bytes. EstimatedSize is the 321 set in
    // SetUp.
    const struct {
        const char* Name;
        DWORD Number;
    } numbers[] = {{"EstimatedSize", 321}, {"NoModify", 1}, {"NoRepair", 1}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.Name);
        const auto value = ReadValue(UninstallKey, n.Name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->Type, static_cast<DWORD>(REG_DWORD));
        // A fatal assertion ends the test, so memcpy never reads past a value shorter than four
        // bytes.
        ASSERT_EQ(value->Bytes.size(), sizeof(DWORD));
        DWORD stored = 0;
        // memcpy is used because the string's buffer carries no DWORD alignment.
        std::memcpy(&stored, value->Bytes.data(), sizeof(stored));
        EXPECT_EQ(stored, n.Number);
    }
}

TEST_F(RegistryRecords, TheQuietRemovalCommandQuotesTheUninstallerPath) {
    FRecords.QuietUninstallSwitch = QuietRemoveSwitch;
    // The folder is given without a trailing separator, yet the uninstaller path still gets
    // exactly one backslash before LTRemove.exe.
    EXPECT_TRUE(WriteInstallRecords(Records("C:\\Games\\Lunar tapestry")));
    EXPECT_TRUE(HasString(UninstallKey, "QuietUninstallString",
                          "\"C:\\Games\\Lunar tapestry\\LTRemove.exe\" /S"));
    EXPECT_TRUE(
        HasString(UninstallKey, "UninstallString", "\"C:\\Games\\Lunar tapestry\\LTRemove.exe\""));

    // Without a switch there is no such value.
    CleanUp();
    // CleanUp runs just before this so the first write's QuietUninstallString is gone. An existing
    // key is opened rather than made anew, so a stale value would otherwise survive.
    FRecords.QuietUninstallSwitch.clear();
    EXPECT_TRUE(WriteInstallRecords(Records("C:\\Games\\Lunar tapestry")));
    EXPECT_FALSE(ReadValue(UninstallKey, "QuietUninstallString").has_value());
}

TEST_F(RegistryRecords, AKeyThatCannotBeOpenedLeavesTheOthersWritten) {
    const struct {
        const char* Denied;
        std::string Key;
    } cases[] = {
        {"product key", ProductKey},
        {"App Paths entry", ScreenSaverKey},
        {"Uninstall entry", UninstallKey},
    };
    // Each case protects one of the three keys. WriteInstallRecords must report failure yet still
    // write the other two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Denied);
        // Each case cleans first, because the previous case left one key protected and the other
        // two written.
        CleanUp();
        CreateWriteProtectedKey(c.Key);

        EXPECT_FALSE(WriteInstallRecords(Records("D:\\Lunar tapestry")));

        // Exactly one of the three flags is false per case. For the product-key case it is
        // productWritten, so InstallDir must be absent while Path and UninstallString are present.
        const bool productWritten = c.Key != ProductKey;
        const bool appPathWritten = c.Key != ScreenSaverKey;
        const bool uninstallWritten = c.Key != UninstallKey;
        EXPECT_EQ(ReadValue(ProductKey, "InstallDir").has_value(), productWritten);
        EXPECT_EQ(ReadValue(ScreenSaverKey, "Path").has_value(), appPathWritten);
        EXPECT_EQ(ReadValue(UninstallKey, "UninstallString").has_value(), uninstallWritten);
        if (productWritten) {
            EXPECT_TRUE(HasString(ProductKey, "InstallDir", "D:\\Lunar tapestry"));
        }
        if (uninstallWritten) {
            EXPECT_TRUE(HasString(UninstallKey, "DisplayName", "Lunar Tapestry screen saver"));
        }
    }
}

TEST_F(RegistryRecords, WithoutAScreenSaverFileTheSharedAppPathsKeyIsLeftAlone) {
    // The screen saver entry was skipped: no file name to make an App Paths entry of.
    FRecords.ProgramPath.clear();
    // The default value is captured before the write, so the check below holds whether or not the
    // shared parent already has a default value.
    const auto defaultBefore = ReadValue(AppPathsKey, "");

    // The call reports failure because the App Paths entry was skipped, while the product and
    // uninstall entries are still written.
    EXPECT_FALSE(WriteInstallRecords(Records("C:\\Games\\Lunar tapestry")));

    EXPECT_FALSE(ReadValue(AppPathsKey, "Path").has_value());
    const auto defaultAfter = ReadValue(AppPathsKey, "");
    EXPECT_EQ(defaultAfter.has_value(), defaultBefore.has_value());
    EXPECT_TRUE(HasString(ProductKey, "InstallDir", "C:\\Games\\Lunar tapestry"));
    EXPECT_TRUE(
        HasString(UninstallKey, "UninstallString", "\"C:\\Games\\Lunar tapestry\\LTRemove.exe\""));
}

TEST_F(RegistryRecords, ASecondInstallWritesOverTheFirstAndKeepsTheGroup) {
    ASSERT_TRUE(WriteInstallRecords(Records("C:\\First")));
    // ShellFolder is written only here, between the two installs, so its survival shows the second
    // write kept the product key's other values.
    ASSERT_TRUE(WriteShellFolder(ProductKey, "Lunar tapestry"));

    // Path follows InstallFolder, so InstallFolder is changed along with the typed target.
    FRecords.InstallFolder = "C:\\Second";
    EXPECT_TRUE(WriteInstallRecords(Records("C:\\Second\\")));

    EXPECT_TRUE(HasString(ProductKey, "InstallDir", "C:\\Second\\"));
    EXPECT_TRUE(HasString(ScreenSaverKey, "Path", "C:\\Second"));
    EXPECT_TRUE(HasString(UninstallKey, "UninstallString", "\"C:\\Second\\LTRemove.exe\""));
    // The key was opened, not made anew: the earlier group record is still there.
    EXPECT_TRUE(HasString(ProductKey, "ShellFolder", "Lunar tapestry"));
}

TEST_F(RegistryRecords, ShellFolderGoesIntoTheProductKey) {
    EXPECT_TRUE(WriteShellFolder(ProductKey, "Games\\Lunar tapestry"));
    EXPECT_TRUE(HasString(ProductKey, "ShellFolder", "Games\\Lunar tapestry"));

    CleanUp();
    // After CleanUp the product key exists again but is protected, so the write must fail and
    // leave no ShellFolder value behind.
    CreateWriteProtectedKey(ProductKey);
    EXPECT_FALSE(WriteShellFolder(ProductKey, "Lunar tapestry"));
    EXPECT_FALSE(ReadValue(ProductKey, "ShellFolder").has_value());
}

TEST_F(RegistryRecords, AnEmptyTextIsStoredAsOneZeroByte) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProductKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // An empty text must still be a REG_SZ of one zero byte, not a value of zero length.
    SetStringValue(key, "Empty", "");
    // An empty value name writes the key's default value, which HasString then reads with the same
    // empty name.
    SetStringValue(key, "", "default");
    RegCloseKey(key);
    const auto empty = ReadValue(ProductKey, "Empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(empty->Bytes, std::string(1, '\0'));
    EXPECT_TRUE(HasString(ProductKey, "", "default"));
}

}  // namespace
