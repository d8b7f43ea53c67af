// The resources of the built setup.exe, read from the file itself: the five page templates
// control by control, the picture, the icons, the licence document, the payload, the version
// record and the manifest.

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "ProductVersion.h"
#include "resource.h"

namespace {

class TDataModule {  // setup.exe loaded for its resources only; unloaded exactly once
public:
    // LOAD_LIBRARY_AS_DATAFILE maps the file so its resources can be read without running any of
    // its code. If the path cannot be loaded, FModule stays null; the first test asserts on that
    // and prints the path.
    explicit TDataModule(const char* path)
        : FModule(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~TDataModule() {
        if (FModule)
            FreeLibrary(FModule);
    }
    // A copy would hold the same handle, and its destructor would call FreeLibrary on it a second
    // time.
    TDataModule(const TDataModule&) = delete;
    TDataModule& operator=(const TDataModule&) = delete;
    HMODULE Get() const { return FModule; }

private:
    HMODULE FModule;
};

// Returns the raw bytes of one resource copied into a string, or an empty string if the resource
// is missing or cannot be locked. Callers then check the size, so a missing resource fails as "too
// short" rather than by reading past the data.
std::string ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC resource = FindResourceA(module, name, type);
    if (!resource)
        return "";
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    return data ? std::string(data, SizeofResource(module, resource)) : "";
}

// Every expected control carries WS_VISIBLE except the progress page's second static text, which
// is written out with WS_CHILD alone.
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD PageStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// The welcome, folder, group and progress pages all use this picture control, though not at the
// same position in the list. Its id 65535 is the 16-bit form of -1, the id used for static
// controls. Its text "#101" is compared exactly as the template reader returns it.
const TDialogControl WizardPicture = {Child | SS_BITMAP | SS_REALSIZEIMAGE | SS_SUNKEN | WS_BORDER,
                                      0,
                                      5,
                                      78,
                                      63,
                                      58,
                                      65535,
                                      "Static",
                                      "#101"};

// One page template as it should be found in setup.exe: its dialog id, its caption and its
// controls.
struct TTemplateCase {
    int Id;
    const char* Caption;
    std::vector<TDialogControl> Controls;  // in template order
};

// Only the welcome page has a caption. The licence page is the only one of the five without the
// picture.
const std::vector<TTemplateCase> PageTemplates = {
    {IDD_WELCOME_PAGE,
     "Lunar Tapestry screen saver Setup",
     {WizardPicture,
      {Child | SS_LEFT | WS_GROUP, 0, 80, 10, 186, 20, 65535, "Static",
       "Welcome to the Lunar Tapestry screen saver Setup!"},
      {Child | SS_LEFT | WS_GROUP, 0, 80, 97, 186, 37, 65535, "Static", ""},
      {Child | SS_LEFT | WS_GROUP, 0, 80, 32, 170, 21, 65535, "Static",
       "This wizard will help you quickly install Lunar Tapestry. Press Next to continue."}}},
    {IDD_LICENCE_PAGE,
     "",
     // A tab stop: a keyboard user reaches the document to scroll it.
     {{Child | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0,
       5, 19, 267, 94, 1001, "RICHEDIT", ""},
      {Child | SS_LEFT | WS_GROUP, 0, 5, 3, 267, 14, 65535, "Static",
       "Please read the following license agreement."},
      {Child | SS_LEFT | WS_GROUP, 0, 5, 117, 266, 21, 65535, "Static",
       "Proceeding with installation implies that you accept all of the terms of the license "
       "agreement. If you do not accept the terms, press Cancel button."}}},
    {IDD_FOLDER_PAGE,
     "",
     {{Child | SS_LEFT, 0, 83, 9, 186, 24, 65535, "Static",
       "Setup wizard will copy the Lunar Tapestry files to the following folder:"},
      {Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 83, 42, 174, 14, 1001, "Edit", ""},
      {Child | BS_ICON | WS_TABSTOP, 0, 259, 42, 13, 14, 1002, "Button", "Browse..."},
      {Child | SS_LEFT, 0, 83, 68, 178, 32, 65535, "Static",
       "If you wish to install Lunar Tapestry into another folder, type its full path or "
       "select the Browse button to the right."},
      WizardPicture}},
    {IDD_GROUP_PAGE,
     "",
     {{Child | SS_LEFT, 0, 83, 9, 186, 29, 65535, "Static",
       "Setup wizard will create shortcuts to the Lunar Tapestry components in the following "
       "Programs group of Start button:"},
      {Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 83, 42, 174, 14, 1001, "Edit", ""},
      {Child | BS_ICON | WS_TABSTOP, 0, 259, 42, 13, 14, 1002, "Button", "Browse..."},
      {Child | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 83, 124, 185, 10, 1003, "Button",
       "Do not create shortcuts in Start menu"},
      {Child | SS_LEFT, 0, 83, 68, 178, 24, 65535, "Static",
       "If you want to select another Programs submenu, type its name or press Browse button "
       "to the right."},
      WizardPicture}},
    {IDD_PROGRESS_PAGE,
     "",
     {{Child | SS_LEFT | WS_GROUP, 0, 83, 10, 186, 16, 1005, "Static",
       "Please wait while Setup wizard installs Lunar Tapestry."},
      {WS_CHILD | SS_LEFT, 0, 83, 86, 178, 24, 1004, "Static",
       "Lunar Tapestry screen saver has been installed to your computer. Press Close to launch "
       "Configuration dialog."},
      {Child | WS_BORDER, 0, 83, 67, 159, 8, 1011, "msctls_progress32", "Progress1"},
      {Child | SS_LEFT, 0, 83, 47, 70, 13, 1006, "Static", "Program Files..."},
      WizardPicture}},
};

// Each byte is cast to unsigned char before tolower, because passing a negative char value to
// tolower is undefined.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Each test gets its own fixture, so setup.exe is loaded afresh and freed again for every test.
class SetupResources : public ::testing::Test {
protected:
    TDataModule FSetup{LT_SETUP_EXE};
};

TEST_F(SetupResources, PageTemplatesHoldExactlyTheirControls) {
    ASSERT_NE(FSetup.Get(), nullptr) << "cannot load " << LT_SETUP_EXE;
    for (const TTemplateCase& expected : PageTemplates) {
        // Failures are labelled with the dialog id and, below, the control index, so that a
        // mismatch can be traced to one control.
        SCOPED_TRACE("dialog " + std::to_string(expected.Id));
        const auto dialog = ReadDialogTemplate(FSetup.Get(), expected.Id);
        ASSERT_TRUE(dialog.has_value());
        // All five pages must share one style, a size of 276 by 140 dialog units and the same
        // 8-point font.
        EXPECT_EQ(dialog->Style, PageStyle);
        EXPECT_EQ(dialog->ExStyle, 0u);
        EXPECT_EQ(dialog->Width, 276);
        EXPECT_EQ(dialog->Height, 140);
        EXPECT_EQ(dialog->Caption, expected.Caption);
        EXPECT_EQ(dialog->PointSize, 8);
        EXPECT_EQ(dialog->FontName, "MS Sans Serif");
        // ASSERT rather than EXPECT: if the counts differ, the loop below would index past the end
        // of the shorter list.
        ASSERT_EQ(dialog->Controls.size(), expected.Controls.size());
        for (size_t i = 0; i < expected.Controls.size(); ++i) {
            SCOPED_TRACE("control " + std::to_string(i));
            const TDialogControl& seen = dialog->Controls[i];
            const TDialogControl& want = expected.Controls[i];
            EXPECT_EQ(seen.Id, want.Id);
            // Class names are compared case-insensitively, so "RICHEDIT" in the table matches
            // whatever case the template stores.
            EXPECT_EQ(Lower(seen.ClassName), Lower(want.ClassName));
            EXPECT_EQ(seen.Text, want.Text);
            // On a mismatch both style values are printed in hex, so the differing flag bits can
            // be read directly.
            EXPECT_EQ(seen.Style, want.Style) << std::hex << seen.Style << " != " << want.Style;
            EXPECT_EQ(seen.ExStyle, want.ExStyle);
            EXPECT_EQ(seen.X, want.X);
            EXPECT_EQ(seen.Y, want.Y);
            EXPECT_EQ(seen.Width, want.Width);
            EXPECT_EQ(seen.Height, want.Height);
        }
    }
}

TEST_F(SetupResources, WizardPictureIs90By90With256Colours) {
    // Type 2 is RT_BITMAP. Its data begins with a BITMAPINFOHEADER, with no file header in front
    // of it.
    const std::string bitmap =
        ResourceBytes(FSetup.Get(), MAKEINTRESOURCEA(IDB_WIZARD_PICTURE), MAKEINTRESOURCEA(2));
    // This checks that the memcpy below stays inside the data. Copying into a local also avoids
    // reading a misaligned struct in place.
    ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    memcpy(&header, bitmap.data(), sizeof(header));
    EXPECT_EQ(header.biWidth, 90);
    EXPECT_EQ(header.biHeight, 90);
    EXPECT_EQ(header.biBitCount, 8);
    // A biClrUsed of 0 means the full palette for the bit count, which for 8 bits per pixel is 2^8
    // = 256 colours.
    EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 256);
}

