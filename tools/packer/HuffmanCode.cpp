/*
 * Builds length-limited Huffman code lengths with package-merge, derives canonical codes from
 * those lengths, and prices a frequency table under a given set of lengths. Only the symbols in
 * use take part. Each level list merges the sorted leaves with packages built from pairs of the
 * level above. A symbol's code length is the number of times it is used inside the first 2n-2
 * items of the last list.
 */
#include "HuffmanCode.h"

#include <algorithm>
#include <cassert>
#include <numeric>

#include "Rar20Format.h"

namespace Packer {

namespace {

// One item of a package-merge list: a leaf, or the package of two neighbouring items of the
// list one level up.
struct TMergeItem {
    uint64_t Weight;
    int32_t Leaf;     // index into the sorted leaves, or -1 for a package
    int32_t Package;  // for a package: it joins items 2*Package and 2*Package+1 of the level above
};

// Each selected item adds one to the length of every leaf it contains. A package stands for two
// items of the level above, so the recursion descends one level per package.
void CountLeafUses(const std::vector<std::vector<TMergeItem>>& levels,
                   size_t level,
                   size_t index,
                   std::vector<int32_t>& uses) {
    const TMergeItem& item = levels[level][index];
    if (item.Leaf >= 0) {
        ++uses[item.Leaf];
        return;
    }
    assert(level > 0);
    CountLeafUses(levels, level - 1, 2 * static_cast<size_t>(item.Package), uses);
    CountLeafUses(levels, level - 1, 2 * static_cast<size_t>(item.Package) + 1, uses);
}

}  // namespace

std::vector<uint8_t> BuildCodeLengths(const uint32_t* frequencies,
                                      int32_t count,
                                      int32_t maxLength) {
    assert(maxLength >= 1 && maxLength <= Rar20::MaxCodeLength);
    std::vector<uint8_t> lengths(count, 0);
    std::vector<int32_t> used;
    for (int32_t symbol = 0; symbol < count; ++symbol) {
        if (frequencies[symbol] != 0)
            used.push_back(symbol);
    }
    if (used.empty())
        return lengths;
    // A lone symbol would otherwise get length 0, which the decoder cannot read.
    if (used.size() == 1) {
        lengths[used[0]] = 1;
        return lengths;
    }
    // At most 2^maxLength codes fit in maxLength bits; this limit is only asserted.
    assert(used.size() <= (size_t{1} << maxLength));
    // Ties broken by symbol value keep the result the same on every platform.
    std::stable_sort(used.begin(), used.end(),
                     [&](int32_t a, int32_t b) { return frequencies[a] < frequencies[b]; });
    std::vector<TMergeItem> leaves;
    for (size_t i = 0; i < used.size(); ++i)
        leaves.push_back({frequencies[used[i]], static_cast<int32_t>(i), -1});

    // Example with frequencies 1, 1, 2 and maxLength 2. Level 0 is [1, 1, 2]. Level 1 merges those
    // leaves with the one package (1+1) from the pair above, giving [1, 1, 2, P]; the leaf 2 comes
    // first because ties go to the leaf. An odd last item of the level above never gets packed.
    std::vector<std::vector<TMergeItem>> levels{leaves};
    for (int32_t level = 1; level < maxLength; ++level) {
        const std::vector<TMergeItem>& above = levels.back();
        std::vector<TMergeItem> merged;
        merged.reserve(leaves.size() + above.size() / 2);
        size_t leaf = 0;
        size_t package = 0;
        const size_t packages = above.size() / 2;
        while (leaf < leaves.size() || package < packages) {
            const bool takeLeaf =
                package == packages ||
                (leaf < leaves.size() &&
                 leaves[leaf].Weight <= above[2 * package].Weight + above[2 * package + 1].Weight);
            if (takeLeaf) {
                merged.push_back(leaves[leaf++]);
            } else {
                merged.push_back({above[2 * package].Weight + above[2 * package + 1].Weight, -1,
                                  static_cast<int32_t>(package)});
                ++package;
            }
        }
        levels.push_back(std::move(merged));
    }
    std::vector<int32_t> uses(used.size(), 0);
    // In the example, n = 3, so all 4 items are selected: each leaf counts once and P adds one to
    // both 1s. The lengths are 2, 2, 1.
    const size_t selected = 2 * used.size() - 2;
    for (size_t i = 0; i < selected; ++i)
        CountLeafUses(levels, levels.size() - 1, i, uses);
    for (size_t i = 0; i < used.size(); ++i) {
        assert(uses[i] >= 1 && uses[i] <= maxLength);
        lengths[used[i]] = static_cast<uint8_t>(uses[i]);
    }
    return lengths;
}

// Each length's first code is (previous first code + number of codes of the previous length)
// shifted left once. For lengths {2, 1, 2}: length 1 starts at 0 and length 2 at 2, so symbol 1
// gets 0, symbol 0 gets 2 and symbol 2 gets 3.
std::vector<uint16_t> AssignCanonicalCodes(const uint8_t* lengths, int32_t count) {
    int32_t lengthCount[Rar20::MaxCodeLength + 1] = {};
    for (int32_t symbol = 0; symbol < count; ++symbol) {
        assert(lengths[symbol] <= Rar20::MaxCodeLength);
        ++lengthCount[lengths[symbol]];
    }
    // Unused symbols must not take up code space.
    lengthCount[0] = 0;
    uint32_t nextCode[Rar20::MaxCodeLength + 1] = {};
    uint32_t code = 0;
    for (int32_t length = 1; length <= Rar20::MaxCodeLength; ++length) {
        code = (code + static_cast<uint32_t>(lengthCount[length - 1])) << 1;
        nextCode[length] = code;
    }
    std::vector<uint16_t> codes(count, 0);
    for (int32_t symbol = 0; symbol < count; ++symbol) {
        if (lengths[symbol] != 0) {
            codes[symbol] = static_cast<uint16_t>(nextCode[lengths[symbol]]++);
            assert(codes[symbol] < (1u << lengths[symbol]));
        }
    }
    return codes;
}

// Sum of frequency times length, accumulated in 64 bits.
uint64_t CodedBits(const uint32_t* frequencies, const uint8_t* lengths, int32_t count) {
    uint64_t bits = 0;
    for (int32_t symbol = 0; symbol < count; ++symbol) {
        assert(frequencies[symbol] == 0 || lengths[symbol] != 0);
        bits += uint64_t{frequencies[symbol]} * lengths[symbol];
    }
    return bits;
}

}  // namespace Packer
