// The language's text streams: TextInputStream reads lines and runs of bytes
// through a 1024-byte read-ahead and labels them with a text encoding;
// TextOutputStream writes the bytes of strings and ends lines with a delimiter in
// the line's encoding. Both own the byte stream they are given until Close.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/RandomAccessMechanism.h"

constexpr int32_t kTextInputBufferSize = 1024;

struct TextInputStreamObject {
  RuntimeObject header;
  RandomAccessMechanism* mechanism;  // owned; nil once closed
  RuntimeObject* encoding;           // TextEncoding, one reference; the Encoding property
  int32_t index;                     // next unread byte of the buffer
  int32_t fill;                      // valid bytes in the buffer
  uint8_t buffer[kTextInputBufferSize];
  int32_t closedError;  // the byte stream's last error, kept when it is closed
};

struct TextOutputStreamObject {
  RuntimeObject header;
  RandomAccessMechanism* mechanism;  // owned; nil once closed
  stringStorage* delimiter;          // one reference; empty: the platform line end
  int32_t closedError;
};

#if defined(__i386__)
static_assert(sizeof(TextInputStreamObject) == 1068, "a TextInputStream instance is 1068 bytes");
static_assert(sizeof(TextOutputStreamObject) == 36, "a TextOutputStream instance is 36 bytes");
#endif

ObjectDefinition* GetTextInputStreamDefinition();
ObjectDefinition* GetTextOutputStreamDefinition();

// New stream objects over a byte stream, which they own from now on (a nil one
// gives a closed stream). The file-system item class opens files through these.
RuntimeObject* NewTextInputStream(RandomAccessMechanism* mechanism);
RuntimeObject* NewTextOutputStream(RandomAccessMechanism* mechanism);

extern "C" {
void TextInputStreamInitializer(RuntimeObject* stream);
void TextInputStreamDestructor(RuntimeObject* stream);
stringStorage* TextInputStreamRead(RuntimeObject* stream, int32_t count, RuntimeObject* encoding);
stringStorage* TextInputStreamReadLine(RuntimeObject* stream, RuntimeObject* encoding);
stringStorage* TextInputStreamReadAll(RuntimeObject* stream, RuntimeObject* encoding);
int32_t TextInputStreamEOF(RuntimeObject* stream);
// The last error code; also ReadError, whose result is true when it is not 0.
int32_t TextInputStreamLastErrorGetter(RuntimeObject* stream, int32_t parameter);
uint64_t TextInputStreamGetPosition(RuntimeObject* stream, int32_t parameter);
void TextInputStreamSetPosition(RuntimeObject* stream, int32_t parameter, uint64_t position);
void TextInputStreamClose(RuntimeObject* stream);
void TextInputStreamHandleCtor(RuntimeObject* stream, int32_t handle, int32_t kind);
int32_t TextInputStreamHandleGetter(RuntimeObject* stream, int32_t kind);

void TextOutputStreamInitializer(RuntimeObject* stream);
void TextOutputStreamDestructor(RuntimeObject* stream);
void TextOutputStreamWrite(RuntimeObject* stream, stringStorage* text);
void TextOutputStreamWriteLine(RuntimeObject* stream, stringStorage* line);
void TextOutputStreamFlush(RuntimeObject* stream);
void TextOutputStreamClose(RuntimeObject* stream);
// The last error code; also WriteError, whose result is true when it is not 0.
int32_t TextOutputStreamLastErrorGetter(RuntimeObject* stream, int32_t parameter);
void TextOutputStreamHandleCtor(RuntimeObject* stream, int32_t handle, int32_t kind);
int32_t TextOutputStreamHandleGetter(RuntimeObject* stream, int32_t kind);
}
