// What a run does with each entry: written, stamped and announced to the host; a failure costs
// only its own entry and the last failure's code stands; entries passed over (an old version,
// a continued part, one without a target) and what a solid archive still needs of them; an
// existing file replaced or kept; the independent fixtures; damaged data. Also the run's
// codes when there is no archive at all.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ArchiveReader.h"
#include "ExtractRun.h"
#include "PathNames.h"
#include "support/ArchiveBuilder.h"
#include "support/MemoryStream.h"
#include "support/ExtractionRun.h"
#include "support/TestFiles.h"

namespace {

using TestArchive::Bytes;
using TestArchive::TBuilder;
using TestArchive::TEntry;

// Runs an extraction the way setup.exe does, with a host that records what the run tells it.
// Entries go into a temporary folder by their file name.
class ExtractRunEntriesTest : public ::testing::Test {
protected:
    // Each archive name maps to a file in the temporary folder named by its last path part. A test
    // can name one entry in FEmptyTargetFor to get an empty target instead, which the run counts
    // as an entry it cannot write.
    void SetUp() override {
        FHost.TargetFor = [this](const std::string& name, std::string& target) {
            target = FEmptyTargetFor == name ? std::string() : FFolder.File(NameOfPath(name));
        };
    }
    // Each call overwrites ExtractResult, so a test that runs several archives sees only the last
    // run's code.
    void Run(const Bytes& archive) { ExtractResult = RunExtraction(archive, FHost); }
    std::string Contents(const std::string& name) {
        std::vector<uint8_t> bytes = ReadWholeFile(FFolder.File(name));
        return std::string(bytes.begin(), bytes.end());
    }
    // Only direct children are listed, and they are sorted so the comparison does not depend on
    // directory order. A temporary file left behind by a run would show up here.
    std::vector<std::string> FilesInFolder() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TTempFolder FFolder;
    std::string FEmptyTargetFor;
    TRecordingHost FHost;
    // Starts at ResultOk, so a test reads success until Run has stored a real code.
    TExtractResult ExtractResult = ResultOk;
    // These references bind to FHost's record vectors. That works only because FHost is declared
    // above them, since members are built in declaration order.
    std::vector<std::string>& FAskedFor = FHost.AskedFor;
    std::vector<std::string>& FStatuses = FHost.Statuses;
    std::vector<std::string>& FProgress = FHost.Progress;
    std::vector<std::string>& FErrors = FHost.Errors;
};

// Flipping the lowest bit of the stored CRC leaves the data intact. The entry is still read in
// full, but it fails the checksum check, which gives code 3 in the tests below.
TEntry Broken(TEntry entry) {
    entry.DataCrc ^= 1;
    return entry;
}

// Both failures come before any entry is reached. A closed stream returns 2 from ExtractArchive
// itself. One hundred 'x' bytes hold no archive, which gives 9. In neither case is the host asked
// for a target or shown a status.
TEST_F(ExtractRunEntriesTest, AnUnopenedStreamAndNoArchiveEndTheRunAtOnce) {
    TMemoryStream closed;
    closed.Close();  // as a payload resource that could not be opened
    TExtractRun run(FHost);
    EXPECT_EQ(run.ExtractArchive(closed), 2);
    Run(Bytes(100, 'x'));
    EXPECT_EQ(ExtractResult, 9);
    EXPECT_TRUE(FAskedFor.empty());
    EXPECT_TRUE(FStatuses.empty());
}

TEST_F(ExtractRunEntriesTest, StoredEntriesAreWrittenStampedAndAnnounced) {
    TBuilder archive;
    archive.Start(0, 6)
        .File(TestArchive::Stored("one.txt", "first"))
        .File(TestArchive::Stored("dir\\two.txt", "second"));
    Run(archive.Result());
    EXPECT_EQ(ExtractResult, 0);
    EXPECT_EQ(Contents("one.txt"), "first");
    EXPECT_EQ(Contents("two.txt"), "second");
    // The "dir\\" prefix of the second name is dropped by the target callback, so both files land
    // directly in the folder.
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(FStatuses, (std::vector<std::string>{"extracting " + FFolder.File("one.txt"),
                                                   "extracting " + FFolder.File("two.txt")}));
    // The totals are the unpacked sizes: "first" is 5 bytes and "second" is 6.
    EXPECT_EQ(FProgress, (std::vector<std::string>{"0/5", "0/6"}));  // stored: the first call only
    for (const char* name : {"one.txt", "two.txt"}) {
        SCOPED_TRACE(name);
        // The write time comes from the entry's header stamp, not from when the file was written,
        // so both files carry the same fixed time.
        EXPECT_EQ(LocalWriteTime(FFolder.File(name)), (std::vector<int>{1997, 10, 1, 1, 0, 0}));
    }
}

// Each entry is still asked for its target, including the refused, damaged and targetless ones.
// The folder and the entry whose mode bits include 0x08 are asked for but produce no file and no
// status. Only the three good entries after a failure end up on disk.
TEST_F(ExtractRunEntriesTest, FailuresCostOnlyTheirEntryAndTheLastOneWins) {
    TEntry refused = TestArchive::Stored("refused.txt", "v21");
    refused.NeededVersion = 21;
    TEntry folder = TestArchive::Stored("folder", "");
    folder.Attributes = 0x10;
    TEntry modeBits = TestArchive::Stored("unix-mode.txt", "data that is no header at all");
    modeBits.Attributes = 0x81B4 | 0x08;  // a Unix mode whose bits include 0x08
    TBuilder archive;
    archive.Start()
        .File(refused)
        .File(TestArchive::Stored("after-refused.txt", "ok1"))
        .File(folder)
        .File(modeBits)
        .File(Broken(TestArchive::Stored("broken.txt", "altered")))
        .File(TestArchive::Stored("after-broken.txt", "ok2"))
        .File(TestArchive::Stored("no-target.txt", "skipped"))
        .File(TestArchive::Stored("last.txt", "ok3"));
    // The empty target makes this entry fail with 11. Since it is the last failure in the archive,
    // 11 is the run's final code.
    FEmptyTargetFor = "no-target.txt";
    Run(archive.Result());
    EXPECT_EQ(ExtractResult, 11);  // code 1, then 3, then 11: the last failure stays
    EXPECT_EQ(FAskedFor, (std::vector<std::string>{
                             "refused.txt", "after-refused.txt", "folder", "unix-mode.txt",
                             "broken.txt", "after-broken.txt", "no-target.txt", "last.txt"}));
    EXPECT_EQ(FilesInFolder(),
              (std::vector<std::string>{"after-broken.txt", "after-refused.txt", "last.txt"}));
    EXPECT_EQ(FStatuses.size(), 4u);  // after-refused, broken, after-broken, last
    EXPECT_EQ(Contents("last.txt"), "ok3");
}

// The run's code starts at the checksum failure. A clean entry after it does not reset the code,
// yet that entry is still written.
TEST_F(ExtractRunEntriesTest, ResultIsNeverSetBackToZero) {
    TBuilder archive;
    archive.Start().File(TestArchive::Stored("fine.txt", "fine"));
    TExtractRun run(FHost);
    run.ExtractResult = ResultBadChecksum;
    EXPECT_EQ(RunExtraction(archive.Result(), run), ResultBadChecksum);
    EXPECT_EQ(Contents("fine.txt"), "fine");
}

// The version-15 entry has a non-stored pack method. It is refused with code 1 and leaves no
// partial file behind. The version-13 entry is stored, so it is still written, and so is the entry
// after both.
TEST_F(ExtractRunEntriesTest, AnUndecodableOldVersionIsPassedOverWithoutALeftover) {
    TEntry old = TestArchive::Stored("old.txt", "lz data of an older format");
    old.NeededVersion = 15;
    old.PackMethod = 0x33;
    TEntry oldStored = TestArchive::Stored("old-stored.txt", "stored is the same in every version");
    oldStored.NeededVersion = 13;
    TBuilder archive;
    archive.Start().File(old).File(oldStored).File(TestArchive::Stored("next.txt", "next"));
    Run(archive.Result());
    EXPECT_EQ(ExtractResult, 1);
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"next.txt", "old-stored.txt"}));
}

