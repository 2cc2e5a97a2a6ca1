// The two records that wrap a byte stream for a serialized format: one writes
// raw bytes, variable-length integers, counted strings and lines; the other reads
// them back. Every operation on a record without a stream is an internal error.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"
#include "runtime/support/RandomAccessMechanism.h"

struct FileOutputStream {
  RandomAccessMechanism* mechanism = nullptr;
  uint32_t encoding = kEncodingUnknown;

  bool SetScramble(bool on);
  bool WriteBytes(const void* buffer, int32_t count);
  bool WriteVarInt(int32_t value);
  // The byte length as a variable-length integer, then the bytes.
  bool WriteString(const string& s);
  bool WriteByte(uint8_t value);
  bool WriteShort(int16_t value);
  bool WriteLong(int32_t value);
  // s in the record's encoding, then one line feed.
  bool WriteLine(const string& s);
};

struct FileInputStream {
  explicit FileInputStream(uint32_t textEncoding) : encoding(textEncoding) {}

  bool SetScramble(bool on);
  bool ReadBytes(void* buffer, int32_t count);
  bool ReadVarInt(int32_t* value);
  bool ReadVarInt16(int16_t* value);
  // A variable-length count, then that many bytes; a count of 0 or less is the
  // empty string.
  bool ReadString(string* out);
  bool ReadByte(uint8_t* value);
  bool ReadShort(int16_t* value);
  bool ReadLong(int32_t* value);
  bool AtEOF();
  // The next line, ended by CR, LF or CR LF, labelled with the record's encoding;
  // empty at the end. Bytes read ahead go back to the stream, so the other reads
  // continue right after the line end.
  string ReadLine();

  uint8_t buffer[128] = {};
  int32_t readIndex = 0;
  int32_t fillCount = 0;
  RandomAccessMechanism* mechanism = nullptr;
  uint32_t encoding;

 private:
  bool HasMechanism();
  // Refills the buffer; false at the end.
  bool Fill();
  // Hands unread buffered bytes back to the stream.
  void GiveBack();
  uint32_t mKeyBeforeFill = 0;
};
