// The installer's target policy: which folder each entry goes to, and what becomes of an entry
// whose target holds a same-or-newer file, with the file probe and the user's answer played
// by the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TargetPolicy.h"

namespace {

// Plays the file system and the user for one call or one run.
struct TScript {
    // Existing is what every probe reports and AnswerYes is every answer given; the two vectors
    // record each call so the tests can count and check them.
    TExistingFile Existing = TExistingFile::None;
    bool AnswerYes = false;
    std::vector<std::string> Probed;  // targets looked at, in order
    std::vector<std::string> Asked;   // entries the question was asked for, in order

    // Probe and Ask are plain functions that take a void* context, to fit the request's callback
    // slots; each casts the context back to the TScript that Request stored.
    static TExistingFile Probe(void* context, const std::string& target) {
        auto* script = static_cast<TScript*>(context);
        script->Probed.push_back(target);
        return script->Existing;
    }
    static bool Ask(void* context, const std::string& entryName) {
        auto* script = static_cast<TScript*>(context);
        script->Asked.push_back(entryName);
        return script->AnswerYes;
    }
    // The request carries this script's address as Context, so the script must outlive every
    // ChooseTarget call made with that request.
    TTargetRequest Request(const std::string& entry,
                           const std::string& folder,
                           const std::string& windowsFolder) {
        TTargetRequest request;
        request.EntryName = entry;
        request.Folder = folder;
        request.WindowsFolder = windowsFolder;
        request.Probe = Probe;
        request.Ask = Ask;
        request.Context = this;
        return request;
    }
};

// Short aliases keep each row of PolicyCases to a few lines.
constexpr TExistingFile None = TExistingFile::None;
constexpr TExistingFile Older = TExistingFile::Older;
constexpr TExistingFile Same = TExistingFile::SameOrNewer;
constexpr TOverwriteMode Ask = TOverwriteMode::Ask;
constexpr TOverwriteMode All = TOverwriteMode::OverwriteAll;
constexpr TOverwriteMode Skip = TOverwriteMode::SkipAll;

// Each row is one ChooseTarget call. It holds the inputs, the probe result, the mode before the
// call and the user's answer, then the expected target, whether the question was asked, and the
// mode after.
struct TPolicyCase {
    const char* What;
    const char* Entry;
    const char* Folder;
    const char* WindowsFolder;
    TExistingFile Existing;
    TOverwriteMode ModeBefore;
    bool AnswerYes;
    const char* Target;  // expected; "" = not written
    bool Asked;
    TOverwriteMode ModeAfter;
};

// Path rows: only the last name part of the entry is kept, only one separator is used, and any
// name containing ".scr" goes to the Windows folder when that folder is set. Overwrite rows: an
// older file is replaced in every mode, a same-or-newer file is asked about only in Ask mode, and
// a Yes or No answer switches the mode to OverwriteAll or SkipAll.
const TPolicyCase PolicyCases[] = {
    {"plain entry", "Readme.txt", "C:\\Games\\LT", "C:\\WINDOWS", None, Ask, false,
     "C:\\Games\\LT\\Readme.txt", false, Ask},
    {"folders in the entry name are dropped", "sub\\dir\\Readme.txt", "C:\\Games\\LT",
     "C:\\WINDOWS", None, Ask, false, "C:\\Games\\LT\\Readme.txt", false, Ask},
    {"a trailing backslash is not doubled", "Readme.txt", "C:\\Games\\LT\\", "C:\\WINDOWS", None,
     Ask, false, "C:\\Games\\LT\\Readme.txt", false, Ask},
    {"a trailing slash is kept as the separator", "a/b.txt", "C:/Games/LT/", "C:\\WINDOWS", None,
     Ask, false, "C:/Games/LT/b.txt", false, Ask},
    {"the screen saver goes to the Windows folder", "Lunar Tapestry.scr", "C:\\Games\\LT",
     "C:\\WINDOWS", None, Ask, false, "C:\\WINDOWS\\Lunar Tapestry.scr", false, Ask},
    {"no usable Windows folder: the destination", "Lunar Tapestry.scr", "C:\\Games\\LT", "", None,
     Ask, false, "C:\\Games\\LT\\Lunar Tapestry.scr", false, Ask},
    {"any name holding .scr counts", "notes.scr.txt", "C:\\Games\\LT", "C:\\WINDOWS", None, Ask,
     false, "C:\\WINDOWS\\notes.scr.txt", false, Ask},
    {"no destination: not written", "Readme.txt", "", "C:\\WINDOWS", None, Ask, false, "", false,
     Ask},
    {"no destination, screen saver still placed", "Lunar Tapestry.scr", "", "C:\\WINDOWS", None,
     Ask, false, "C:\\WINDOWS\\Lunar Tapestry.scr", false, Ask},
    {"an older file is replaced without asking", "Readme.txt", "C:\\LT", "", Older, Ask, false,
     "C:\\LT\\Readme.txt", false, Ask},
    {"same-or-newer, Yes", "Readme.txt", "C:\\LT", "", Same, Ask, true, "C:\\LT\\Readme.txt", true,
     All},
    {"same-or-newer, No", "Readme.txt", "C:\\LT", "", Same, Ask, false, "", true, Skip},
    {"same-or-newer after Yes: replaced", "Readme.txt", "C:\\LT", "", Same, All, false,
     "C:\\LT\\Readme.txt", false, All},
    {"same-or-newer after No: kept", "Readme.txt", "C:\\LT", "", Same, Skip, true, "", false, Skip},
    {"an older file after No: still replaced", "Readme.txt", "C:\\LT", "", Older, Skip, false,
     "C:\\LT\\Readme.txt", false, Skip},
    {"the question names the entry as archived", "sub\\Tapestry.ini", "C:\\LT", "", Same, Ask, true,
     "C:\\LT\\Tapestry.ini", true, All},
};

TEST(TargetPolicy, EachEntryGetsItsFolderAndItsAnswer) {
    for (const TPolicyCase& c : PolicyCases) {
        SCOPED_TRACE(c.What);
        TScript script;
        script.Existing = c.Existing;
        script.AnswerYes = c.AnswerYes;
        // The mode is passed by reference so that ChooseTarget can record the answer in it for
        // later calls.
        TOverwriteMode mode = c.ModeBefore;

        EXPECT_EQ(ChooseTarget(script.Request(c.Entry, c.Folder, c.WindowsFolder), mode), c.Target);
        EXPECT_EQ(mode, c.ModeAfter);
        EXPECT_EQ(script.Asked.size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_EQ(script.Asked[0], c.Entry);
        }
        // The probe looks at the very target the entry would get; without a folder there is
        // nothing to look at.
        const bool hasFolder = *c.Folder || (*c.WindowsFolder && IsScreenSaverEntry(c.Entry));
        // A probe happens when the destination is set, or when a screen saver entry has a Windows
        // folder; for example, "Readme.txt" with no destination is never probed.
        ASSERT_EQ(script.Probed.size(), hasFolder ? 1u : 0u);
        // The probed target is compared only when the entry is written; for a kept file the probe
        // ran, but the expected target is "".
        if (hasFolder && *c.Target) {
            EXPECT_EQ(script.Probed[0], c.Target);
        }
    }
}

// One answer stands for the whole run: the second same-or-newer file is not asked about.
TEST(TargetPolicy, TheQuestionIsAskedOncePerRun) {
    // The mode carries over three calls. After the first answer, the other two same-or-newer files
    // follow it without asking: all are replaced after Yes and all are kept after No.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TScript script;
        script.Existing = Same;
        script.AnswerYes = yes;
        TOverwriteMode mode = Ask;
        std::vector<std::string> targets;
        for (const char* entry : {"Lunar Tapestry.scr", "LTRemove.exe", "Readme.txt"})
            targets.push_back(ChooseTarget(script.Request(entry, "D:\\LT", "C:\\WIN"), mode));
        EXPECT_EQ(script.Asked, std::vector<std::string>{"Lunar Tapestry.scr"});
        const std::vector<std::string> expected =
            yes ? std::vector<std::string>{"C:\\WIN\\Lunar Tapestry.scr", "D:\\LT\\LTRemove.exe",
                                           "D:\\LT\\Readme.txt"}
                : std::vector<std::string>{"", "", ""};
        EXPECT_EQ(targets, expected);
    }
}

