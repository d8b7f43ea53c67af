// The run as a whole: damaged archives and their codes, the host's view of each entry, the
// exclusive temporary file, a failing disk, and two runs side by side in one process.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ArchiveReader.h"
#include "ExtractRun.h"
#include "PathNames.h"
#include "PlatformFile.h"
#include "support/ArchiveBuilder.h"
#include "support/ExtractionRun.h"
#include "support/MemoryStream.h"
#include "support/TestFiles.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using TestArchive::Bytes;
using TestArchive::TBuilder;
using TestArchive::TEntry;

// Lists only the folder's direct children, sorted so results compare regardless of directory
// order.
std::vector<std::string> FilesIn(const TTempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A host that writes every entry into `folder` by its file-name part.
class TFolderHost : public TRecordingHost {
public:
    // The callback holds folder by reference, so the folder must outlive the host. Every test here
    // declares the folder first.
    explicit TFolderHost(const TTempFolder& folder) {
        TargetFor = [&folder](const std::string& name, std::string& target) {
            target = folder.File(NameOfPath(name));
        };
    }
};

// Two stored entries with no compression, used as the baseline that the damaged cases alter.
Bytes GoodArchive() {
    TBuilder archive;
    archive.Start()
        .File(TestArchive::Stored("first.txt", "the first entry"))
        .File(TestArchive::Stored("second.txt", "the second entry"));
    return archive.Result();
}

// Takes the bytes by value and truncates the copy to size, so the caller's archive is untouched.
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes WithMainHeaderSize(uint16_t size) {
    TBuilder archive;
    archive.StartWithHeaderSize(size).File(TestArchive::Stored("a.txt", "abc"));
    return archive.Result();
}

// The optional after.txt entry shows whether the walk went on past the entry under test.
Bytes WithFileEntry(const TEntry& entry, bool goodEntryAfter = true) {
    TBuilder archive;
    archive.Start().File(entry);
    if (goodEntryAfter)
        archive.File(TestArchive::Stored("after.txt", "after"));
    return archive.Result();
}

// The flags value replaces the entry's flags wholesale. The case marked "data flag cleared" passes
// 0 to drop the default bit, which turns the packed size field into one the walk must ignore.
TEntry WithPackedSizeField(int64_t packedSize, uint16_t flags = 0x8000) {
    TEntry entry = TestArchive::Stored("big.txt", "");
    entry.PackedSizeField = packedSize;
    entry.Flags = flags;
    return entry;
}

// Only the header size field changes; the name and the "abc" data are as in a normal stored entry.
TEntry WithHeaderSizeField(int32_t headerSize) {
    TEntry entry = TestArchive::Stored("short.txt", "abc");
    entry.HeaderSizeField = headerSize;
    return entry;
}

// The unpacked size and the packed bytes are set independently. The CRC covers the first
// min(packed, unpacked) bytes. With "abcdef" and 4, the CRC is of "abcd", so writing 4 bytes
// matches. With "abc" and 5, only 3 bytes exist for the 5 expected, and the case expects a
// checksum failure.
TEntry StoredWithSizes(const std::string& contents, int32_t unpackedSize) {
    TEntry entry = TestArchive::Stored("sizes.txt", contents);
    entry.UnpackedSize = unpackedSize;
    entry.DataCrc = TestArchive::Crc32(
        Bytes(entry.Packed.begin(),
              entry.Packed.begin() + std::min<size_t>(entry.Packed.size(), unpackedSize)));
    return entry;
}

Bytes OldFormatArchive() {
    // Ten bytes that the case below expects to be answered with ResultUnsupportedVersion, not with
    // the code for something that is no archive.
    return {'R', 'E', '~', '^', 7, 0, 0, 'x', 'y', 'z'};
}

constexpr size_t MainEnd = 7 + 13;  // marker and main header of the builder's archives

struct DamagedCase {
    const char* what;
    Bytes archive;
    TExtractResult expect;
    // The sorted names the folder must hold after the run.
    std::vector<std::string> written;
    bool unexpectedEnd;  // "Unexpected end of file" reported
};

// Archives whose walk ends early or whose entry is wrong, each in a way that a run could take
// for success: each ends with its own code, and keeps what was good before the damage.
TEST(DamagedArchiveTest, EachDamageHasItsCode) {
    const Bytes good = GoodArchive();
    // The second header starts at 76: 20 bytes for the marker and main header, 32 for the first
    // fixed header, 9 for "first.txt" and 15 for its data. The second name, "second.txt", then
    // spans 108 to 117, so 86 falls inside the header and 110 inside the name.
    const size_t secondAt = MainEnd + 32 + 9 + 15;  // "first.txt", 15 bytes of data
    // Three bytes after the last block are too few for a block header. Both files are already
    // written when the run reports the unexpected end.
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    const DamagedCase cases[] = {
        {"a good archive", good, ResultOk, {"first.txt", "second.txt"}, false},
        {"packed size 0x80000000",
         WithFileEntry(WithPackedSizeField(0x80000000)),
         ResultBadBlockHeader,
         {},
         false},
        {"packed size reaching past 2 GiB",
         WithFileEntry(WithPackedSizeField(0x7FFFFFF0)),
         ResultBadBlockHeader,
         {},
         false},
        {"main header size 0", WithMainHeaderSize(0), ResultBadBlockHeader, {}, false},
        {"main header size 5", WithMainHeaderSize(5), ResultBadBlockHeader, {}, false},
        {"main header size 7", WithMainHeaderSize(7), ResultBadBlockHeader, {}, false},
        {"main header size 12", WithMainHeaderSize(12), ResultBadBlockHeader, {}, false},
        {"file header size 6",
         WithFileEntry(WithHeaderSizeField(6)),
         ResultBadBlockHeader,
         {},
         false},
        {"file header size 0",
         WithFileEntry(WithHeaderSizeField(0)),
         ResultBadBlockHeader,
         {},
         false},
        {"cut inside the main header", Cut(good, 15), ResultNotAnArchive, {}, false},
        {"cut inside the second file header",
         Cut(good, secondAt + 10),
         ResultUnexpectedEnd,
         {"first.txt"},
         true},
        {"cut inside the second entry's name",
         Cut(good, secondAt + 34),
         ResultUnexpectedEnd,
         {"first.txt"},
         true},
        {"cut inside the second entry's data",
         Cut(good, good.size() - 3),
         ResultUnexpectedEnd,
         {"first.txt"},
         true},
        {"bytes after the last block, too few for one",
         trailing,
         ResultUnexpectedEnd,
         {"first.txt", "second.txt"},
         true},
        // Packed bytes beyond the size are dropped; too few of them fail.
        {"stored entry with more packed bytes than its size",
         WithFileEntry(StoredWithSizes("abcdef", 4)),
         ResultOk,
         {"after.txt", "sizes.txt"},
         false},
        {"stored entry with fewer packed bytes than its size",
         WithFileEntry(StoredWithSizes("abc", 5)),
         ResultBadChecksum,
         {"after.txt"},
         false},
        // No data flag: the packed size field means nothing and must not move the walk.
        {"data flag cleared, packed size 0x80000000",
         WithFileEntry(WithPackedSizeField(0x80000000, 0)),
         ResultOk,
         {"after.txt", "big.txt"},
         false},
        {"an old-format archive", OldFormatArchive(), ResultUnsupportedVersion, {}, false},
    };
    // Each case gets fresh folders. The same archive then runs a second time with verification on,
    // which must give the same code and create nothing.
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder folder;
        TFolderHost host(folder);
        EXPECT_EQ(RunExtraction(c.archive, host), c.expect);
        EXPECT_EQ(FilesIn(folder), c.written);
        const bool reported = std::find(host.Errors.begin(), host.Errors.end(),
                                        "Unexpected end of file") != host.Errors.end();
        EXPECT_EQ(reported, c.unexpectedEnd);
        // Verifying gives the same code and writes nothing.
        TTempFolder untouched;
        TFolderHost verifier(untouched);
        EXPECT_EQ(RunExtraction(c.archive, verifier, true), c.expect);
        EXPECT_TRUE(FilesIn(untouched).empty());
    }
}

