// The size of a release program: its sections, the payload resource (type "ARC", id 101) and the
// stub, that is the program without its payload (the whole program for one without a payload:
// the screen saver, LTRemove.exe), beside its budget and the stub size setup.exe aims at. Several
// programs (a baseline and a new build, say) are shown side by side. Prints a table; asserts
// nothing.
//
// usage: setup_size_report [--budget BYTES] PROGRAM [[--budget BYTES] PROGRAM...]
//   --budget: the budget of the programs after it (setup.exe's stub budget when not given)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t StubGoal = LT_STUB_BUDGET;  // what setup.exe's stub must stay within (CMakeLists.txt)
constexpr uint32_t StubMoonshot = 48 * 1024;   // what installers of this kind ship
constexpr uint16_t PayloadId = 101;

struct TSection {
    std::string Name;
    uint32_t VirtualSize = 0;
    uint32_t RawSize = 0;
};

struct TProgram {
    std::string Path;
    std::string Error;  // empty when the file was read as a PE program
    uint32_t FileSize = 0;
    uint32_t TimeStamp = 0;
    std::vector<TSection> Sections;
    uint32_t PayloadSize = 0;  // 0 when the program carries no payload resource
    uint32_t Budget = StubGoal;
};

class TImage {
public:
    explicit TImage(std::vector<uint8_t> bytes) : FBytes(std::move(bytes)) {}
    bool Has(uint64_t offset, uint64_t count) const { return offset + count <= FBytes.size(); }
    uint16_t U16(uint64_t offset) const {
        return Has(offset, 2) ? static_cast<uint16_t>(FBytes[offset] | FBytes[offset + 1] << 8) : 0;
    }
    uint32_t U32(uint64_t offset) const {
        return Has(offset, 4) ? static_cast<uint32_t>(U16(offset)) |
                                    static_cast<uint32_t>(U16(offset + 2)) << 16
                              : 0;
    }
    std::string Text(uint64_t offset, size_t count) const {
        std::string text;
        for (size_t i = 0; i < count && Has(offset + i, 1) && FBytes[offset + i] != 0; ++i)
            text += static_cast<char>(FBytes[offset + i]);
        return text;
    }
    size_t Size() const { return FBytes.size(); }

private:
    std::vector<uint8_t> FBytes;
};

struct TSectionMap {
    uint32_t Rva, VirtualSize, RawOffset, RawSize;
};

// File offset of a virtual address, or 0 when no section holds it.
uint64_t OffsetOf(const std::vector<TSectionMap>& map, uint32_t rva) {
    for (const TSectionMap& s : map) {
        if (rva >= s.Rva && rva - s.Rva < s.RawSize && rva - s.Rva < s.VirtualSize)
            return s.RawOffset + (rva - s.Rva);
    }
    return 0;
}

// The resource type name of a directory entry whose name is a string ("ARC").
std::string EntryName(const TImage& image, uint64_t resourceBase, uint32_t nameField) {
    if (!(nameField & 0x80000000u))
        return "#" + std::to_string(nameField);
    const uint64_t at = resourceBase + (nameField & 0x7FFFFFFFu);
    std::string name;
    const uint16_t length = image.U16(at);
    for (uint16_t i = 0; i < length; ++i)
        name += static_cast<char>(image.U16(at + 2 + 2 * i) & 0xFF);
    return name;
}

// Size of the first data entry below the directory entry at `entry` (any language).
uint32_t FirstDataSize(const TImage& image, uint64_t resourceBase, uint32_t target, int depth) {
    const uint64_t at = resourceBase + (target & 0x7FFFFFFFu);
    if (!(target & 0x80000000u))
        return image.U32(at + 4);  // a data entry: RVA, size, code page, reserved
    if (depth > 3)
        return 0;
    const uint16_t count = image.U16(at + 12) + image.U16(at + 14);
    if (count == 0)
        return 0;
    return FirstDataSize(image, resourceBase, image.U32(at + 16 + 4), depth + 1);
}

