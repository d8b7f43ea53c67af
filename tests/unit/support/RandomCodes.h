#pragma once
// Random complete prefix codes for the decoders' tests.

#include <algorithm>
#include <cstddef>
#include <random>

#include "support/PackedStreamWriter.h"

// Code lengths of a complete code of a random shape (a random leaf split until there are
// `count`, at most 15 deep), dealt to the symbols at random: short codes that a run takes
// several of per refill, and long ones that need the lookup's second step.
inline TLengths RandomCompleteLengths(size_t count, std::mt19937& random) {
    TLengths leaves = {0};
    while (leaves.size() < count) {
        const size_t pick = random() % leaves.size();
        if (leaves[pick] >= 15)
            continue;
        leaves[pick]++;
        leaves.push_back(leaves[pick]);
    }
    std::shuffle(leaves.begin(), leaves.end(), random);
    return leaves;
}
