#include "ArchiveCheck.h"

#include "ArchiveReader.h"
#include "ExtractHost.h"
#include "ExtractRun.h"
#include "Streams.h"

namespace {

// Writes nothing; counts the reader's complaints ("Broken header" of a main header, which the
// reader otherwise goes on after).
class TCheckHost : public TExtractHost {
public:
    void OnGetTargetPath(const std::string&, std::string& target) override { target.clear(); }
    void OnErrorMessage(const std::string&) override { Complaints++; }

    int32_t Complaints = 0;
};

// Every header, before any data is decoded, so that an archive cut short or with a damaged
// header is refused at once, however large it is.
TExtractResult CheckHeaders(TAbstractStream& archive, int64_t expectedUnpackedTotal) {
    const TArchiveHeaders headers = ReadArchiveHeaders(archive);
    if (!headers.Opened)
        return headers.Damage != ResultOk ? headers.Damage : ResultNotAnArchive;
    if (headers.Damage != ResultOk)
        return headers.Damage;
    if (headers.Complaints > 0)
        return ResultBadBlockHeader;
    // Whole blocks only, yet not all of them: the archive was cut at a block boundary.
    if (headers.UnpackedTotal != expectedUnpackedTotal)
        return ResultUnexpectedEnd;
    return ResultOk;
}

}  // namespace

TArchiveHeaders ReadArchiveHeaders(TAbstractStream& archive) {
    TArchiveHeaders headers;
    TCheckHost host;
    {
        TArchiveReader reader(archive, &host);
        headers.Opened = reader.Open();
        if (headers.Opened) {
            while (reader.NextEntry()) {
                headers.Entries.push_back(
                    {reader.EntryName, reader.FileHeader.UnpackedSize, reader.FileHeader.DataCrc});
                headers.UnpackedTotal += reader.FileHeader.UnpackedSize;
            }
        }
        headers.Damage = reader.Damage;
    }
    headers.Complaints = host.Complaints;
    archive.Seek(0, 0);
    return headers;
}

TExtractResult CheckArchive(TAbstractStream& archive, int64_t expectedUnpackedTotal) {
    if (!archive.IsOpen())
        return ResultCannotOpenArchive;
    const TExtractResult headers = CheckHeaders(archive, expectedUnpackedTotal);
    if (headers != ResultOk)
        return headers;
    if (archive.Seek(0, 0) != 0)
        return ResultCannotOpenArchive;
    TCheckHost host;
    TExtractRun run(host);
    run.VerifyOnly = true;
    const TExtractResult result = run.ExtractArchive(archive);
    return result == ResultOk && host.Complaints > 0 ? ResultBadBlockHeader : result;
}
