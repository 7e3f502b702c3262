#pragma once

// Writes chunked files byte for byte as OpenChunk/CloseChunk read them: a chunk is its four id
// characters in reading order, a u32 size (the version plus the payload) and a u32 version,
// all little-endian. Chunks nest; each size is patched when its chunk closes. Shared by the
// data tools and the tests, so that every fixture is written the way the game reads it.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

class ChunkWriter
{
public:
    void Begin(const char (&id)[5], uint32_t version)
    {
        Bytes(id, 4);
        open_.push_back(data_.size());
        U32(0); // size, patched by End
        U32(version);
    }

    void End()
    {
        if (open_.empty())
            throw std::logic_error("ChunkWriter::End without an open chunk");
        const size_t sizeAt = open_.back();
        open_.pop_back();
        Patch32(sizeAt, static_cast<uint32_t>(data_.size() - sizeAt - 4));
    }

    void U8(uint8_t v) { data_.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data_.insert(data_.end(), b, b + n);
    }
    // A fixed-size field: the text, then zero bytes up to n (cut at n).
    void FixedString(const std::string& s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }

    // Overwrites four bytes already written, for counts known only later.
    void Patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data_.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    }

    size_t Size() const { return data_.size(); }
    size_t Depth() const { return open_.size(); }
    const std::vector<uint8_t>& Data() const { return data_; }

    bool SaveTo(const std::string& path) const
    {
        if (!open_.empty())
            return false;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(data_.data(), 1, data_.size(), f) == data_.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    std::vector<uint8_t> data_;
    std::vector<size_t> open_;
};
