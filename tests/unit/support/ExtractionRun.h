#pragma once
// Runs ExtractArchive over an archive in memory the way the installer's worker hosts it: the
// archive served as resource "#101", both streams created before and freed after, the decoder
// buffers released. The callback slots are the caller's to fill and clear.

#include <cstdint>
#include <vector>

// Returns ExtractResult after the run; the code is left as the run set it.
int32_t RunExtraction(const std::vector<uint8_t>& archive);
// The same over whatever is registered as "#101" (nothing, for a missing resource).
int32_t RunExtractionOfRegistered();
