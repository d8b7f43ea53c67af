#pragma once
// The payload the benchmarks decode: the release build's staged files when that build has
// run, otherwise a stand-in of the same shape made here, so that no figure is ever left out.

#include <string>
#include <vector>

#include "ArchiveWriter.h"

struct TBenchPayload {
    std::vector<Packer::TPackEntry> Files;  // in the release payload's order
    std::string Origin;                     // where the files came from, for the printout
};

// The release build's staged files (LT_RELEASE_PAYLOAD_STAGE), or the stand-in: Readme.txt
// from the sources, the picture and the sound made by the asset tool, and this build's two
// payload tools (the facts tool and the asset tool, of about their size) under the names of
// the screen saver and the uninstaller. Empty Files with the
// reason in Origin when neither can be had.
TBenchPayload LoadBenchPayload();
