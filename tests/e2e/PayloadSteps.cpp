/*
 * Builds damaged copies of the setup program for damage-payload. The program is loaded as data and
 * its resource ARC 101 is read, then one of three named damages is applied to the archive bytes.
 * The result replaces that resource, under the same language, in a copy of the program. BlocksOf
 * walks the archive's blocks by their own size fields, so that Damage can find the first and last
 * file entries. The copy is read back and must carry exactly the damaged bytes.
 */
#include "PayloadSteps.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "WindowProbe.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr WORD PayloadId = 101;
constexpr char PayloadType[] = "ARC";

// Offsets into the archive: Start of the block's header, DataStart where its data begins (Start
// plus header size), and End just past its data.
struct TBlock {
    size_t Start, DataStart, End;
    bool IsFile;
};

// The blocks after the marker, by their own sizes: CRC (2), type (1), flags (2), header size
// (2), and for a file header or a block with the data flag a 32-bit data size.
std::vector<TBlock> BlocksOf(const Bytes& archive) {
    std::vector<TBlock> blocks;
    // Starts after the 7-byte marker. A block needs 11 bytes to hold all its size fields, so a
    // shorter tail ends the walk.
    size_t pos = 7;
    while (pos + 11 <= archive.size()) {
        const uint8_t type = archive[pos + 2];
        const uint32_t flags = archive[pos + 3] | (archive[pos + 4] << 8);
        // Little-endian 16-bit fields; e.g. bytes 0x20 0x00 give a header size of 32.
        const size_t headSize = archive[pos + 5] | (archive[pos + 6] << 8);
        size_t dataSize = 0;
        // A file header (type 0x74) or a block with flag 0x8000 carries a 32-bit little-endian
        // data size after the header size; other blocks are taken to have no data.
        if (type == 0x74 || (flags & 0x8000))
            dataSize = archive[pos + 7] | (archive[pos + 8] << 8) | (archive[pos + 9] << 16) |
                       (static_cast<size_t>(archive[pos + 10]) << 24);
        // A zero header size would never advance pos, so the walk stops there.
        if (headSize == 0)
            break;
        // Example: a file block at 20 with a header of 40 and data of 100 is recorded as 20, 60,
        // 160, and the next block is looked for at 160.
        blocks.push_back({pos, pos + headSize, pos + headSize + dataSize, type == 0x74});
        pos += headSize + dataSize;
    }
    return blocks;
}

// EnumResourceLanguagesA callback: stores the language it is given and returns FALSE to stop the
// enumeration after the first one.
BOOL CALLBACK TakeLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;
}

// The payload of `program` and the language its resource is filed under.
Bytes ReadPayload(const std::string& program, WORD& language) {
    // Loaded as a data file only, so none of the program's code runs.
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        Fail("cannot load " + Quoted(program) + " as data, error " +
             std::to_string(GetLastError()));
    Bytes payload;
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(PayloadId), PayloadType);
    if (resource) {
        const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
        if (bytes)
            payload.assign(bytes, bytes + SizeofResource(module, resource));
        // The language is kept so the update replaces the resource under the same language,
        // instead of adding a second language entry beside it.
        language = 0;
        EnumResourceLanguagesA(module, PayloadType, MAKEINTRESOURCEA(PayloadId), TakeLanguage,
                               reinterpret_cast<LONG_PTR>(&language));
    }
    FreeLibrary(module);
    // A missing resource and one that cannot be locked both leave the payload empty and fail the
    // step.
    if (payload.empty())
        Fail(Quoted(program) + " carries no payload");
    return payload;
}

void Damage(Bytes& payload, const std::string& how) {
    const std::vector<TBlock> blocks = BlocksOf(payload);
    // The first file entry is the target of both flips; drop-last-entry cuts at the last one.
    const TBlock* firstFile = nullptr;
    const TBlock* lastFile = nullptr;
    for (const TBlock& block : blocks) {
        if (block.IsFile && !firstFile)
            firstFile = &block;
        if (block.IsFile)
            lastFile = &block;
    }
    if (!firstFile)
        Fail("the payload has no file entry to damage");
    if (how == "flip-data") {
        if (firstFile->End == firstFile->DataStart)
            Fail("the payload's first entry has no packed data");
        // Example: data running from 60 to 160 gets the byte at 110 inverted.
        payload[(firstFile->DataStart + firstFile->End) / 2] ^= 0xFF;
    } else if (how == "flip-header") {
        payload[firstFile->Start + 20] ^= 0xFF;  // within the entry's data checksum
    } else if (how == "drop-last-entry") {
        // Cutting at the last entry's header start keeps every block before it whole.
        payload.resize(lastFile->Start);
    } else {
        Fail("no damage named " + Quoted(how));
    }
}

}  // namespace

void AddPayloadSteps(TStepHandlers& handlers,
                     const std::string& setupPath,
                     const std::string& runFolder) {
    // damage-payload | FILE NAME | flip-data|flip-header|drop-last-entry
    handlers["damage-payload"] = [setupPath, runFolder](const TStep& step) {
        // The damaged copy lands in the run folder under the step's file name.
        const std::string copy = runFolder + "\\" + Field(step, 0);
        WORD language = 0;
        Bytes payload = ReadPayload(setupPath, language);
        Damage(payload, Field(step, 1));
        // The copy is made only after Damage has succeeded, so an unknown damage name leaves no
        // file behind.
        if (!CopyFileA(setupPath.c_str(), copy.c_str(), FALSE))
            Fail("cannot copy the setup program to " + Quoted(copy));
        HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
        if (!update)
            Fail("cannot update the resources of " + Quoted(copy));
        const bool replaced =
            UpdateResourceA(update, PayloadType, MAKEINTRESOURCEA(PayloadId), language,
                            payload.data(), static_cast<DWORD>(payload.size()));
        // EndUpdateResourceA is told to discard the changes when UpdateResourceA failed, so a
        // failed replacement writes nothing; either failure fails the step.
        if (!EndUpdateResourceA(update, !replaced) || !replaced)
            Fail("cannot replace the payload of " + Quoted(copy) + ", error " +
                 std::to_string(GetLastError()));
        // Read back: the copy must carry exactly the damaged payload.
        WORD ignored = 0;
        // Compared byte for byte with the damaged buffer, so a payload that was changed again by
        // the resource write would show here.
        if (ReadPayload(copy, ignored) != payload)
            Fail("the copy does not carry the damaged payload");
    };
}
