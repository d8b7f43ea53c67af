#pragma once
// One extraction run: walks the entries of an archive, asks the host where each goes, produces
// the entry's bytes through the stored copy or the decoder, verifies its checksum, stamps it
// with the run's file time (when it has one) and puts it in place. The run owns its streams, its reader and
// its decoder (with the 1 MB window); it talks to the host only through TExtractHost, on the
// thread that calls ExtractArchive. Runs share nothing, so several may live in one process.
//
// Outcome: ExtractResult holds the last failure met, in walk order (each failure overwrites
// an earlier one; nothing sets it back to ResultOk). Each entry's own outcome goes to the host
// with OnEntryFinished. A walk that ends before the end of the archive's bytes is a failure.

#include <memory>
#include <optional>
#include <string>

#include "ArchiveReader.h"
#include "ExtractHost.h"
#include "ExtractResult.h"
#include "LzDecoder.h"
#include "Streams.h"

class TExtractRun {
public:
    explicit TExtractRun(TExtractHost& host);
    ~TExtractRun();
    TExtractRun(const TExtractRun&) = delete;
    TExtractRun& operator=(const TExtractRun&) = delete;

    // An archive in a stream of the caller's, open and standing at its first byte (the setup
    // program's payload, a file the archive tool reads piece by piece, a test's bytes in
    // memory). A stream that is not open ends the run with ResultCannotOpenArchive.
    TExtractResult ExtractArchive(TAbstractStream& archive);

    // When set, every entry is decoded with its checksum compared, and nothing is written:
    // no target is created. For the archive tool's test.
    bool VerifyOnly = false;
    // When cleared, a finished entry is put in place only while nothing is at its target: a
    // file that appeared there during the extraction is kept and the entry fails.
    bool ReplaceExisting = true;
    // The last-write time every written file gets; without one, a file keeps the time of its
    // writing.
    std::optional<TDosTimeStamp> FileTime;
    TExtractResult ExtractResult = ResultOk;

private:
    void WalkEntries(TArchiveReader& reader);
    TExtractResult HandleEntry(TArchiveReader& reader, const std::string& target);
    void ProduceEntry(TArchiveReader& reader, TAbstractStream* sink, bool discard, bool keepCrc);
    TExtractResult OutcomeOf(const TArchiveReader& reader) const;
    TExtractResult VerifyEntry(TArchiveReader& reader);
    TExtractResult WriteEntry(TArchiveReader& reader, const std::string& target);
    void PassOverEntry(TArchiveReader& reader, bool decodable);
    bool CreateTemporaryBeside(const std::string& target);
    void RemoveTemporary();
    void Fail(TExtractResult result);
    bool Stopped();

    TExtractHost& FHost;
    TMyFileStream FOutputStream;
    std::unique_ptr<TLzDecoder> FDecoder;
    std::string FTemporaryPath;  // the file FOutputStream writes, until it is put in place
};
