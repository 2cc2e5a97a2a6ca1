// TextOutputStream: writes the bytes of strings unchanged and ends each line
// with the delimiter (or the platform's line feed) in the line's encoding.
#include <string>

#include "files/streams/StreamObject.h"
#include "files/streams/TextStreams.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/EndOfLine.h"

namespace {

// Passes the language's calls on a text output object to the byte stream it owns. A written line
// goes out as the string's own bytes followed by a line end in that line's encoding, so lines of
// different encodings can follow each other in one stream. The last converted line end sits in
// function statics that all output streams share. Once the stream is closed, writes do nothing,
// while the last error stays readable.
const char kSource[] = "../Universal/FileIO/TextOutputStream";

TextOutputStreamObject* AsOutput(RuntimeObject* o) { return reinterpret_cast<TextOutputStreamObject*>(o); }

// Reporting a nil object does not stop the call: nil still comes back, so each caller tests the
// result before using it.
TextOutputStreamObject* Stream(RuntimeObject* o) {
  if (!o) stream_object::ReportMissing(kSource, "obj");
  return AsOutput(o);
}

// Write's result is not passed on; a failed write shows only in the stream's last error.
void WriteBytes(RandomAccessMechanism* m, const string& text) {
  if (text.Length() > 0) m->Write(text.CString(), text.Length());
}

// The delimiter in the target encoding. A stream writes many lines in one
// encoding, so the last conversion is kept rather than asking the converter
// for every line.
string ConvertedDelimiter(const string& delimiter, uint32_t target) {
  static std::string lastBytes;
  static uint32_t lastFrom = 0, lastTo = 0;
  static string lastResult;
  std::string bytes(delimiter.CString(), size_t(delimiter.Length()));
  // Bytes, source encoding and target must all match for a hit. Ten UTF-16 lines ended by one
  // UTF-8 delimiter convert it once; a UTF-32 line after them replaces the entry. An empty result
  // counts as a miss, which also covers the first call.
  if (lastResult.IsEmpty() || bytes != lastBytes || delimiter.Encoding() != lastFrom || target != lastTo) {
    lastResult = ConvertEncoding(delimiter, target);
    lastBytes = bytes;
    lastFrom = delimiter.Encoding();
    lastTo = target;
  }
  return lastResult;
}

// The bytes that end a line of an encoding.
string LineEnd(const TextOutputStreamObject* s, uint32_t encoding) {
  // The initializer leaves the delimiter nil, so a stream whose delimiter was never set takes the
  // platform line end below.
  if (stringStorage::Length(s->delimiter) > 0) {
    string delimiter(s->delimiter);
    uint32_t own = delimiter.Encoding();
    // Without a known encoding there is nothing to convert from, so such a delimiter goes out byte
    // for byte.
    if (own == kEncodingUnknown || own == encoding) return delimiter;
    return ConvertedDelimiter(delimiter, encoding);
  }
  static const string platformLineEnd = string::Adopt(RuntimeEndOfLine(nullptr));
  return ConvertedDelimiter(platformLineEnd, encoding);
}

}  // namespace

RuntimeObject* NewTextOutputStream(RandomAccessMechanism* mechanism) {
  return stream_object::NewOver<TextOutputStreamObject>(GetTextOutputStreamDefinition(), mechanism);
}

extern "C" {

void TextOutputStreamInitializer(RuntimeObject* o) {
  TextOutputStreamObject* s = AsOutput(o);
  s->closedError = 0;
  s->delimiter = nullptr;
}

void TextOutputStreamDestructor(RuntimeObject* o) {
  TextOutputStreamObject* s = AsOutput(o);
  // Does nothing if the stream was closed earlier, so an object may be destroyed open or closed.
  stream_object::Close(s);
  stringStorage::RemoveReference(s->delimiter);
  s->delimiter = nullptr;
}

void TextOutputStreamWrite(RuntimeObject* o, stringStorage* text) {
  TextOutputStreamObject* s = Stream(o);
  if (!s || !s->mechanism) return;
  WriteBytes(s->mechanism, string(text));
}

void TextOutputStreamWriteLine(RuntimeObject* o, stringStorage* text) {
  TextOutputStreamObject* s = Stream(o);
  if (!s || !s->mechanism) return;
  string line(text);
  WriteBytes(s->mechanism, line);
  // An empty line writes only its end, and ASCII is the encoding asked for whatever label the
  // empty string carries.
  WriteBytes(s->mechanism, LineEnd(s, line.IsEmpty() ? uint32_t(kEncodingASCII) : line.Encoding()));
}

void TextOutputStreamFlush(RuntimeObject* o) {
  TextOutputStreamObject* s = Stream(o);
  if (!s) return;
  // Unlike the write calls, which return silently on a closed stream, a flush reports it.
  if (!s->mechanism) {
    stream_object::ReportMissing(kSource, "obj->mechanism");
    return;
  }
  s->mechanism->Flush();
}

void TextOutputStreamClose(RuntimeObject* o) {
  if (TextOutputStreamObject* s = Stream(o)) stream_object::Close(s);
}

int32_t TextOutputStreamLastErrorGetter(RuntimeObject* o, int32_t) {
  TextOutputStreamObject* s = Stream(o);
  return s ? stream_object::LastError(s) : 0;
}

void TextOutputStreamHandleCtor(RuntimeObject* o, int32_t handle, int32_t kind) {
  TextOutputStreamObject* s = Stream(o);
  if (!s) return;
  // The result can be dropped: on failure the exception is already raised and the object keeps the
  // stream it had.
  stream_object::AttachTo(s, handle, kind);
}

int32_t TextOutputStreamHandleGetter(RuntimeObject* o, int32_t kind) {
  TextOutputStreamObject* s = Stream(o);
  return s ? stream_object::Handle(s, kind) : 0;
}

}  // extern "C"