TEST(ExtractRunTest, TheHostSeesEachEntryStartAndFinishWithItsOwnResult) {
    TEntry refused = TestArchive::Stored("refused.txt", "v21");
    refused.NeededVersion = 21;
    TEntry broken = TestArchive::Stored("broken.txt", "altered");
    broken.DataCrc ^= 1;
    TBuilder archive;
    archive.Start()
        .File(refused)
        .File(broken)
        .File(TestArchive::Stored("no-target.txt", "x"))
        .File(TestArchive::Stored("good.txt", "good"));
    TTempFolder folder;
    TFolderHost host(folder);
    // The old callback is copied before TargetFor is replaced. The new lambda calls that copy, so
    // it does not call itself. The copy is a local that lives through the run.
    auto policy = host.TargetFor;
    host.TargetFor = [&](const std::string& name, std::string& target) {
        if (name != "no-target.txt")
            policy(name, target);
    };
    EXPECT_EQ(RunExtraction(archive.Result(), host), ResultCannotWrite);
    // Only entries whose data is actually produced are reported as started. The refused entry and
    // the one without a target are reported only as finished, each with its own code. The last of
    // those codes, ResultCannotWrite, becomes the run's result.
    EXPECT_EQ(host.Started, (std::vector<std::string>{"broken.txt", "good.txt"}));
    const std::vector<std::pair<std::string, TExtractResult>> finished = {
        {"refused.txt", ResultUnsupportedVersion},
        {"broken.txt", ResultBadChecksum},
        {"no-target.txt", ResultCannotWrite},
        {"good.txt", ResultOk}};
    EXPECT_EQ(host.Finished, finished);
}

