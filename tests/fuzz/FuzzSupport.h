#pragma once
// What the fuzz targets share: a property check that stops the run with a message (libFuzzer
// then keeps the input that broke it), and a read-only stream over the fuzzer's own bytes, so
// that a read past the end of the input lands outside its allocation and the address sanitizer
// reports it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ExtractResult.h"
#include "Streams.h"

inline void FuzzCheck(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// The input bytes as an open, read-only stream; no copy.
class TSpanStream : public TAbstractStream {
public:
    TSpanStream(const uint8_t* data, size_t size)
        : FData(data), FSize(static_cast<int32_t>(size)) {
        FOpened = true;
    }
    bool Open(const std::string& name) override {
        FName = name;
        FPosition = 0;
        return FOpened = true;
    }
    bool CreateNew(const std::string&) override { return false; }
    bool Close() override {
        FOpened = false;
        return true;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int32_t Read(void* buffer, int32_t count) override {
        FuzzCheck(count >= 0, "a negative read count");
        const int32_t left = FSize - FPosition;
        if (count > left)
            count = left;
        if (count <= 0)
            return 0;
        std::memcpy(buffer, FData + FPosition, static_cast<size_t>(count));
        FPosition += count;
        return count;
    }
    int32_t Seek(int32_t offset, int32_t origin) override {
        if (origin < 0 || origin > 2)
            return STG_E_INVALIDFUNCTION;
        const int64_t base = origin == 0 ? 0 : origin == 1 ? FPosition : FSize;
        const int64_t target = base + offset;
        if (target < 0 || target > FSize)
            return STG_E_INVALIDPOINTER;
        FPosition = static_cast<int32_t>(target);
        return 0;
    }
    int32_t GetPosition() override { return FPosition; }
    int32_t GetSize() override { return FSize; }

private:
    const uint8_t* FData;
    int32_t FSize;
    int32_t FPosition = 0;
};

// Takes the decoder's output and counts it; keeps nothing.
class TCountingSink : public TAbstractStream {
public:
    TCountingSink() { FOpened = true; }
    bool Open(const std::string&) override { return true; }
    bool CreateNew(const std::string&) override { return true; }
    bool Close() override { return true; }
    int32_t Write(const void*, int32_t count) override {
        FuzzCheck(count >= 0, "a negative write count");
        Written += count;
        return count;
    }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Seek(int32_t, int32_t) override { return STG_E_INVALIDFUNCTION; }
    int32_t GetPosition() override { return static_cast<int32_t>(Written); }
    int32_t GetSize() override { return static_cast<int32_t>(Written); }

    int64_t Written = 0;
};

// Counts the decoder's output and keeps it, for inputs whose bytes are known beforehand.
class TKeepingSink : public TCountingSink {
public:
    int32_t Write(const void* buffer, int32_t count) override {
        FuzzCheck(count >= 0, "a negative write count");
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        Kept.insert(Kept.end(), bytes, bytes + count);
        return TCountingSink::Write(buffer, count);
    }

    std::vector<uint8_t> Kept;
};