// CompareWithStamp counts a write time equal to the stamp as same-or-newer and only a strictly
// smaller one as older, as with 999 against 1000.
TEST(TargetPolicy, SameOrNewerIncludesTheStampItself) {
    const struct {
        uint64_t Written, Stamp;
        TExistingFile Expect;
    } cases[] = {
        {1000, 1000, Same}, {1001, 1000, Same},    {999, 1000, Older},
        {0, 1000, Older},   {UINT64_MAX, 0, Same},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Written << " against " << c.Stamp);
        EXPECT_EQ(CompareWithStamp(c.Written, c.Stamp), c.Expect);
    }
}

// A folder made outside Program Files gets an access list of its own; one inside inherits.
TEST(TargetPolicy, OnlyFoldersOutsideProgramFilesGetTheirOwnAccessList) {
    const struct {
        const char* createdTop;
        const char* programFiles;
        bool expect;
    } cases[] = {
        {"C:\\Program Files\\Lunar tapestry", "C:\\Program Files", false},
        {"c:/program files/Tarvik", "C:\\Program Files\\", false},
        {"C:\\Games", "C:\\Program Files", true},
        {"C:\\Program Files (x86)\\Lunar tapestry", "C:\\Program Files", true},
        {"C:\\Program FilesX\\Lunar", "C:\\Program Files", true},  // a sibling, not inside
        {"D:\\Program Files\\Lunar tapestry", "C:\\Program Files", true},
        {"\\\\server\\share\\Lunar", "C:\\Program Files", true},
        {"C:\\Games\\Lunar", "", true},  // Program Files unknown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.createdTop) + " against " + c.programFiles);
        EXPECT_EQ(NeedsOwnAccessList(c.createdTop, c.programFiles), c.expect);
    }
}

}  // namespace
