// BinaryStream: typed reads and writes over the byte stream, each value's bytes
// reversed unless LittleEndian is set (this host is little-endian, so values
// are big-endian by default); strings, position, length and the constructors.
#include "files/streams/BinaryStream.h"

#include <algorithm>
#include <cstring>

#include "files/streams/StreamObject.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/memory/FilePtr.h"
#include "runtime/memory/MemoryBlock.h"
#include "runtime/memory/MemoryBlockMechanism.h"
#include "runtime/encodings/TextEncodingObject.h"

namespace {

// Carries out what a program asks of a binary stream, as C functions that take the object first.
// The typed reads and writes go through two templates, which fetch the byte stream with Mechanism
// and do nothing without one; strings, position and length use the byte stream directly. Calls
// share what the object holds: its mechanism, its byte order and the error kept at closing. A
// stream needs a mechanism, from a constructor or NewBinaryStream, before reads and writes have
// any effect.
const char kSource[] = "../Universal/FileIO/BinaryStream";

// The cast works because the RuntimeObject header is the struct's first member. Neither nil nor
// the object's class is checked here.
BinaryStreamObject* AsBinary(RuntimeObject* o) { return reinterpret_cast<BinaryStreamObject*>(o); }

// A nil object is reported and still comes back as nil, so callers have to test the result.
BinaryStreamObject* Stream(RuntimeObject* o) {
  if (!o) stream_object::ReportMissing(kSource, "stream");
  return AsBinary(o);
}

// The open byte stream of an entry point; nil for a nil object or a closed stream.
RandomAccessMechanism* Mechanism(RuntimeObject* o) {
  BinaryStreamObject* s = Stream(o);
  // A closed stream gives nil without a report, unlike a nil object.
  return s ? s->mechanism : nullptr;
}

// A value of T, or 0 when fewer bytes than its width arrived (those that did stay read).
template <typename T>
T ReadValue(RuntimeObject* o) {
  RandomAccessMechanism* m = Mechanism(o);
  if (!m) return T();
  uint8_t bytes[sizeof(T)];
  // Starts at 0 so that a Read that fails without setting the count, as DataFile's default body
  // does, counts as no bytes.
  int32_t got = 0;
  m->Read(bytes, int32_t(sizeof(T)), &got);
  if (got < int32_t(sizeof(T))) return T();
  // With the default order the bytes 00 00 01 02 become 02 01 00 00, which this host loads as the
  // 32-bit value 258. One-byte values are unchanged by this.
  if (!AsBinary(o)->littleEndian) std::reverse(bytes, bytes + sizeof(T));
  T value;
  memcpy(&value, bytes, sizeof(T));
  return value;
}

// The mirror of ReadValue: a 16-bit 258 goes out as 01 02, or as 02 01 with LittleEndian set.
// Write's result is not passed on to the caller.
template <typename T>
void WriteValue(RuntimeObject* o, T value) {
  RandomAccessMechanism* m = Mechanism(o);
  if (!m) return;
  uint8_t bytes[sizeof(T)];
  memcpy(bytes, &value, sizeof(T));
  if (!AsBinary(o)->littleEndian) std::reverse(bytes, bytes + sizeof(T));
  m->Write(bytes, int32_t(sizeof(T)));
}

}  // namespace

RuntimeObject* NewBinaryStream(RandomAccessMechanism* mechanism) {
  return stream_object::NewOver<BinaryStreamObject>(GetBinaryStreamDefinition(), mechanism);
}

