/*
 * Parses a Windows shell link image into TShellLinkFields: first the fixed header with its flags
 * and icon index, then the optional sections in the order the flags announce them. TCursor keeps
 * the read offset. Has checks that offset against the buffer, while U16 and U32 read absolute
 * offsets and rely on an earlier Has by the caller. A section that does not fit ends parsing with
 * the fields read so far and Valid left false; Valid is set only after every announced string has
 * been read.
 */
#include "ShellLinkReader.h"

namespace {

// Bits of the flags word at offset 0x14; each announces an optional section, and the sections are
// read in this order.
constexpr uint32_t HasTargetIdList = 0x01;
constexpr uint32_t HasLinkInfo = 0x02;
constexpr uint32_t HasName = 0x04;
constexpr uint32_t HasRelativePath = 0x08;
constexpr uint32_t HasWorkingDir = 0x10;
constexpr uint32_t HasArguments = 0x20;
constexpr uint32_t HasIconLocation = 0x40;
constexpr uint32_t IsUnicode = 0x80;

class TCursor {
public:
    explicit TCursor(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
    // Also false once Skip has moved past the end, so later reads stop.
    bool Has(size_t count) const { return FAt + count <= FBytes.size(); }
    uint32_t U16(size_t at) const { return FBytes[at] | (FBytes[at + 1] << 8); }
    uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }
    size_t At() const { return FAt; }
    void Skip(size_t count) { FAt += count; }
    // One string of the string-data section: a count of characters, then the characters.
    bool ReadString(bool unicode, std::string& text) {
        if (!Has(2))
            return false;
        size_t count = U16(FAt);
        size_t width = unicode ? 2 : 1;
        FAt += 2;
        if (!Has(count * width))
            return false;
        text.clear();
        for (size_t i = 0; i < count; i++) {
            uint32_t c = unicode ? U16(FAt + 2 * i) : FBytes[FAt + i];
            // Characters outside 7-bit ASCII become '?'. In Unicode a count of 3 takes 6 bytes.
            text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        FAt += count * width;
        // Some writers count the terminating zero as well.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return true;
    }
    std::string ZeroTerminated(size_t at) const {
        std::string text;
        while (at < FBytes.size() && FBytes[at] != 0)
            text.push_back(static_cast<char>(FBytes[at++]));
        return text;
    }

private:
    const std::vector<uint8_t>& FBytes;
    size_t FAt = 0;
};

}  // namespace

TShellLinkFields ReadShellLink(const std::vector<uint8_t>& bytes) {
    TShellLinkFields fields;
    TCursor in(bytes);
    // The first field must equal the header size 0x4C; shorter or different input gives default
    // fields.
    if (!in.Has(0x4C) || in.U32(0) != 0x4C)
        return fields;
    const uint32_t flags = in.U32(0x14);
    fields.IconIndex = static_cast<int32_t>(in.U32(0x38));
    in.Skip(0x4C);
    if (flags & HasTargetIdList) {
        if (!in.Has(2))
            return fields;
        // The ID list's size field excludes its own 2 bytes.
        in.Skip(2 + in.U16(in.At()));
    }
    if (flags & HasLinkInfo) {
        if (!in.Has(28))
            return fields;
        const size_t infoStart = in.At();
        const uint32_t infoSize = in.U32(infoStart);
        // The base path offset is relative to the section start, and the section's size field
        // includes itself. ZeroTerminated stops at the buffer end.
        const uint32_t basePathOffset = in.U32(infoStart + 16);
        if (basePathOffset != 0)
            fields.TargetPath = in.ZeroTerminated(infoStart + basePathOffset);
        in.Skip(infoSize);
    }
    const bool unicode = (flags & IsUnicode) != 0;
    std::string ignored;
    if ((flags & HasName) && !in.ReadString(unicode, fields.Description))
        return fields;
    if ((flags & HasRelativePath) && !in.ReadString(unicode, ignored))
        return fields;
    // Set from the flag alone, before the string itself is read.
    fields.HasWorkingFolder = (flags & HasWorkingDir) != 0;
    if ((flags & HasWorkingDir) && !in.ReadString(unicode, ignored))
        return fields;
    if ((flags & HasArguments) && !in.ReadString(unicode, fields.Arguments))
        return fields;
    if ((flags & HasIconLocation) && !in.ReadString(unicode, fields.IconLocation))
        return fields;
    fields.Valid = true;
    return fields;
}
