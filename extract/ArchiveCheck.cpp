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
    TCheckHost host;
    TArchiveReader reader(archive, &host);
    if (!reader.Open())
        return reader.Damage != ResultOk ? reader.Damage : ResultNotAnArchive;
    int64_t unpackedTotal = 0;
    while (reader.NextEntry())
        unpackedTotal += reader.FileHeader.UnpackedSize;
    if (reader.Damage != ResultOk)
        return reader.Damage;
    if (host.Complaints > 0)
        return ResultBadBlockHeader;
    // Whole blocks only, yet not all of them: the archive was cut at a block boundary.
    if (unpackedTotal != expectedUnpackedTotal)
        return ResultUnexpectedEnd;
    return ResultOk;
}

}  // namespace

TExtractResult CheckArchive(TAbstractStream& archive, int64_t expectedUnpackedTotal) {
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

TExtractResult CheckPayload(int64_t expectedUnpackedTotal) {
    TMyResourceStream payload;
    if (!payload.Open("#101"))
        return ResultCannotOpenArchive;
    return CheckArchive(payload, expectedUnpackedTotal);
}
