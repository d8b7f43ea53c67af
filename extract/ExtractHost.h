#pragma once
// What an extraction run asks of its host and tells it. The run calls these on its own thread,
// synchronously; a host that runs the extraction on a worker thread hands on what the UI needs.
// Every method has a default, so a host overrides only what it uses.

#include <cstdint>
#include <string>

#include "ExtractResult.h"

struct TArcFileHeader;

class TExtractHost {
public:
    TExtractHost() = default;
    virtual ~TExtractHost() = default;
    TExtractHost(const TExtractHost&) = delete;
    TExtractHost& operator=(const TExtractHost&) = delete;

    // Where an entry is written; an empty target means it is not written. Called once for each
    // entry the walk reaches (folders and refused entries included), but for an entry continued
    // from another volume or one whose name is damaged (ResultBadName), which is never written. The
    // default is the file-name part of the entry beside the running program.
    virtual void OnGetTargetPath(const std::string& entryName, std::string& target);
    // An entry's bytes are about to be produced (written, verified, or decoded only to keep a
    // solid archive's decoder in step).
    virtual void OnEntryStarted(const std::string& entryName, const TArcFileHeader& header);
    // The end of an entry that OnGetTargetPath was called for, with its own outcome.
    virtual void OnEntryFinished(const std::string& entryName, TExtractResult result);
    // An entry that carries data which the walk passes over by rule, not by failure: "continued
    // from a previous volume", "a folder with data", "a volume label with data".
    virtual void OnEntrySkipped(const std::string& entryName, const std::string& reason);
    // Unpacked bytes of the current entry produced so far, of its size.
    virtual void OnProgress(int64_t done, int64_t total);
    // Asked between buffers and between entries: true makes the run stop there (the entry being
    // written is dropped, the file it would replace left as it was). A host that stops a run
    // from another thread answers from an atomic flag.
    virtual bool StopRequested();
    // A temporary name beside a target, before the run creates a file of that name (it creates
    // it only while nothing is there). False passes over the name for the next one. The default
    // takes every name.
    virtual bool AcceptTemporaryName(const std::string& temporaryPath);
    // Puts a finished, verified entry in place: moves `temporaryPath` to `target`, over what is
    // there when `replaceExisting`. False when it could not; the run then removes the temporary
    // file and the entry fails. The default is the plain move.
    virtual bool PutInPlace(const std::string& temporaryPath,
                            const std::string& target,
                            bool replaceExisting);
    // "Unexpected end of file", "Broken header".
    virtual void OnErrorMessage(const std::string& text);
    // "extracting TARGET", "testing NAME", "skipped NAME".
    virtual void OnStatusMessage(const std::string& text);
};
