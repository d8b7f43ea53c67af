/*
 * Implements the stream interface over a byte vector held by value, with one int32 position shared
 * by Read, Write and Seek. Writes overwrite from the position and grow the vector as needed, reads
 * stop at its end, and Seek moves within 0..size. A stream made by the constructor is already open
 * at position 0, so a test can read or write without calling Open. CreateNew empties the vector
 * first.
 */
#pragma once
// A stream over a byte vector, for feeding packed bytes to the decoder and catching what it
// writes. It records the size of every Write, and can be told to fail writes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Streams.h"

class TMemoryStream : public TAbstractStream {
public:
    // Takes the bytes by value and moves them in, so the caller's vector is not shared.
    explicit TMemoryStream(std::vector<uint8_t> data = {}) : FData(std::move(data)) {
        FOpened = true;
    }

    bool Open(const std::string& name) override {
        FName = name;
        FOpened = true;
        FPosition = 0;
        return true;
    }
    bool CreateNew(const std::string& name) override {
        FData.clear();
        return Open(name);
    }
    bool Close() override {
        FOpened = false;
        return true;
    }
    int32_t Write(const void* buffer, int32_t count) override {
        // Every requested count is recorded, including failed and zero-sized writes, which return
        // 0.
        FWriteSizes.push_back(count);
        if (FFailWrites || count <= 0)
            return 0;
        // Example: at position 3 in 4 bytes, a count of 5 grows the vector to 8 and moves the
        // position to 8.
        size_t end = static_cast<size_t>(FPosition) + static_cast<size_t>(count);
        if (FData.size() < end)
            FData.resize(end);
        std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
        FPosition = static_cast<int32_t>(end);
        return count;
    }
    int32_t Read(void* buffer, int32_t count) override {
        int32_t left = GetSize() - FPosition;
        if (count > left)
            count = left;
        if (count <= 0)
            return 0;
        std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(count));
        FPosition += count;
        return count;
    }
    int32_t Seek(int32_t offset, int32_t origin) override {
        // Origins 0, 1 and 2 measure from the start, the position and the end. A target equal to
        // the size is allowed.
        int64_t base = origin == 0 ? 0 : origin == 1 ? FPosition : GetSize();
        if (origin < 0 || origin > 2)
            return STG_E_INVALIDFUNCTION;
        int64_t target = base + offset;
        if (target < 0 || target > GetSize())
            return STG_E_INVALIDPOINTER;
        FPosition = static_cast<int32_t>(target);
        return 0;
    }
    int32_t GetPosition() override { return FPosition; }
    int32_t GetSize() override { return static_cast<int32_t>(FData.size()); }

    const std::vector<uint8_t>& Data() const { return FData; }
    const std::vector<int32_t>& WriteSizes() const { return FWriteSizes; }
    void SetFailWrites(bool fail) { FFailWrites = fail; }
    // Drops the bytes from `size` on, as a cut-off download would; rewinds the stream.
    void CutTo(size_t size) {
        FData.resize(std::min(size, FData.size()));
        FPosition = 0;
    }

private:
    std::vector<uint8_t> FData;
    std::vector<int32_t> FWriteSizes;
    int32_t FPosition = 0;
    bool FFailWrites = false;
};
