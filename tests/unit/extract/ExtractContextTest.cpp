/*
 * Checks how the context passes reports to its callbacks. Progress reaches OnProgress as bytes
 * done out of the header's unpacked size. Error and status texts reach their own callbacks
 * unchanged. Each test sets its callbacks back to nullptr before checking, so no later test sees
 * them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ArchiveReader.h"
#include "ExtractContext.h"

namespace {

TEST(ExtractContextTest, ReportProgressCountsFromTheEntrySize) {
    std::vector<std::pair<int32_t, int32_t>> calls;
    OnProgress = [&](int32_t done, int32_t total) { calls.emplace_back(done, total); };
    FileHeader.UnpackedSize = 1000;
    // The argument is what remains, and done is the unpacked size minus it. With a size of 1000,
    // 1000 left gives 0/1000, 250 gives 750/1000 and 0 gives 1000/1000.
    ReportProgress(1000);
    ReportProgress(250);
    ReportProgress(0);
    OnProgress = nullptr;
    EXPECT_EQ(calls,
              (std::vector<std::pair<int32_t, int32_t>>{{0, 1000}, {750, 1000}, {1000, 1000}}));
}

TEST(ExtractContextTest, TextReportsReachTheirSlots) {
    std::vector<std::string> errors, statuses;
    OnErrorMessage = [&](const std::string& text) { errors.push_back(text); };
    OnStatusMessage = [&](const std::string& text) { statuses.push_back(text); };
    ReportError("Unexpected end of file");
    ReportStatus("extracting C:\\a.txt");
    OnErrorMessage = nullptr;
    OnStatusMessage = nullptr;
    EXPECT_EQ(errors, std::vector<std::string>{"Unexpected end of file"});
    EXPECT_EQ(statuses, std::vector<std::string>{"extracting C:\\a.txt"});
}

}  // namespace
