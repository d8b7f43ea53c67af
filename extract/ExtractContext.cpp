/*
 * Defines the state and callback slots shared by one extraction run; each Report function forwards
 * to its slot only when the host filled it, so messages sent to an empty slot are dropped.
 */
#include "ExtractContext.h"

#include "ArchiveReader.h"

TMyResourceStream* ArchiveStream = nullptr;
TMyFileStream* OutputStream = nullptr;
uint8_t* WorkBuffer = nullptr;
int32_t ExtractResult = 0;

TTextCallback OnErrorMessage;
TTextCallback OnStatusMessage;
TProgressCallback OnProgress;
TTargetPathCallback OnGetTargetPath;

void ReportError(const std::string& text) {
    if (OnErrorMessage)
        OnErrorMessage(text);
}

void ReportStatus(const std::string& text) {
    if (OnStatusMessage)
        OnStatusMessage(text);
}

// Converts what is left into what is done: UnpackedSize 1000 with 250 remaining reports 750 of
// 1000.
void ReportProgress(int32_t remaining) {
    if (OnProgress)
        OnProgress(FileHeader.UnpackedSize - remaining, FileHeader.UnpackedSize);
}