TEST_F(SetupResources, IconGroupsHoldTheSizesTheyAreShownAt) {
    // The title bar and Explorer show the program's icon at 16 and 32 pixels; the browse
    // buttons ask for their icons at 16 by 16 only.
    const struct {
        LPCSTR Group;
        std::vector<int> Sizes;
    } groups[] = {{"MAINICON", {16, 32}},
                  {MAKEINTRESOURCEA(IDI_FOLDER_BROWSE), {16}},
                  {MAKEINTRESOURCEA(IDI_GROUP_BROWSE), {16}}};
    for (const auto& group : groups) {
        // IS_INTRESOURCE tells an ordinal apart from a string name, so the trace shows either the
        // number or the text.
        SCOPED_TRACE(IS_INTRESOURCE(group.Group)
                         ? std::to_string(reinterpret_cast<ULONG_PTR>(group.Group))
                         : std::string(group.Group));
        const std::string directory =
            ResourceBytes(FSetup.Get(), group.Group, MAKEINTRESOURCEA(14));
        ASSERT_GE(directory.size(), 6u);
        // The image count is the third WORD of the header, at byte offset 4.
        const WORD count = *reinterpret_cast<const WORD*>(directory.data() + 4);
        // The size must match exactly. For example, MAINICON with 2 entries must be 6 + 14 * 2 =
        // 34 bytes.
        ASSERT_EQ(directory.size(), 6u + 14u * count);
        std::vector<int> sizes;
        for (WORD i = 0; i < count; ++i)
            sizes.push_back(static_cast<unsigned char>(directory[6 + 14 * i]));
        EXPECT_EQ(sizes, group.Sizes);
    }
}

