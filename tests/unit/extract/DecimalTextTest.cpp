/*
 * Checks that DecimalText matches std::to_string across uint32_t, including zero, values where the
 * digit count changes, and the maximum.
 */
#include <gtest/gtest.h>

#include <string>

#include "DecimalText.h"

namespace {

TEST(DecimalTextTest, WritesEveryDigitAsToStringDoes) {
    const uint32_t Values[] = {0, 7, 9, 10, 99, 100, 247, 1000000, 2147483647u, 4294967295u};
    for (uint32_t value : Values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(DecimalText(value), std::to_string(value));
    }
    // Spells out the ten-digit maximum literally, so this case does not depend on std::to_string.
    EXPECT_EQ(DecimalText(4294967295u), "4294967295");
}

}  // namespace