extern "C" {

// Leaves the mechanism field alone; only the byte order and the kept error get their starting
// values.
void BinaryStreamInitializer(RuntimeObject* o) {
  BinaryStreamObject* s = AsBinary(o);
  s->littleEndian = 0;
  s->closedError = 0;
}

// Runs even after an explicit Close, so stream_object::Close has to accept a stream that is
// already closed.
void BinaryStreamDestructor(RuntimeObject* o) { stream_object::Close(AsBinary(o)); }

void BinaryStringStringCtor(RuntimeObject* o, stringStorage* bytes) {
  BinaryStreamObject* s = Stream(o);
  // Tested before the allocation, so a missing object leaves no mechanism without an owner.
  if (!s) return;
  auto* m = new StringStorageMechanism;
  m->SetString(bytes);
  stream_object::Adopt(s, m);
}

void BinaryStringMemoryBlockCtor(RuntimeObject* o, RuntimeObject* block) {
  BinaryStreamObject* s = Stream(o);
  if (!s) return;
  if (!block) {
    RaiseNilObjectException();
    return;
  }
  auto* m = new MemoryBlockMechanism;
  m->SetMemoryBlock(block);
  stream_object::Adopt(s, m);
  // Replaces the initializer's big-endian default with the block's own order, copied at this
  // moment and stored as 0 or 1.
  s->littleEndian = memory_block::AsBlock(block)->littleEndian ? 1 : 0;
}

void BinaryStreamHandleCtor(RuntimeObject* o, int32_t handle, int32_t kind) {
  BinaryStreamObject* s = Stream(o);
  if (!s) return;
  stream_object::AttachTo(s, handle, kind);
}

int32_t BinaryStreamHandleGetter(RuntimeObject* o, int32_t kind) {
  BinaryStreamObject* s = Stream(o);
  return s ? stream_object::Handle(s, kind) : 0;
}

// The template type decides the sign: a byte FF is 255 from ReadByte but -1 from ReadInt8, and FF
// FE is -2 from ReadShort but 65534 from ReadUInt16. A result of 0 can be a stored zero or a read
// that came up short.
int32_t BinaryStreamReadByte(RuntimeObject* o) { return ReadValue<uint8_t>(o); }
int32_t BinaryStreamReadShort(RuntimeObject* o) { return ReadValue<int16_t>(o); }
int32_t BinaryStreamReadLong(RuntimeObject* o) { return ReadValue<int32_t>(o); }
int32_t BinaryStreamReadInt8(RuntimeObject* o) { return ReadValue<int8_t>(o); }
int32_t BinaryStreamReadInt16(RuntimeObject* o) { return ReadValue<int16_t>(o); }
int64_t BinaryStreamReadInt64(RuntimeObject* o) { return ReadValue<int64_t>(o); }
int32_t BinaryStreamReadUInt8(RuntimeObject* o) { return ReadValue<uint8_t>(o); }
int32_t BinaryStreamReadUInt16(RuntimeObject* o) { return ReadValue<uint16_t>(o); }
uint32_t BinaryStreamReadUInt32(RuntimeObject* o) { return ReadValue<uint32_t>(o); }
uint64_t BinaryStreamReadUInt64(RuntimeObject* o) { return ReadValue<uint64_t>(o); }
// The stored 64-bit integer is passed through as it is; no scaling happens here.
int64_t BinaryStreamReadCurrency(RuntimeObject* o) { return ReadValue<int64_t>(o); }
double BinaryStreamReadFloat(RuntimeObject* o) { return ReadValue<float>(o); }
double BinaryStreamReadDouble(RuntimeObject* o) { return ReadValue<double>(o); }
int32_t BinaryStreamReadBoolean(RuntimeObject* o) { return ReadValue<uint8_t>(o) != 0; }

stringStorage* BinaryStreamRead(RuntimeObject* o, int32_t count, RuntimeObject* encoding) {
  RandomAccessMechanism* m = Mechanism(o);
  if (!m) return nullptr;
  int64_t left = m->Length() - m->Position();
  // With length 10 and position 7, a count of 100 becomes 3. The comparison is in 64 bits, so a
  // remainder above 2 GB is not cut, and the cast is exact because the remainder is then smaller
  // than count.
  if (int64_t(count) > left) count = left > 0 ? int32_t(left) : 0;
  if (count <= 0) return nullptr;
  return stream_object::ReadGrowing(m, nullptr, 0, count, GetEncodingFromTEObject(encoding)).ExtractStringStorage();
}

// Reads a length byte and then that many bytes: 03 41 42 43 gives "ABC". A length of 0, or no
// length byte at all, gives nil.
stringStorage* BinaryStreamReadPString(RuntimeObject* o, RuntimeObject* encoding) {
  RandomAccessMechanism* m = Mechanism(o);
  if (!m) return nullptr;
  uint8_t length = 0;
  int32_t got = 0;
  m->Read(&length, 1, &got);
  if (got < 1 || length == 0) return nullptr;
  // 255 is the largest value the length byte can have, so the buffer fits every record.
  char bytes[255];
  m->Read(bytes, length, &got);
  if (got < 0) got = 0;
  if (got > length) got = length;
  return string(bytes, uint32_t(got), GetEncodingFromTEObject(encoding)).ExtractStringStorage();
}

// The narrow writes keep the low bits and report no overflow: WriteByte of 300 stores 44, and
// WriteShort of 70000 stores 4464.
void BinaryStreamWriteByte(RuntimeObject* o, int32_t value) { WriteValue<uint8_t>(o, uint8_t(value)); }
void BinaryStreamWriteShort(RuntimeObject* o, int32_t value) { WriteValue<uint16_t>(o, uint16_t(value)); }
void BinaryStreamWriteLong(RuntimeObject* o, int32_t value) { WriteValue<int32_t>(o, value); }
void BinaryStreamWriteInt8(RuntimeObject* o, int32_t value) { WriteValue<uint8_t>(o, uint8_t(value)); }
void BinaryStreamWriteInt16(RuntimeObject* o, int32_t value) { WriteValue<uint16_t>(o, uint16_t(value)); }
void BinaryStreamWriteInt64(RuntimeObject* o, int64_t value) { WriteValue<int64_t>(o, value); }
void BinaryStreamWriteUInt8(RuntimeObject* o, int32_t value) { WriteValue<uint8_t>(o, uint8_t(value)); }
void BinaryStreamWriteUInt16(RuntimeObject* o, int32_t value) { WriteValue<uint16_t>(o, uint16_t(value)); }
void BinaryStreamWriteUInt32(RuntimeObject* o, uint32_t value) { WriteValue<uint32_t>(o, value); }
void BinaryStreamWriteUInt64(RuntimeObject* o, uint64_t value) { WriteValue<uint64_t>(o, value); }
void BinaryStreamWriteCurrency(RuntimeObject* o, int64_t value) { WriteValue<int64_t>(o, value); }
// Rounds to 32 bits, so a value such as 0.1 does not read back as the same double.
void BinaryStreamWriteFloat(RuntimeObject* o, double value) { WriteValue<float>(o, float(value)); }
void BinaryStreamWriteDouble(RuntimeObject* o, double value) { WriteValue<double>(o, value); }
void BinaryStreamWriteBoolean(RuntimeObject* o, int32_t value) { WriteValue<uint8_t>(o, value ? 1 : 0); }

void BinaryStreamWrite(RuntimeObject* o, stringStorage* bytes) {
  RandomAccessMechanism* m = Mechanism(o);
  // Neither a length nor a terminator goes out, so whoever reads the bytes must know their count.
  if (m && stringStorage::Length(bytes) > 0) m->Write(stringStorage::CString(bytes), stringStorage::Length(bytes));
}

void BinaryStreamWritePString(RuntimeObject* o, stringStorage* text) {
  RandomAccessMechanism* m = Mechanism(o);
  if (!m) return;
  // The length byte and the bytes go out in one write.
  uint8_t record[256];
  // Longer text is cut to 255 bytes, which with the length byte fills the record exactly. The cut
  // counts bytes and may split a multi-byte character. Empty text writes a single 0.
  int32_t length = std::min(stringStorage::Length(text), 255);
  record[0] = uint8_t(length);
  memcpy(record + 1, stringStorage::CString(text), size_t(length));
  m->Write(record, length + 1);
}

uint64_t BinaryStreamGetLength(RuntimeObject* o, int32_t) {
  RandomAccessMechanism* m = Mechanism(o);
  int64_t length = m ? m->Length() : 0;
  // A negative length, such as the -1 of DataFile's default body, would turn into a huge number
  // when made unsigned.
  return length > 0 ? uint64_t(length) : 0;
}

void BinaryStreamSetLength(RuntimeObject* o, int32_t, uint64_t length) {
  if (RandomAccessMechanism* m = Mechanism(o)) m->SetLength(length);
}

uint64_t BinaryStreamGetPosition(RuntimeObject* o, int32_t) {
  RandomAccessMechanism* m = Mechanism(o);
  int64_t position = m ? m->Position() : 0;
  return position > 0 ? uint64_t(position) : 0;
}

void BinaryStreamSetPosition(RuntimeObject* o, int32_t, uint64_t position) {
  if (RandomAccessMechanism* m = Mechanism(o)) m->SetPosition(position);
}

int32_t BinaryStreamEOF(RuntimeObject* o) {
  BinaryStreamObject* s = Stream(o);
  if (!s) return 0;
  // A closed stream counts as being at its end, so a loop that reads until EOF stops.
  return !s->mechanism || s->mechanism->AtEOF();
}

void BinaryStreamClose(RuntimeObject* o) {
  if (BinaryStreamObject* s = Stream(o)) stream_object::Close(s);
}

void BinaryStreamFlush(RuntimeObject* o) {
  if (RandomAccessMechanism* m = Mechanism(o)) m->Flush();
}

// Does not go through Mechanism, because the error must still be readable after Close, when the
// mechanism is nil.
int32_t BinaryStreamLastErrorGetter(RuntimeObject* o, int32_t) {
  if (!o) {
    stream_object::ReportMissing(kSource, "obj", "No binary stream to get last error code on!");
    return 0;
  }
  return stream_object::LastError(AsBinary(o));
}

}  // extern "C"
