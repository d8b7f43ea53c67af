// How an installed "DisplayVersion" compares with ours: numbers field by field, missing fields
// as 0, and anything that is not a version counted as older (the reinstall road).

#include <gtest/gtest.h>

#include "VersionOrder.h"

namespace {

struct TCase {
    const char* Installed;
    const char* Ours;
    TVersionOrder Expected;
};

const TCase Cases[] = {
    {"1.0", "1.0", TVersionOrder::Same},
    {"1.0.0", "1.0", TVersionOrder::Same},  // a missing field is 0
    {"1", "1.0.0", TVersionOrder::Same},
    {"01.00", "1.0", TVersionOrder::Same},  // leading zeros are numbers, not text
    {"0.9", "1.0", TVersionOrder::Older},
    {"1.9", "1.10", TVersionOrder::Older},  // as numbers: 9 < 10, although "9" > "1" as text
    {"1.10", "1.9", TVersionOrder::Newer},
    {"1.0.1", "1.0", TVersionOrder::Newer},
    {"2", "1.99.99", TVersionOrder::Newer},
    {"1.0", "1.0.1", TVersionOrder::Older},
    {"999999999.0", "1.0", TVersionOrder::Newer},  // the longest field that is read
    // Not a version: counted as older, so that setup reinstalls over it.
    {"", "1.0", TVersionOrder::Older},
    {"abc", "1.0", TVersionOrder::Older},
    {"1.2-beta", "1.0", TVersionOrder::Older},
    {"9..1", "1.0", TVersionOrder::Older},  // an empty field
    {"9.", "1.0", TVersionOrder::Older},
    {".9", "1.0", TVersionOrder::Older},
    {"9.0 ", "1.0", TVersionOrder::Older},        // a blank
    {"9999999999", "1.0", TVersionOrder::Older},  // ten digits: past what a field holds
    {"-2", "1.0", TVersionOrder::Older},
};

TEST(VersionOrderTest, ComparesFieldByFieldAsNumbers) {
    for (const TCase& c : Cases) {
        EXPECT_EQ(CompareInstalledVersion(c.Installed, c.Ours), c.Expected)
            << "installed \"" << c.Installed << "\" against ours \"" << c.Ours << "\"";
    }
}

TEST(VersionOrderTest, OrderIsTheMirrorOfItsSwap) {
    // For every pair of valid versions, swapping the sides swaps Older and Newer.
    const char* versions[] = {"0.9", "1", "1.0", "1.0.1", "1.9", "1.10", "2", "10.0"};
    for (const char* a : versions) {
        for (const char* b : versions) {
            const TVersionOrder forward = CompareInstalledVersion(a, b);
            const TVersionOrder backward = CompareInstalledVersion(b, a);
            const TVersionOrder mirrored = forward == TVersionOrder::Newer   ? TVersionOrder::Older
                                           : forward == TVersionOrder::Older ? TVersionOrder::Newer
                                                                             : TVersionOrder::Same;
            EXPECT_EQ(backward, mirrored) << a << " / " << b;
        }
    }
}

}  // namespace
