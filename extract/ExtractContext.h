#pragma once
// What the reader, the decoders and the driver share for one extraction run, and the callback
// slots through which the run talks to its host. One run at a time per process; everything
// here is used on the thread that runs the extraction.

#include <cstdint>
#include <functional>
#include <string>

#include "Streams.h"

constexpr int32_t WorkBufferSize = 0x100000;  // 1 MB: the decoder's window

extern TMyResourceStream* ArchiveStream;  // created and freed by the host, opened by the driver
extern TMyFileStream* OutputStream;       // created and freed by the host
extern uint8_t* WorkBuffer;               // allocated by the driver for a run
// Outcome of the run: 0, or the last failure met. Nothing sets it back to 0.
extern int32_t ExtractResult;

// Callback slots: a routine bound to its object (a lambda capturing it), or empty.
using TTextCallback = std::function<void(const std::string& text)>;
using TProgressCallback = std::function<void(int32_t done, int32_t total)>;
using TTargetPathCallback = std::function<void(const std::string& entryName, std::string& target)>;

extern TTextCallback OnErrorMessage;
extern TTextCallback OnStatusMessage;
extern TProgressCallback OnProgress;
extern TTargetPathCallback OnGetTargetPath;

void ReportError(const std::string& text);
void ReportStatus(const std::string& text);
// Reports the current entry's progress: done = UnpackedSize - remaining, of UnpackedSize.
void ReportProgress(int32_t remaining);