TProgram Read(const std::string& path) {
    TProgram program;
    program.Path = path;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        program.Error = "cannot open";
        return program;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    const TImage image(std::move(bytes));
    program.FileSize = static_cast<uint32_t>(image.Size());

    const uint32_t peAt = image.U32(0x3C);
    if (image.U16(0) != 0x5A4D || image.U32(peAt) != 0x00004550) {
        program.Error = "not a PE program";
        return program;
    }
    const uint64_t coff = peAt + 4;
    const uint16_t sectionCount = image.U16(coff + 2);
    program.TimeStamp = image.U32(coff + 4);
    const uint16_t optionalSize = image.U16(coff + 16);
    const uint64_t optional = coff + 20;
    const bool pe32Plus = image.U16(optional) == 0x20B;
    const uint64_t directories = optional + (pe32Plus ? 112 : 96);
    const uint32_t resourceRva = image.U32(directories + 2 * 8);

    std::vector<TSectionMap> map;
    const uint64_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = table + 40u * i;
        if (!image.Has(at, 40)) {
            program.Error = "section table cut short";
            return program;
        }
        TSection section;
        section.Name = image.Text(at, 8);
        section.VirtualSize = image.U32(at + 8);
        section.RawSize = image.U32(at + 16);
        program.Sections.push_back(section);
        map.push_back(
            {image.U32(at + 12), section.VirtualSize, image.U32(at + 20), section.RawSize});
    }

    const uint64_t resourceBase = resourceRva ? OffsetOf(map, resourceRva) : 0;
    if (resourceBase == 0)
        return program;
    const uint16_t typeCount = image.U16(resourceBase + 12) + image.U16(resourceBase + 14);
    for (uint16_t t = 0; t < typeCount; ++t) {
        const uint64_t typeEntry = resourceBase + 16 + 8u * t;
        if (EntryName(image, resourceBase, image.U32(typeEntry)) != "ARC")
            continue;
        const uint32_t typeTarget = image.U32(typeEntry + 4);
        if (!(typeTarget & 0x80000000u))
            continue;
        const uint64_t names = resourceBase + (typeTarget & 0x7FFFFFFFu);
        const uint16_t nameCount = image.U16(names + 12) + image.U16(names + 14);
        for (uint16_t n = 0; n < nameCount; ++n) {
            const uint64_t nameEntry = names + 16 + 8u * n;
            if (image.U32(nameEntry) == PayloadId)
                program.PayloadSize =
                    FirstDataSize(image, resourceBase, image.U32(nameEntry + 4), 0);
        }
    }
    return program;
}

// The count with a comma between each group of three digits.
std::string Bytes(uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<TProgram> programs;
    uint32_t budget = StubGoal;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--budget" && i + 1 < argc) {
            budget = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        programs.push_back(Read(argument));
        programs.back().Budget = budget;
    }
    if (programs.empty()) {
        std::fprintf(stderr,
                     "usage: setup_size_report [--budget BYTES] PROGRAM [[--budget BYTES] "
                     "PROGRAM...]\n");
        return 2;
    }

    std::printf("%-22s", "");
    for (size_t i = 0; i < programs.size(); ++i)
        std::printf("%16s", ("[" + std::to_string(i + 1) + "]").c_str());
    std::printf("%16s\n", "moonshot");

    // Sections in the order they are first met, each program's raw (file) size; "-" where a
    // program has none of that name.
    std::vector<std::string> order;
    for (const TProgram& program : programs) {
        for (const TSection& section : program.Sections) {
            bool known = false;
            for (const std::string& name : order)
                known = known || name == section.Name;
            if (!known)
                order.push_back(section.Name);
        }
    }
    for (const std::string& name : order) {
        std::printf("  %-20s", name.c_str());
        for (const TProgram& program : programs) {
            std::string cell = "-";
            for (const TSection& section : program.Sections) {
                if (section.Name == name)
                    cell = Bytes(section.RawSize ? section.RawSize : section.VirtualSize) +
                           (section.RawSize ? "" : "*");
            }
            std::printf("%16s", cell.c_str());
        }
        std::printf("\n");
    }
    const auto row = [&](const char* label, auto value, const std::string& moonshot) {
        std::printf("%-22s", label);
        for (const TProgram& program : programs)
            std::printf("%16s", program.Error.empty() ? value(program).c_str() : "?");
        std::printf("%16s\n", moonshot.c_str());
    };
    row(
        "file", [](const TProgram& p) { return Bytes(p.FileSize); }, "");
    row(
        "payload resource", [](const TProgram& p) { return Bytes(p.PayloadSize); }, "");
    row(
        "stub (file - payload)",
        [](const TProgram& p) { return Bytes(p.FileSize - p.PayloadSize); },
        "<= " + Bytes(StubMoonshot));
    row(
        "budget", [](const TProgram& p) { return "<= " + Bytes(p.Budget); }, "");
    row(
        "over budget",
        [](const TProgram& p) {
            const uint32_t stub = p.FileSize - p.PayloadSize;
            return stub > p.Budget ? "by " + Bytes(stub - p.Budget) : std::string("no");
        },
        "");
    row(
        "link time stamp", [](const TProgram& p) { return std::to_string(p.TimeStamp); }, "");
    std::printf("(section sizes as stored in the file; * only in memory)\n");
    for (size_t i = 0; i < programs.size(); ++i) {
        std::printf("[%zu] %s%s\n", i + 1, programs[i].Path.c_str(),
                    programs[i].Error.empty() ? "" : (": " + programs[i].Error).c_str());
    }
    return 0;
}
