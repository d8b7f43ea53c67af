// A whole extraction run over arbitrary bytes served as the payload resource, into a
// temporary folder, with the installer's placement (each entry under its file name in the
// folder). The run ends with a defined code; no entry reports more than its unpacked size;
// nothing appears outside the folder; no temporary file is left; every file left is an entry
// that the run reported good, of that entry's unpacked size.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include <unistd.h>

#include "ArchiveReader.h"
#include "ExtractHost.h"
#include "ExtractRun.h"
#include "FuzzSupport.h"
#include "PathNames.h"
#include "PlatformFile.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process: ROOT/target receives the entries, and ROOT must hold nothing else.
struct TFuzzFolders {
    fs::path Root, Target;
    TFuzzFolders() {
        Root = fs::temp_directory_path() / ("lt-fuzz-run-" + std::to_string(getpid()));
        Target = Root / "target";
        fs::remove_all(Root);
        fs::create_directories(Target);
    }
    ~TFuzzFolders() {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
};

class TFuzzHost : public TExtractHost {
public:
    explicit TFuzzHost(const fs::path& target) : FTarget(target.string()) {}

    void OnGetTargetPath(const std::string& entryName, std::string& target) override {
        target = FTarget + "/" + NameOfPath(entryName);
    }
    void OnEntryStarted(const std::string&, const TArcFileHeader& header) override {
        FEntrySize = header.UnpackedSize;
    }
    void OnProgress(int64_t done, int64_t total) override {
        FuzzCheck(total == FEntrySize, "progress against another size than the entry's");
        FuzzCheck(done >= 0 && done <= total, "progress beyond the entry's unpacked size");
    }
    void OnEntryFinished(const std::string& entryName, TExtractResult result) override {
        FuzzCheck(IsDefinedResult(result), "an entry ended with an undefined code");
        const std::string name = NameOfPath(entryName);
        // A failure keeps whatever an earlier good entry of the same name put in place.
        if (result == ResultOk)
            GoodSizes[name] = FEntrySize;
        else
            AnyFailure = true;
    }

    std::map<std::string, int64_t> GoodSizes;  // file name -> unpacked size of its good entry
    bool AnyFailure = false;

private:
    std::string FTarget;
    int64_t FEntrySize = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TFuzzFolders folders;
    if (size > (1u << 20))
        return 0;
    // No copy: a read past the input's end falls outside its allocation.
    Platform::RegisterResource("#101", "ARC", data, static_cast<int32_t>(size));
    TFuzzHost host(folders.Target);
    TExtractResult result;
    {
        TMyResourceStream archive;  // the input served as setup serves its payload
        archive.Open("#101");
        TExtractRun run(host);
        result = run.ExtractArchive(archive);
    }
    Platform::RegisterResource("#101", "ARC", nullptr, 0);

    FuzzCheck(IsDefinedResult(result), "the run ended with an undefined code");
    FuzzCheck(result != ResultOk || !host.AnyFailure, "a success although an entry failed");
    for (const auto& entry : fs::directory_iterator(folders.Root))
        FuzzCheck(entry.path() == folders.Target, "something was written outside the folder");
    for (const auto& entry : fs::directory_iterator(folders.Target)) {
        const std::string name = entry.path().filename().string();
        // A good entry may itself be named like a temporary file.
        FuzzCheck(name.rfind("~lt", 0) != 0 || host.GoodSizes.count(name) != 0,
                  "a temporary file was left");
        FuzzCheck(entry.is_regular_file(), "the run made something other than a file");
        const auto good = host.GoodSizes.find(name);
        FuzzCheck(good != host.GoodSizes.end(), "a file was left that no good entry made");
        FuzzCheck(static_cast<int64_t>(entry.file_size()) == good->second,
                  "a file of another size than its entry's");
    }
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folders.Target))
        fs::remove_all(entry.path(), ignored);
    return 0;
}
