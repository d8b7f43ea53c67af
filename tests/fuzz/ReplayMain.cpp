// Runs a fuzz target's LLVMFuzzerTestOneInput over saved inputs, without the fuzzer: each
// argument is a file or a folder of files (the seed corpus, the reproducers of every finding).
// Built with the sanitizers, so an input that once broke a property or the memory rules fails
// again here if the fault comes back. Exit code 0 when every input ran through.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

void Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so that a read past its end leaves the allocation.
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    input.shrink_to_fit();
    std::printf("replaying %s (%zu bytes)\n", file.string().c_str(), input.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; i++) {
        const fs::path path = argv[i];
        if (!fs::exists(path))
            continue;  // a target without findings has no folder of reproducers
        std::vector<fs::path> files;
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::directory_iterator(path))
                if (entry.is_regular_file() && entry.path().filename() != "README.md")
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const fs::path& file : files) {
            Replay(file);
            replayed++;
        }
    }
    std::printf("%d inputs replayed, none failed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
