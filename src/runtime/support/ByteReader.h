// A bounds-checked reader over a byte buffer, little-endian unless a read says
// big-endian (BE). Every parser of
// untrusted input (images, files, protocol lines) reads through it: a read past
// the end fails and leaves the reader where it was, so lengths taken from the
// input are never used to index the buffer unchecked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  size_t Size() const { return m_size; }
  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_size - m_pos; }
  bool AtEnd() const { return m_pos >= m_size; }
  const uint8_t* Data() const { return m_data; }

  bool Seek(size_t pos) {
    if (pos > m_size) return false;
    m_pos = pos;
    return true;
  }
  bool Skip(size_t n) { return n <= Remaining() && Seek(m_pos + n); }

  bool ReadU8(uint8_t& v) { return Read(&v, 1); }
  bool ReadU16(uint16_t& v) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    v = uint16_t(b[0] | b[1] << 8);
    return true;
  }
  bool ReadI16(int16_t& v) {
    uint16_t u;
    if (!ReadU16(u)) return false;
    v = int16_t(u);
    return true;
  }
  bool ReadU32(uint32_t& v) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool ReadU16BE(uint16_t& v) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    v = uint16_t(b[0] << 8 | b[1]);
    return true;
  }
  bool ReadU32BE(uint32_t& v) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    return true;
  }
  // A pointer to the next n bytes, which are then skipped.
  bool ReadSpan(size_t n, const uint8_t*& out) {
    if (n > Remaining()) return false;
    out = m_data + m_pos;
    m_pos += n;
    return true;
  }
  bool Read(void* out, size_t n) {
    if (n > Remaining()) return false;
    if (n) memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
  }

  // Random access without moving the reader.
  bool U32At(size_t pos, uint32_t& v) const {
    ByteReader r(*this);
    return r.Seek(pos) && r.ReadU32(v);
  }
  bool U16At(size_t pos, uint16_t& v) const {
    ByteReader r(*this);
    return r.Seek(pos) && r.ReadU16(v);
  }
  bool U32BEAt(size_t pos, uint32_t& v) const {
    ByteReader r(*this);
    return r.Seek(pos) && r.ReadU32BE(v);
  }
  bool U16BEAt(size_t pos, uint16_t& v) const {
    ByteReader r(*this);
    return r.Seek(pos) && r.ReadU16BE(v);
  }
  // Whether [pos, pos + n) lies inside the buffer.
  bool Contains(size_t pos, size_t n) const { return pos <= m_size && n <= m_size - pos; }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_pos = 0;
};