TEST_F(SetupResources, LicenceIsACompleteRtfDocument) {
    std::string licence = ResourceBytes(FSetup.Get(), MAKEINTRESOURCEA(IDR_LICENCE_RTF), "RTF");
    ASSERT_FALSE(licence.empty());
    // rfind with a starting position of 0 only matches at offset 0, so this acts as a "starts
    // with" test.
    EXPECT_EQ(licence.rfind("{\\rtf1\\ansi", 0), 0u);
    // Every group closes, and the last one closes the document.
    int depth = 0;
    bool balanced = true;
    // Example: "{\rtf1{a}}{b}" reaches depth 0 at the first outer '}' while a '{' still follows,
    // so it is marked unbalanced even though the final depth is 0.
    for (size_t i = 0; i < licence.size(); ++i) {
        if (licence[i] == '\\') {
            ++i;  // an escaped brace or backslash is text
            continue;
        }
        if (licence[i] == '{')
            ++depth;
        // The search for a later '{' starts at i, and since licence[i] is '}' it can only find a
        // brace after this point.
        if (licence[i] == '}' && --depth == 0 && licence.find('{', i) != std::string::npos)
            balanced = false;  // the document ended before its end
        // A negative depth means a '}' appeared with no group open.
        if (depth < 0)
            balanced = false;
    }
    EXPECT_TRUE(balanced);
    // A depth above 0 at the end means some group was never closed.
    EXPECT_EQ(depth, 0);
    EXPECT_NE(licence.find("Lunar Tapestry"), std::string::npos);
}

TEST_F(SetupResources, PayloadIsAnArchiveFoundByItsName) {
    // The extraction finds it by the name "#101", as written here.
    const std::string payload = ResourceBytes(FSetup.Get(), "#101", "ARC");
    // Seven bytes are needed for the first-byte test plus the six-byte substring below.
    ASSERT_GE(payload.size(), 7u);
    // The first byte may be in either case. The next six bytes must match exactly.
    EXPECT_TRUE(payload[0] == 'R' || payload[0] == 'r');
    // The length 6 is passed explicitly because the literal contains a \x00 byte, which would cut
    // a plain C-string constructor short.
    EXPECT_EQ(payload.substr(1, 6), std::string("ar!\x1A\x07\x00", 6));
}

TEST_F(SetupResources, VersionRecordNamesTheProgram) {
    DWORD ignored = 0;
    // A size of 0 means the file has no version record, or that it could not be read.
    const DWORD size = GetFileVersionInfoSizeA(LT_SETUP_EXE, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(LT_SETUP_EXE, 0, size, info.data()));
    char* text = nullptr;
    UINT length = 0;
    // The value is read from the string table under the 040904E4 block key. The test fails if that
    // block or the FileDescription entry is missing.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904E4\\FileDescription",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, "Lunar Tapestry Setup");
    VS_FIXEDFILEINFO* fixed = nullptr;
    // Querying the root path "\\" yields the fixed VS_FIXEDFILEINFO part of the record.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The four numbers of LT_VERSION (ProductVersion.h), as the record carries them.
    const WORD numbers[] = {LT_FILE_VERSION_NUMBERS};
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(numbers[1], numbers[0])));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(numbers[3], numbers[2])));
    // The product version must equal the file version in both halves.
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

TEST_F(SetupResources, ManifestAsksForAdministratorRights) {
    // Type 24 is RT_MANIFEST, and id 1 is the manifest an executable uses for itself.
    const std::string manifest =
        ResourceBytes(FSetup.Get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    // The whole manifest text is printed on failure, so the level it actually requests can be
    // seen.
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos) << manifest;
}

}  // namespace
