// ltarc list ARCHIVE: one line per entry, read through the same block reader as setup.exe.

#include <cstdio>
#include <string>

#include "ArchiveFile.h"
#include "ArchiveReader.h"
#include "Commands.h"
#include "ExtractHost.h"

namespace {

// Pack methods are the bytes 0x30 to 0x35, indexed from 0x30, so 0x33 gives "normal". Any other
// byte gives "unknown" instead of an index outside the table.
const char* MethodName(uint8_t method) {
    static const char* const names[] = {"stored", "fastest", "fast", "normal", "good", "best"};
    return method >= 0x30 && method <= 0x35 ? names[method - 0x30] : "unknown";
}

// Only prints the reader's messages to stderr and records that one arrived, so that the exit
// status becomes 1.
class TListHost : public TExtractHost {  // only the reader's messages
public:
    explicit TListHost(const std::string& archivePath) : FArchivePath(archivePath) {}
    void OnErrorMessage(const std::string& text) override {
        std::fprintf(stderr, "ltarc: %s: %s\n", EscapedName(FArchivePath).c_str(), text.c_str());
        Failed = true;
    }
    bool Failed = false;

private:
    std::string FArchivePath;
};

}  // namespace

int RunListCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ltarc list ARCHIVE\n");
        return 2;
    }
    TArchiveFile archive;
    std::string error;
    if (!archive.Open(argv[0], error)) {
        std::fprintf(stderr, "ltarc: %s\n", EscapedName(error).c_str());
        return 1;
    }
    TListHost host(argv[0]);
    TArchiveReader reader(archive.Stream(), &host);
    // A false Open ends the command with status 1 before any heading or entry line is printed.
    if (!reader.Open()) {
        std::fprintf(stderr, "ltarc: %s: not an archive this tool can read\n",
                     EscapedName(argv[0]).c_str());
        return 1;
    }
    std::printf("%s archive%s\n", reader.ArchiveFormat == FormatOld ? "old-format" : "RAR 2.0",
                reader.SolidArchive ? ", solid" : "");
    std::printf("%10s %10s  %-7s %3s  %-8s %5s  %s\n", "size", "packed", "method", "ver", "crc32",
                "solid", "name");
    int entries = 0;
    int64_t total = 0;
    while (reader.NextEntry()) {
        const TArcFileHeader& header = reader.FileHeader;
        // Entries whose attributes have bit 0x10 set are printed with a trailing slash after the
        // escaped name.
        const bool isFolder = (header.FileAttributes & 0x10) != 0;
        // NeededVersion holds major times 10 plus minor, so 20 prints as 2.0. The CRC is printed
        // as eight hex digits with leading zeros.
        std::printf("%10u %10u  %-7s %d.%d  %08x %5s  %s%s\n", header.UnpackedSize,
                    header.PackedSize, MethodName(header.PackMethod), header.NeededVersion / 10,
                    header.NeededVersion % 10, header.DataCrc,
                    (header.BlockFlags & FileSolid) ? "yes" : "no",
                    EscapedName(reader.EntryName).c_str(), isFolder ? "/" : "");
        entries++;
        // The total is 64-bit, so summing many 32-bit sizes cannot wrap.
        total += header.UnpackedSize;
    }
    std::printf("%d entries, %lld bytes\n", entries, static_cast<long long>(total));
    // Damage found while walking the entries is reported after the listing, so the entries read
    // before it are still shown. It makes the status 1 even when no message came through the host.
    if (reader.Damage != ResultOk) {
        std::fprintf(stderr, "ltarc: %s: %s\n", EscapedName(argv[0]).c_str(),
                     MeaningOfResult(reader.Damage));
        return 1;
    }
    // Otherwise the status is 1 only if the host received an error message.
    return host.Failed ? 1 : 0;
}