// The damaged entry fails its checksum after its data is read. The existing keep.txt still holds
// "old", so the new data never replaced it. The listing also shows that no temporary file was left
// behind.
TEST_F(ExtractRunEntriesTest, AFailedReplacementKeepsTheExistingFile) {
    ASSERT_TRUE(WriteWholeFile(FFolder.File("keep.txt"), {'o', 'l', 'd'}));
    ASSERT_TRUE(WriteWholeFile(FFolder.File("replace.txt"), {'o', 'l', 'd'}));
    TBuilder archive;
    archive.Start()
        .File(Broken(TestArchive::Stored("keep.txt", "new but damaged")))
        .File(TestArchive::Stored("replace.txt", "new"));
    Run(archive.Result());
    EXPECT_EQ(ExtractResult, 3);
    EXPECT_EQ(Contents("keep.txt"), "old");
    EXPECT_EQ(Contents("replace.txt"), "new");
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"keep.txt", "replace.txt"}));
}

// The target points into a folder that does not exist. Creating the file fails with code 11, and
// the run does not create the folder.
TEST_F(ExtractRunEntriesTest, AnUnwritableTargetIsCode11) {
    FHost.TargetFor = [this](const std::string& name, std::string& target) {
        target = FFolder.File("missing-folder/" + name);
    };
    TBuilder archive;
    archive.Start().File(TestArchive::Stored("a.txt", "a"));
    Run(archive.Result());
    EXPECT_EQ(ExtractResult, 11);
    EXPECT_TRUE(FilesInFolder().empty());
}

