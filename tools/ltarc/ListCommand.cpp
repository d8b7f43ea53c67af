// ltarc list ARCHIVE: one line per entry, read through the same block reader as setup.exe.

#include <cstdio>
#include <memory>
#include <string>

#include "ArchiveFile.h"
#include "ArchiveReader.h"
#include "Commands.h"
#include "ExtractContext.h"

namespace {

const char* MethodName(uint8_t method) {
    static const char* const names[] = {"stored", "fastest", "fast", "normal", "good", "best"};
    return method >= 0x30 && method <= 0x35 ? names[method - 0x30] : "unknown";
}

}  // namespace

int RunListCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: ltarc list ARCHIVE\n");
        return 2;
    }
    TArchiveFile archive;
    std::string error;
    if (!archive.Load(argv[0], error)) {
        std::fprintf(stderr, "ltarc: %s\n", error.c_str());
        return 1;
    }
    BuildCrcTable();
    ExtractResult = 0;
    OnErrorMessage = [](const std::string& text) {
        std::fprintf(stderr, "ltarc: %s\n", text.c_str());
    };
    auto stream = std::make_unique<TMyResourceStream>();
    ArchiveStream = stream.get();
    int status = 0;
    if (!ArchiveStream->Open("#101") || !ReadArchiveHeader()) {
        std::fprintf(stderr, "ltarc: %s: not an archive this tool can read\n", argv[0]);
        status = 1;
    } else {
        ArchiveStream->Seek(MainHeader.HeaderSize - MainFixedSize, 1);
        std::printf("%s archive%s\n", ArchiveFormat == FormatOld ? "old-format" : "RAR 2.0",
                    SolidArchive ? ", solid" : "");
        std::printf("%10s %10s  %-7s %3s  %-8s %5s  %s\n", "size", "packed", "method", "ver",
                    "crc32", "solid", "name");
        int entries = 0;
        int64_t total = 0;
        while (FindNextBlock(WantFileHeadersAndSubBlocks) > 0) {
            if (CurrentBlock.BlockType == BlockTypeFile) {
                const bool isFolder = (FileHeader.FileAttributes & 0x10) != 0;
                std::printf("%10d %10d  %-7s %d.%d  %08x %5s  %s%s\n", FileHeader.UnpackedSize,
                            FileHeader.PackedSize, MethodName(FileHeader.PackMethod),
                            FileHeader.NeededVersion / 10, FileHeader.NeededVersion % 10,
                            FileHeader.DataCrc, (FileHeader.BlockFlags & FileSolid) ? "yes" : "no",
                            EntryName.c_str(), isFolder ? "/" : "");
                entries++;
                total += FileHeader.UnpackedSize;
            }
            ArchiveStream->Seek(NextBlockOffset, 0);
        }
        std::printf("%d entries, %lld bytes\n", entries, static_cast<long long>(total));
        if (ExtractResult != 0) {
            std::fprintf(stderr, "ltarc: a file header is damaged (its checksum does not match)\n");
            status = 1;
        }
    }
    ArchiveStream = nullptr;
    OnErrorMessage = nullptr;
    return status;
}