// Entries that carry data the walk does not extract are named to the host; a name that no file
// can have is refused as damaged, not written under what is left of it.
TEST(ExtractRunTest, DataPassedOverIsNamedAndDamagedNamesAreRefused) {
    TEntry continued = TestArchive::Stored("continued.txt", "rest of it");
    continued.Flags |= 0x0001;
    TEntry folderWithData = TestArchive::Stored("folder", "data");
    folderWithData.Attributes = 0x10;
    TEntry labelWithData = TestArchive::Stored("label", "data");
    labelWithData.Attributes = 0x08;
    TEntry emptyFolder = TestArchive::Stored("empty", "");
    emptyFolder.Attributes = 0x10;
    // The explicit length keeps the embedded NUL. Building the string from the literal alone would
    // stop at the NUL and give "x".
    const std::string nulName("x\0evil", 6);
    TBuilder archive;
    archive.Start()
        .File(continued)
        .File(folderWithData)
        .File(labelWithData)
        .File(emptyFolder)
        .File(TestArchive::Stored(nulName, "evil"))
        .File(TestArchive::Stored("good.txt", "good"));
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "verify" : "extract");
        TTempFolder folder;
        TFolderHost host(folder);
        EXPECT_EQ(RunExtraction(archive.Result(), host, verify), ResultBadName);
        // The continued entry and the folder and label that carry data are named as skipped. The
        // empty folder is not skipped: it is asked for and finishes with ResultOk.
        EXPECT_EQ(host.Skipped,
                  (std::vector<std::string>{"continued.txt: continued from a previous volume",
                                            "folder: a folder with data",
                                            "label: a volume label with data"}));
        // The NUL name is never asked for a target. It finishes with ResultBadName, which becomes
        // the run's code while good.txt is still extracted.
        EXPECT_EQ(host.AskedFor,
                  (std::vector<std::string>{"folder", "label", "empty", "good.txt"}));
        const std::vector<std::pair<std::string, TExtractResult>> finished = {
            {"folder", ResultOk},
            {"label", ResultOk},
            {"empty", ResultOk},
            {nulName, ResultBadName},
            {"good.txt", ResultOk}};
        EXPECT_EQ(host.Finished, finished);
        EXPECT_EQ(FilesIn(folder),
                  verify ? std::vector<std::string>{} : std::vector<std::string>{"good.txt"});
    }
}

