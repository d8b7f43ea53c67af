// The archive tool's read-ahead stream against the file stream it reads through: the same
// bytes, counts, seek results and positions for every call, reads of every size around the
// window's, seeks from each origin, past the end and before the start.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "ReadAheadStream.h"
#include "support/TestFiles.h"

namespace {

struct TOp {
    int32_t Seek;    // offset for Seek, or
    int32_t Origin;  // -1: a Read of Count bytes instead
    int32_t Count;
};

class ReadAheadStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(7);
        FBytes.resize(3 * ReadAheadSize + 1234);
        for (uint8_t& byte : FBytes)
            byte = static_cast<uint8_t>(random());
        std::ofstream(FFolder.File("archive.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(FBytes.data()),
                   static_cast<std::streamsize>(FBytes.size()));
        ASSERT_TRUE(FDirect.OpenForReading(FFolder.File("archive.bin")));
        ASSERT_TRUE(FUnder.OpenForReading(FFolder.File("archive.bin")));
        FAheadStream = std::make_unique<TReadAheadStream>(FUnder);
    }

    // Runs `op` on both streams and compares everything it gives back.
    void Expect(const TOp& op) {
        TReadAheadStream& ahead = *FAheadStream;
        if (op.Origin >= 0) {
            EXPECT_EQ(ahead.Seek(op.Seek, op.Origin), FDirect.Seek(op.Seek, op.Origin));
        } else {
            std::vector<uint8_t> direct(static_cast<size_t>(op.Count) + 1, 0xEE);
            std::vector<uint8_t> buffered(direct);
            ASSERT_EQ(ahead.Read(buffered.data(), op.Count), FDirect.Read(direct.data(), op.Count));
            ASSERT_EQ(buffered, direct);
        }
        EXPECT_EQ(ahead.GetPosition(), FDirect.GetPosition());
        EXPECT_EQ(ahead.GetSize(), FDirect.GetSize());
    }

    TTempFolder FFolder;
    std::vector<uint8_t> FBytes;
    TMyFileStream FDirect;
    TMyFileStream FUnder;
    std::unique_ptr<TReadAheadStream> FAheadStream;
};

TEST_F(ReadAheadStreamTest, GivesWhatTheFileStreamGives) {
    const int32_t size = static_cast<int32_t>(3 * ReadAheadSize + 1234);
    const TOp ops[] = {
        {0, -1, 32},           {0, -1, 0},           {0, -1, 1},
        {0, -1, ReadAheadSize}, {-40, 1, 0},         {0, -1, 100},  // back into the window
        {10, 0, 0},            {0, -1, 2 * ReadAheadSize + 7},      // past the window, large
        {-5, 2, 0},            {0, -1, 100},                        // the last 5 bytes
        {0, -1, 10},                                                // at the end
        {size + 50, 0, 0},     {0, -1, 10},                         // past the end
        {-1, 0, 0},            {-size - 1, 2, 0},    {0, 3, 0},     // refused seeks
        {ReadAheadSize - 3, 0, 0}, {0, -1, 6},                      // across a window's end
        {0, 0, 0},             {0, -1, -1},
    };
    for (const TOp& op : ops) {
        SCOPED_TRACE(::testing::Message() << op.Seek << " " << op.Origin << " " << op.Count);
        Expect(op);
    }
}

TEST_F(ReadAheadStreamTest, RandomReadsAndSeeksGiveWhatTheFileStreamGives) {
    std::mt19937 random(12);
    const int32_t size = static_cast<int32_t>(FBytes.size());
    for (int32_t i = 0; i < 3000; i++) {
        SCOPED_TRACE(i);
        const uint32_t pick = random() % 10;
        TOp op{0, -1, 0};
        if (pick < 2)
            op = {static_cast<int32_t>(random() % (size + 100)), 0, 0};
        else if (pick < 3)
            op = {static_cast<int32_t>(random() % 2000) - 1000, 1, 0};
        else if (pick < 4)
            op = {-static_cast<int32_t>(random() % 3000), 2, 0};
        else if (pick < 9)
            op = {0, -1, static_cast<int32_t>(random() % 300)};
        else
            op = {0, -1, static_cast<int32_t>(random() % (2 * ReadAheadSize))};
        ASSERT_NO_FATAL_FAILURE(Expect(op));
    }
}

}  // namespace
