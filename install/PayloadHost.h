#pragma once
// The extraction's host on behalf of the install engine: the installer's target policy (the
// screen saver to the Windows folder, the rest to the destination, a same-or-newer file only
// after the listener's yes), the progress rule, and every file put in place through the engine,
// which journals it. Runs on the thread that extracts.

#include <cstdint>
#include <string>

#include "ArchiveReader.h"
#include "ExtractHost.h"
#include "FileFacts.h"
#include "InstallEngine.h"
#include "InstallState.h"

class TPayloadHost final : public TExtractHost {
public:
    TPayloadHost(TInstallEngine& engine,
                 TInstallState& state,
                 TInstallRoad road,
                 TInstallListener& listener);

    void OnGetTargetPath(const std::string& entryName, std::string& target) override;
    void OnEntryStarted(const std::string& entryName, const TArcFileHeader& header) override;
    // The end of an entry moves the bar to it, so the bar reaches 100 with the last entry even
    // though the decoder reports only every 4 KB.
    void OnEntryFinished(const std::string& entryName, TExtractResult result) override;
    void OnProgress(int64_t done, int64_t total) override;
    bool StopRequested() override;
    void OnErrorMessage(const std::string& text) override;
    bool AcceptTemporaryName(const std::string& path) override;
    bool PutInPlace(const std::string& temporaryPath,
                    const std::string& target,
                    bool replaceExisting) override;

private:
    static TExistingFile Probe(void* context, const std::string& target);
    static bool Ask(void* context, const std::string& entryName);
    void SendPercent(int32_t doneInEntry);

    TInstallEngine& FEngine;
    TInstallState& FState;
    TInstallRoad FRoad;
    TInstallListener& FListener;
    int32_t FTotal = 0;       // unpacked size of the whole payload
    int32_t FEntrySize = 0;   // unpacked size of the entry being produced
    int32_t FDoneBefore = 0;  // sum of the entries finished before it
    std::string FTarget;      // where the current entry goes; empty: not written
    std::string FProbed;      // the target the policy looked at last
    bool FKept = false;       // a same-or-newer file stays in the entry's place
    bool FProduced = false;   // the entry's bytes were produced (a folder entry has none)
    bool FPlaced = false;     // and put in place
    bool FAtRestart = false;  // in place at the next restart: the file there is in use
    TFileFacts FPlacedFacts;  // what was put there
};

// value * 100 / total in 32-bit integers, both divided by 100 first when value is large;
// 0 for a zero total, 100 when value exceeds total.
int32_t PercentOf(int32_t value, int32_t total);
