// The language's BinaryStream: typed values of 8 to 64 bits, currency, floats,
// booleans and strings at a position of a byte stream, big-endian unless
// LittleEndian is set. It runs over files, the bytes of a string, a memory
// block or an operating-system handle, and owns its byte stream until Close.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/RandomAccessMechanism.h"

struct BinaryStreamObject {
  RuntimeObject header;
  RandomAccessMechanism* mechanism;  // owned; nil once closed
  uint8_t littleEndian;              // the LittleEndian property
  int32_t closedError;               // the byte stream's last error, kept when it is closed
};

#if defined(__i386__)
static_assert(sizeof(BinaryStreamObject) == 36, "a BinaryStream instance is 36 bytes");
#endif

ObjectDefinition* GetBinaryStreamDefinition();

// A new stream over a byte stream, which it owns from now on (a nil one gives a
// closed stream). The file-system item class opens files through this.
RuntimeObject* NewBinaryStream(RandomAccessMechanism* mechanism);

extern "C" {
void BinaryStreamInitializer(RuntimeObject* stream);
void BinaryStreamDestructor(RuntimeObject* stream);
void BinaryStringStringCtor(RuntimeObject* stream, stringStorage* bytes);
void BinaryStringMemoryBlockCtor(RuntimeObject* stream, RuntimeObject* block);
void BinaryStreamHandleCtor(RuntimeObject* stream, int32_t handle, int32_t kind);
int32_t BinaryStreamHandleGetter(RuntimeObject* stream, int32_t kind);

// Results narrower than 32 bits are widened: signed ones sign-extended.
int32_t BinaryStreamReadByte(RuntimeObject* stream);
int32_t BinaryStreamReadShort(RuntimeObject* stream);
int32_t BinaryStreamReadLong(RuntimeObject* stream);
int32_t BinaryStreamReadInt8(RuntimeObject* stream);
int32_t BinaryStreamReadInt16(RuntimeObject* stream);
int64_t BinaryStreamReadInt64(RuntimeObject* stream);
int32_t BinaryStreamReadUInt8(RuntimeObject* stream);
int32_t BinaryStreamReadUInt16(RuntimeObject* stream);
uint32_t BinaryStreamReadUInt32(RuntimeObject* stream);
uint64_t BinaryStreamReadUInt64(RuntimeObject* stream);
int64_t BinaryStreamReadCurrency(RuntimeObject* stream);
double BinaryStreamReadFloat(RuntimeObject* stream);
double BinaryStreamReadDouble(RuntimeObject* stream);
int32_t BinaryStreamReadBoolean(RuntimeObject* stream);
stringStorage* BinaryStreamRead(RuntimeObject* stream, int32_t count, RuntimeObject* encoding);
stringStorage* BinaryStreamReadPString(RuntimeObject* stream, RuntimeObject* encoding);

void BinaryStreamWriteByte(RuntimeObject* stream, int32_t value);
void BinaryStreamWriteShort(RuntimeObject* stream, int32_t value);
void BinaryStreamWriteLong(RuntimeObject* stream, int32_t value);
void BinaryStreamWriteInt8(RuntimeObject* stream, int32_t value);
void BinaryStreamWriteInt16(RuntimeObject* stream, int32_t value);
void BinaryStreamWriteInt64(RuntimeObject* stream, int64_t value);
void BinaryStreamWriteUInt8(RuntimeObject* stream, int32_t value);
void BinaryStreamWriteUInt16(RuntimeObject* stream, int32_t value);
void BinaryStreamWriteUInt32(RuntimeObject* stream, uint32_t value);
void BinaryStreamWriteUInt64(RuntimeObject* stream, uint64_t value);
void BinaryStreamWriteCurrency(RuntimeObject* stream, int64_t value);
void BinaryStreamWriteFloat(RuntimeObject* stream, double value);
void BinaryStreamWriteDouble(RuntimeObject* stream, double value);
void BinaryStreamWriteBoolean(RuntimeObject* stream, int32_t value);
void BinaryStreamWrite(RuntimeObject* stream, stringStorage* bytes);
void BinaryStreamWritePString(RuntimeObject* stream, stringStorage* text);

uint64_t BinaryStreamGetLength(RuntimeObject* stream, int32_t parameter);
void BinaryStreamSetLength(RuntimeObject* stream, int32_t parameter, uint64_t length);
uint64_t BinaryStreamGetPosition(RuntimeObject* stream, int32_t parameter);
void BinaryStreamSetPosition(RuntimeObject* stream, int32_t parameter, uint64_t position);
int32_t BinaryStreamEOF(RuntimeObject* stream);
void BinaryStreamClose(RuntimeObject* stream);
void BinaryStreamFlush(RuntimeObject* stream);
// The last error code; also ReadError and WriteError, true when it is not 0.
int32_t BinaryStreamLastErrorGetter(RuntimeObject* stream, int32_t parameter);
}