// A part continued from a previous volume is not asked for at all. Passing it over is not a
// failure, so the code stays 0.
TEST_F(ExtractRunEntriesTest, ContinuedEntriesArePassedOverUnasked) {
    TEntry continued = TestArchive::Stored("part2.txt", "tail of a split file");
    continued.Flags |= FileContinuedFromPrevious;
    TBuilder archive;
    archive.Start().File(continued).File(TestArchive::Stored("whole.txt", "whole"));
    Run(archive.Result());
    EXPECT_EQ(ExtractResult, 0);
    EXPECT_EQ(FAskedFor, std::vector<std::string>{"whole.txt"});
}

// With no target callback, the file goes into ExeFolder() under its name part only. The unusual
// name avoids clashing with a real file there, and the file is removed afterwards so the folder is
// left as it was.
TEST_F(ExtractRunEntriesTest, WithoutATargetCallbackEntriesGoBesideTheProgram) {
    FHost.TargetFor = nullptr;
    const std::string name = "lt-run-beside-exe.txt";
    TBuilder archive;
    archive.Start().File(TestArchive::Stored("some\\folder\\" + name, "beside"));
    Run(archive.Result());
    const std::string written = ExeFolder() + name;
    EXPECT_EQ(ExtractResult, 0);
    EXPECT_EQ(ReadWholeFile(written), (std::vector<uint8_t>{'b', 'e', 's', 'i', 'd', 'e'}));
    std::filesystem::remove(written);
}

// Archives from an independent encoder: every entry must come out byte for byte.
struct FixtureCase {
    // The archive's base name under independent-rar20, without ".rar". Its expected outputs sit
    // under expected/<archive>/.
    const char* archive;
    std::vector<const char*> entries;
};
const FixtureCase FixtureCases[] = {
    {"c05_literals", {"all_bytes.bin"}},
    {"c08_short_slots", {"short.bin"}},
    {"c12_table_switches", {"switches.bin"}},
    {"c16_mm_1ch", {"audio1ch.raw"}},
    {"c25_solid_basic",
     {"s1.txt", "s2_repeat_first.txt", "s3_empty.txt", "s4_one.txt", "s5_rep_start.txt",
      "s6_switch_first.txt"}},
};

TEST_F(ExtractRunEntriesTest, ExtractsTheIndependentFixtures) {
    // Every case extracts into the same FFolder. The entry names differ between cases, so no case
    // overwrites another's output. Errors are checked once, after all cases have run.
    for (const FixtureCase& c : FixtureCases) {
        SCOPED_TRACE(c.archive);
        const std::string base = FixturePath("independent-rar20/");
        Run(ReadWholeFile(base + c.archive + ".rar"));
        EXPECT_EQ(ExtractResult, 0);
        for (const char* entry : c.entries) {
            SCOPED_TRACE(entry);
            EXPECT_EQ(ReadWholeFile(FFolder.File(entry)),
                      ReadWholeFile(base + "expected/" + c.archive + "/" + entry));
        }
    }
    EXPECT_TRUE(FErrors.empty());
}

// In a solid archive, later entries depend on the decoder state built by earlier ones. The skipped
// s2 entry is therefore still decoded but not written. The later entries only match their expected
// files if its data went through the decoder.
TEST_F(ExtractRunEntriesTest, ASolidEntryThatIsNotWrittenStillFeedsTheDecoder) {
    const std::string base = FixturePath("independent-rar20/");
    FEmptyTargetFor = "s2_repeat_first.txt";
    Run(ReadWholeFile(base + "c25_solid_basic.rar"));
    // The empty target makes s2 count as unwritable, which gives code 11 even though every other
    // entry is correct.
    EXPECT_EQ(ExtractResult, 11);
    EXPECT_FALSE(FileExists(FFolder.File("s2_repeat_first.txt")));
    for (const char* entry : {"s1.txt", "s4_one.txt", "s5_rep_start.txt", "s6_switch_first.txt"}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(ReadWholeFile(FFolder.File(entry)),
                  ReadWholeFile(base + "expected/c25_solid_basic/" + entry));
    }
    EXPECT_NE(std::find(FStatuses.begin(), FStatuses.end(), "skipped s2_repeat_first.txt"),
              FStatuses.end());
}

TEST_F(ExtractRunEntriesTest, DamagedCompressedDataIsCaughtByTheChecksum) {
    Bytes archive = ReadWholeFile(FixturePath("independent-rar20/c12_table_switches.rar"));
    ASSERT_GT(archive.size(), 400u);
    // Three spots are each flipped with 0x55 on a fresh copy: one near the start, one in the
    // middle and one three bytes before the end. The size assertion keeps all three inside the
    // archive. Each spot must give code 3 and leave nothing written.
    for (size_t at : {size_t{120}, archive.size() / 2, archive.size() - 3}) {
        SCOPED_TRACE(at);
        Bytes damaged = archive;
        damaged[at] ^= 0x55;
        Run(damaged);
        EXPECT_EQ(ExtractResult, 3);
        EXPECT_TRUE(FilesInFolder().empty());
    }
}

}  // namespace