TEST(ExtractRunTest, NamesTheFileSystemCannotHold) {
    struct TNameCase {
        std::string name;
        bool storable;
        bool storableOnWindows;
    };
    // The NUL name is refused on every platform. Tab, '?', '<', '>', '"', '|' and '*' are refused
    // only on Windows. Slashes and backslashes inside a name are accepted.
    const TNameCase cases[] = {
        {"plain.txt", true, true},
        {"folder/sub\\name with spaces.txt", true, true},
        {std::string("x\0evil", 6), false, false},
        {"tab\tname", true, false},
        {"what?.txt", true, false},
        {"a<b>c", true, false},
        {"quote\"d", true, false},
        {"pipe|d", true, false},
        {"star*", true, false},
    };
    for (const TNameCase& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(Platform::IsStorableName(c.name), c.storableOnWindows) << c.name;
#else
        EXPECT_EQ(Platform::IsStorableName(c.name), c.storable) << c.name;
#endif
    }
}

// Without replacing, a file that appears at the target while its entry is produced is kept:
// the entry fails and its temporary file goes.
TEST(ExtractRunTest, WithoutReplacingAFileThatAppearedMeanwhileIsKept) {
    TBuilder archive;
    archive.Start().File(TestArchive::Stored("late.txt", "from the archive"));
    const std::vector<uint8_t> theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "not replacing");
        TTempFolder folder;
        class TLateHost : public TFolderHost {
        public:
            using TFolderHost::TFolderHost;
            // The host writes its own file at the target as each entry starts, that is, after the
            // target is chosen and before the archive's data is put in place.
            void OnEntryStarted(const std::string& name, const TArcFileHeader& header) override {
                TFolderHost::OnEntryStarted(name, header);
                ASSERT_TRUE(WriteWholeFile(Target, Theirs));
            }
            std::string Target;
            std::vector<uint8_t> Theirs;
        } host(folder);
        host.Target = folder.File("late.txt");
        host.Theirs = theirs;
        TExtractRun run(host);
        run.ReplaceExisting = replace;
        // Not replacing gives ResultCannotWrite and keeps the host's bytes; replacing gives the
        // archive's text. In both cases late.txt is the only file left, so the temporary file is
        // always removed.
        EXPECT_EQ(RunExtraction(archive.Result(), run), replace ? ResultOk : ResultCannotWrite);
        const std::string contents = "from the archive";
        EXPECT_EQ(ReadWholeFile(folder.File("late.txt")),
                  replace ? std::vector<uint8_t>(contents.begin(), contents.end()) : theirs);
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"late.txt"});
    }
}

// A stop asked for in the middle of an entry (once its temporary file holds a buffer) or between
// entries ends the run there: the entry being written is dropped with its temporary file, the
// file it would have replaced is as it was, and nothing after it is asked for.
TEST(ExtractRunTest, AStopRequestEndsTheRunBetweenBuffers) {
    TBuilder archive;
    archive.Start()
        .File(TestArchive::Stored("first.txt", "first"))
        .File(TestArchive::Stored("big.txt", std::string(300000, 'n')))
        .File(TestArchive::Stored("last.txt", "last"));
    struct TStopCase {
        const char* what;
        bool midEntry;  // else once first.txt is in place
        std::vector<std::string> asked;
    };
    const TStopCase cases[] = {
        {"in the middle of big.txt", true, {"first.txt", "big.txt"}},
        {"between first.txt and big.txt", false, {"first.txt"}},
    };
    for (const TStopCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder folder;
        const std::vector<uint8_t> older = {'o', 'l', 'd'};
        ASSERT_TRUE(WriteWholeFile(folder.File("big.txt"), older));
        class TStoppingHost : public TFolderHost {
        public:
            TStoppingHost(const TTempFolder& folder, bool midEntry)
                : TFolderHost(folder), FFolder(folder), FMidEntry(midEntry) {}
            // The run polls this, and once FStop is set it stays set. In the mid-entry case,
            // stopping waits for a file starting with "~lt" that holds more than 10000 bytes,
            // which only big.txt's 300000 bytes can reach. In the other case, stopping waits until
            // first.txt has appeared.
            bool StopRequested() override {
                for (const auto& item : std::filesystem::directory_iterator(FFolder.Path())) {
                    const std::string name = item.path().filename().string();
                    FStop =
                        FStop || (FMidEntry ? name.rfind("~lt", 0) == 0 && item.file_size() > 10000
                                            : name == "first.txt");
                }
                return FStop;
            }

        private:
            const TTempFolder& FFolder;
            bool FMidEntry;
            bool FStop = false;
        } host(folder, c.midEntry);
        EXPECT_EQ(RunExtraction(archive.Result(), host), ResultStopped);
        // Stopping mid-entry means big.txt was already asked for. Stopping between entries means
        // nothing after first.txt was asked for. Either way big.txt still holds "old" and no
        // temporary file remains.
        EXPECT_EQ(host.AskedFor, c.asked);
        EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"big.txt", "first.txt"}))
            << "no temporary file is left";
        EXPECT_EQ(ReadWholeFile(folder.File("big.txt")), older);
    }
}

