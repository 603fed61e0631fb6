// Bounds-checked readers and writers for the fixed-layout binary files of the
// system (raw files, setting files, parameter files, output files).
// Every read checks the remaining length; a failed read sets the stream's
// error flag and yields 0, so a parser can read a whole record and test
// ok() once. Byte order is always explicit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lumidesk {

enum class ByteOrder { Little, Big };

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size, ByteOrder order = ByteOrder::Little)
        : data_(data), size_(size), order_(order) {}

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    size_t size() const { return size_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    ByteOrder order() const { return order_; }
    void setOrder(ByteOrder o) { order_ = o; }
    const uint8_t* data() const { return data_; }

    // Moves to an absolute position; a position past the end fails.
    bool seek(size_t p) {
        if (p > size_) { ok_ = false; return false; }
        pos_ = p;
        return true;
    }
    bool skip(size_t n) { return n <= remaining() ? seek(pos_ + n) : (ok_ = false); }
    // True when [offset, offset + count * unit) lies inside the data, without overflow.
    bool has(size_t offset, size_t count, size_t unit = 1) const {
        if (offset > size_) return false;
        if (unit != 0 && count > (size_ - offset) / unit) return false;
        return true;
    }

    uint8_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
    uint16_t u16() { return order_ == ByteOrder::Little ? u16le() : u16be(); }
    uint32_t u32() { return order_ == ByteOrder::Little ? u32le() : u32be(); }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    int32_t s32() { return static_cast<int32_t>(u32()); }
    uint16_t u16le() { return take(2) ? uint16_t(at(0) | at(1) << 8) : 0; }
    uint16_t u16be() { return take(2) ? uint16_t(at(0) << 8 | at(1)) : 0; }
    uint32_t u32le() {
        return take(4) ? uint32_t(at(0)) | uint32_t(at(1)) << 8 | uint32_t(at(2)) << 16 | uint32_t(at(3)) << 24 : 0;
    }
    uint32_t u32be() {
        return take(4) ? uint32_t(at(0)) << 24 | uint32_t(at(1)) << 16 | uint32_t(at(2)) << 8 | uint32_t(at(3)) : 0;
    }
    bool bytes(void* out, size_t n) {
        if (!has(pos_, n)) { ok_ = false; std::memset(out, 0, n); return false; }
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }

private:
    // After a successful take(n), at(i) addresses byte i of the n just taken.
    bool take(size_t n) {
        if (!has(pos_, n)) { ok_ = false; last_ = pos_; return false; }
        last_ = pos_;
        pos_ += n;
        return true;
    }
    uint32_t at(size_t i) const { return data_[last_ + i]; }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    size_t last_ = 0;
    ByteOrder order_ = ByteOrder::Little;
    bool ok_ = true;
};

class ByteWriter {
public:
    explicit ByteWriter(ByteOrder order = ByteOrder::Little) : order_(order) {}

    std::vector<uint8_t>& buffer() { return buf_; }
    const std::vector<uint8_t>& buffer() const { return buf_; }
    size_t size() const { return buf_.size(); }
    ByteOrder order() const { return order_; }

    void u8(uint8_t v) { buf_.push_back(v); }
    void u16(uint16_t v) { order_ == ByteOrder::Little ? u16le(v) : u16be(v); }
    void u32(uint32_t v) { order_ == ByteOrder::Little ? u32le(v) : u32be(v); }
    void u16le(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u16be(uint16_t v) { u8(uint8_t(v >> 8)); u8(uint8_t(v)); }
    void u32le(uint32_t v) { u16le(uint16_t(v)); u16le(uint16_t(v >> 16)); }
    void u32be(uint32_t v) { u16be(uint16_t(v >> 16)); u16be(uint16_t(v)); }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    // Writes a text into a fixed field of n bytes, zero-padded, always terminated.
    void text(const std::string& s, size_t n) {
        size_t k = s.size() < n ? s.size() : (n ? n - 1 : 0);
        bytes(s.data(), k);
        zeros(n - k);
    }
    // Writes n bytes at a position, growing the buffer with zeros as needed
    // (for blocks whose places are computed before their contents).
    void put(size_t at, const void* p, size_t n) {
        if (buf_.size() < at + n) buf_.resize(at + n, 0);
        if (n) std::memcpy(buf_.data() + at, p, n);
    }
    void put(size_t at, const std::vector<uint8_t>& b) { put(at, b.data(), b.size()); }
    // Overwrites a value already written (for offsets known only later).
    void patchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            buf_[at + (order_ == ByteOrder::Little ? i : 3 - i)] = uint8_t(v >> (8 * i));
    }
    void patchU16(size_t at, uint16_t v) {
        for (int i = 0; i < 2; ++i)
            buf_[at + (order_ == ByteOrder::Little ? i : 1 - i)] = uint8_t(v >> (8 * i));
    }

private:
    std::vector<uint8_t> buf_;
    ByteOrder order_;
};

}  // namespace lumidesk
