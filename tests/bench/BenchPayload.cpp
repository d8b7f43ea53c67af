#include "BenchPayload.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The payload's entries in the order they are packed (payload/CMakeLists.txt).
const char* const PayloadNames[] = {"Lunar Tapestry.scr", "LTRemove.exe", "Readme.txt",
                                    "Tapestry.bmp", "Chime.wav"};

// Returns false and adds nothing when the path is not a regular file or cannot be examined;
// passing the error code keeps is_regular_file from throwing.
bool AddFile(TBenchPayload& payload, const std::string& name, const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    Packer::TPackEntry entry;
    entry.Name = name;
    entry.Data = ReadWholeFile(path.string());
    payload.Files.push_back(std::move(entry));
    return true;
}

bool LoadStaged(TBenchPayload& payload) {
    const fs::path stage = LT_RELEASE_PAYLOAD_STAGE;
    for (const char* name : PayloadNames) {
        // One missing file discards those already added, so the payload holds all five entries or
        // none.
        if (!AddFile(payload, name, stage / name)) {
            payload.Files.clear();
            return false;
        }
    }
    payload.Origin = "the release build's staged files (" + stage.string() + ")";
    return true;
}

bool MakeAsset(const char* what, const fs::path& target) {
    const std::string command = std::string("'") + LT_MAKE_ASSETS_PATH + "' " + what + " '" +
                                target.string() + "'";
    // Both paths are quoted so that spaces survive the shell; success means the asset tool exited
    // with status zero.
    return std::system(command.c_str()) == 0;
}

bool MakeStandIn(TBenchPayload& payload) {
    // The process id in the folder's name keeps concurrent runs from sharing one folder.
    const fs::path folder =
        fs::temp_directory_path() / ("lt-bench-payload-" + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(folder, error);
    const bool made = MakeAsset("tapestry", folder / "Tapestry.bmp") &&
                      MakeAsset("chime", folder / "Chime.wav") &&
                      AddFile(payload, PayloadNames[0], LT_PAYLOAD_FACTS_PATH) &&
                      AddFile(payload, PayloadNames[1], LT_MAKE_ASSETS_PATH) &&
                      AddFile(payload, PayloadNames[2], LT_PAYLOAD_README_PATH) &&
                      AddFile(payload, PayloadNames[3], folder / "Tapestry.bmp") &&
                      AddFile(payload, PayloadNames[4], folder / "Chime.wav");
    // The folder goes whether or not every step succeeded, since AddFile has already read each
    // file's bytes into the payload.
    fs::remove_all(folder, error);
    if (!made) {
        payload.Files.clear();
        return false;
    }
    payload.Origin =
        "a stand-in (no release build at " LT_RELEASE_PAYLOAD_STAGE "): Readme.txt, the picture "
        "and the sound made here, two native tools of the payload in place of its two programs";
    return true;
}

}  // namespace

TBenchPayload LoadBenchPayload() {
    TBenchPayload payload;
    // MakeStandIn runs only when LoadStaged has failed and cleared Files.
    if (!LoadStaged(payload) && !MakeStandIn(payload))
        payload.Origin = "neither the release build's files nor the stand-in could be had";
    return payload;
}