TEST(ExtractRunTest, AnArchiveFromAStreamOfTheCallersChoice) {
    // ExtractArchive reads from a stream the caller opened, instead of from the bytes
    // RunExtraction wraps.
    TMemoryStream stream(GoodArchive());
    TTempFolder folder;
    TFolderHost host(folder);
    TExtractRun run(host);
    EXPECT_EQ(run.ExtractArchive(stream), ResultOk);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"first.txt", "second.txt"}));
    EXPECT_EQ(ReadWholeFile(folder.File("second.txt")),
              (std::vector<uint8_t>{'t', 'h', 'e', ' ', 's', 'e', 'c', 'o', 'n', 'd', ' ', 'e', 'n',
                                    't', 'r', 'y'}));
}

// The temporary file is created exclusively: a name already there (a file, or a link a
// third party planted) is never truncated, written through or removed.
TEST(ExtractRunTest, TheTemporaryFileNeverReusesAnExistingName) {
    TTempFolder folder;
    TTempFolder elsewhere;
    const std::vector<uint8_t> planted = {'k', 'e', 'e', 'p'};
    // The run must pass over "~lt0.tmp" and "~lt1.tmp" and pick other temporary names. Neither the
    // planted file nor the file the link points to may change.
    ASSERT_TRUE(WriteWholeFile(folder.File("~lt0.tmp"), planted));
    ASSERT_TRUE(WriteWholeFile(elsewhere.File("victim.txt"), planted));
    bool linked = false;
#ifndef _WIN32
    std::error_code error;
    // Creating a symbolic link can fail, for example without permission. linked records whether
    // the link exists so the expected listing includes it only then.
    std::filesystem::create_symlink(elsewhere.File("victim.txt"), folder.File("~lt1.tmp"), error);
    linked = !error;
#endif
    TFolderHost host(folder);
    EXPECT_EQ(RunExtraction(GoodArchive(), host), ResultOk);
    EXPECT_EQ(ReadWholeFile(folder.File("~lt0.tmp")), planted);
    EXPECT_EQ(ReadWholeFile(elsewhere.File("victim.txt")), planted);
    std::vector<std::string> expected = {"first.txt", "second.txt", "~lt0.tmp"};
    if (linked)
        expected.push_back("~lt1.tmp");
    EXPECT_EQ(FilesIn(folder), expected) << "no temporary file of the run is left behind";
}

#ifndef _WIN32
// A disk that fills up: the file size limit makes every write past it fail with EFBIG, as a
// full disk fails with ENOSPC. The entry reports the failed write, not a checksum mismatch.
TEST(ExtractRunTest, AFailedWriteIsReportedAsSuch) {
    std::string contents(100000, 'w');
    TBuilder archive;
    archive.Start()
        .File(TestArchive::Stored("large.txt", contents))
        .File(TestArchive::Stored("small.txt", "fits"));
    TTempFolder folder;
    TFolderHost host(folder);
    // The limit is lowered only around the run and restored before any expectation is checked, so
    // a failing check cannot leave it lowered. SIGXFSZ is ignored first, so the write fails with
    // EFBIG instead of the signal ending the process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 50000;
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const TExtractResult result = RunExtraction(archive.Result(), host);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    // The 100000-byte entry crosses the 50000-byte limit and fails. The 4-byte entry still fits
    // and is written, and the failed entry leaves no file.
    EXPECT_EQ(result, ResultWriteFailed);
    const std::vector<std::pair<std::string, TExtractResult>> finished = {
        {"large.txt", ResultWriteFailed}, {"small.txt", ResultOk}};
    EXPECT_EQ(host.Finished, finished);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"small.txt"});
}
#endif

// Runs share nothing: two on two threads, each over its own archive (one of them solid and
// compressed), give what each gives alone.
TEST(ExtractRunTest, TwoRunsOnTwoThreads) {
    const Bytes solid = ReadWholeFile(FixturePath("independent-rar20/c25_solid_basic.rar"));
    const Bytes other = ReadWholeFile(FixturePath("independent-rar20/c12_table_switches.rar"));
    ASSERT_FALSE(solid.empty());
    ASSERT_FALSE(other.empty());
    TTempFolder folderA, folderB;
    // Both codes start at ResultNoMemory, so a thread that never stores a result shows up as a
    // failure.
    TExtractResult resultA = ResultNoMemory, resultB = ResultNoMemory;
    auto runOver = [](const Bytes& bytes, const TTempFolder& folder, TExtractResult& result) {
        // Three rounds run into the same folder, so later rounds find the earlier round's files
        // already there. A round that fails stops the loop and keeps its code.
        for (int round = 0; round < 3; round++) {
            TMemoryStream stream(bytes);
            TFolderHost host(folder);
            TExtractRun run(host);
            result = run.ExtractArchive(stream);
            if (result != ResultOk)
                return;
        }
    };
    // std::thread copies its arguments. std::cref and std::ref pass references instead, so the
    // threads read the shared bytes and folders and write back into the results.
    std::thread a(runOver, std::cref(solid), std::cref(folderA), std::ref(resultA));
    std::thread b(runOver, std::cref(other), std::cref(folderB), std::ref(resultB));
    a.join();
    b.join();
    EXPECT_EQ(resultA, ResultOk);
    EXPECT_EQ(resultB, ResultOk);
    const std::string expected = FixturePath("independent-rar20/expected/");
    for (const char* name : {"s1.txt", "s2_repeat_first.txt", "s6_switch_first.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadWholeFile(folderA.File(name)),
                  ReadWholeFile(expected + "c25_solid_basic/" + name));
    }
    EXPECT_EQ(ReadWholeFile(folderB.File("switches.bin")),
              ReadWholeFile(expected + "c12_table_switches/switches.bin"));
}

// Two runs interleaved on one thread: one run's host starts another run in the middle of an
// entry, which must not disturb the decoder state of the first.
TEST(ExtractRunTest, ARunInsideAnotherRunsHost) {
    const Bytes solid = ReadWholeFile(FixturePath("independent-rar20/c25_solid_basic.rar"));
    TTempFolder outer, inner;
    class TNestingHost : public TFolderHost {
    public:
        TNestingHost(const TTempFolder& folder, const Bytes& archive, const TTempFolder& other)
            : TFolderHost(folder), FArchive(archive), FOther(other) {}
        // For each outer entry, a whole inner run over the same solid archive goes into another
        // folder before the outer entry's data is produced. Six outer entries give six inner
        // results.
        void OnEntryStarted(const std::string& name, const TArcFileHeader& header) override {
            TFolderHost::OnEntryStarted(name, header);
            TMemoryStream stream(FArchive);
            TFolderHost host(FOther);
            TExtractRun run(host);
            InnerResults.push_back(run.ExtractArchive(stream));
        }
        std::vector<TExtractResult> InnerResults;

    private:
        // Both are held by reference. They must outlive the host, which holds here because they
        // are locals declared before it.
        const Bytes& FArchive;
        const TTempFolder& FOther;
    } host(outer, solid, inner);
    TMemoryStream stream(solid);
    TExtractRun run(host);
    EXPECT_EQ(run.ExtractArchive(stream), ResultOk);
    EXPECT_EQ(host.InnerResults, std::vector<TExtractResult>(6, ResultOk));
    for (const char* name : {"s1.txt", "s5_rep_start.txt", "s6_switch_first.txt"}) {
        SCOPED_TRACE(name);
        const Bytes expected =
            ReadWholeFile(FixturePath("independent-rar20/expected/c25_solid_basic/") + name);
        // Both the outer and the inner output must match the independent expected files.
        EXPECT_EQ(ReadWholeFile(outer.File(name)), expected);
        EXPECT_EQ(ReadWholeFile(inner.File(name)), expected);
    }
}

}  // namespace
