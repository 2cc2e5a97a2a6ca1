// The serialized-format records over a byte stream.
#include "runtime/support/FileStreams.h"

#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

const char kFileStreamsSource[] = "../Universal/FileStreams";

// Guards the stream calls of both records. A null mechanism is reported and answers false, so the
// && in the callers stops before the pointer is used.
bool Present(RandomAccessMechanism* mechanism) {
  if (mechanism) return true;
  ReportFailedAssertion(kFileStreamsSource, 0, "mechanism");
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Output

bool FileOutputStream::SetScramble(bool on) { return Present(mechanism) && mechanism->SetScramble(on); }

bool FileOutputStream::WriteBytes(const void* bytes, int32_t count) {
  return Present(mechanism) && mechanism->Write(bytes, count);
}

bool FileOutputStream::WriteVarInt(int32_t value) { return Present(mechanism) && mechanism->WriteVarInt(value); }

// The pointer is checked once for both writes, and the count goes first because ReadString sizes
// its buffer from it. With scrambling off, "abc" becomes the bytes 03 61 62 63.
bool FileOutputStream::WriteString(const string& s) {
  if (!Present(mechanism)) return false;
  if (!mechanism->WriteVarInt(s.Length())) return false;
  return mechanism->Write(s.CString(), s.Length());
}

bool FileOutputStream::WriteByte(uint8_t value) { return Present(mechanism) && mechanism->WriteByte(value); }
bool FileOutputStream::WriteShort(int16_t value) { return Present(mechanism) && mechanism->WriteShort(value); }
bool FileOutputStream::WriteLong(int32_t value) { return Present(mechanism) && mechanism->WriteLong(value); }

bool FileOutputStream::WriteLine(const string& s) {
  return Present(mechanism) && mechanism->WriteLine(ConvertEncoding(s, encoding));
}

// ---------------------------------------------------------------------------
// Input

bool FileInputStream::HasMechanism() { return Present(mechanism); }

// The answer is the state before the call, not success: false means scrambling was off, or that
// there is no stream.
bool FileInputStream::SetScramble(bool on) { return HasMechanism() && mechanism->SetScramble(on); }

bool FileInputStream::ReadBytes(void* bytes, int32_t count) {
  return HasMechanism() && mechanism->Read(bytes, count, nullptr);
}

bool FileInputStream::ReadVarInt(int32_t* value) { return HasMechanism() && mechanism->ReadVarInt(value); }

// Shares the encoding of ReadVarInt and then keeps the low 16 bits. On failure *value is left
// untouched.
bool FileInputStream::ReadVarInt16(int16_t* value) {
  int32_t wide = 0;
  if (!ReadVarInt(&wide)) return false;
  *value = int16_t(wide);
  return true;
}

bool FileInputStream::ReadString(string* out) {
  *out = string();
  int32_t count = 0;
  // ReadVarInt also checks the mechanism, so the code below may use the pointer directly.
  if (!ReadVarInt(&count)) return false;
  if (count <= 0) return true;
  // The count comes from the input: no more is taken than the stream holds.
  int64_t left = mechanism->Length() - mechanism->Position();
  // With 10 bytes left, a count of 100 fails here before any memory is taken. A negative
  // difference skips this test and leaves the decision to the count check after Read.
  if (left >= 0 && count > left) return false;
  std::vector<char> bytes;
  try {
    bytes.resize(size_t(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t got = 0;
  // Read may succeed with fewer bytes than asked, so the delivered count is compared too. *out is
  // still the empty string on each failing path.
  if (!mechanism->Read(bytes.data(), count, &got) || got != count) return false;
  *out = string(bytes.data(), uint32_t(count), kEncodingUnknown);
  return true;
}

bool FileInputStream::ReadByte(uint8_t* value) { return HasMechanism() && mechanism->ReadByte(value); }
bool FileInputStream::ReadShort(int16_t* value) { return HasMechanism() && mechanism->ReadShort(value); }
bool FileInputStream::ReadLong(int32_t* value) { return HasMechanism() && mechanism->ReadLong(value); }

// Bytes still in the buffer count as input. GiveBack empties the buffer after each line, so
// between lines the mechanism's own answer decides. A null mechanism answers false here, without a
// report.
bool FileInputStream::AtEOF() {
  return mechanism && readIndex >= fillCount && mechanism->AtEOF();
}

bool FileInputStream::Fill() {
  // A scrambled stream is read one byte at a time, so that a byte handed back can
  // take the running key back with it.
  mKeyBeforeFill = mechanism->mScrambleKey;
  int32_t want = mechanism->mScrambling ? 1 : int32_t(sizeof(buffer));
  readIndex = 0;
  fillCount = 0;
  // A failed read counts as no bytes, whatever it stored in fillCount.
  if (!mechanism->Read(buffer, want, &fillCount)) fillCount = 0;
  return fillCount > 0;
}

// If 128 bytes were buffered and the line used 10, the position moves back by 118. While
// scrambling at most one byte can be left, which is why a single saved key is enough.
void FileInputStream::GiveBack() {
  int32_t left = fillCount - readIndex;
  if (left > 0) {
    mechanism->SetPosition(uint64_t(mechanism->Position() - left));
    if (mechanism->mScrambling) mechanism->mScrambleKey = mKeyBeforeFill;
  }
  readIndex = fillCount = 0;
}

string FileInputStream::ReadLine() {
  if (!mechanism) {
    ReportFailedAssertion(kFileStreamsSource, 0, "mechanism");
    return string();
  }
  std::vector<char> line;
  bool ended = false;
  // The buffer is refilled only once it is used up. When Fill finds nothing the loop ends, and a
  // last line without a line end is still returned.
  while (!ended && (readIndex < fillCount || Fill())) {
    uint8_t byte = buffer[readIndex++];
    if (byte == '\n') {
      ended = true;
    } else if (byte == '\r') {
      ended = true;
      // The byte after a CR may lie beyond the buffer, hence the possible refill. In "a\rb" the
      // "b" is looked at but not consumed, so GiveBack returns it to the stream.
      if (readIndex < fillCount || Fill()) {
        if (buffer[readIndex] == '\n') ++readIndex;
      }
    } else {
      line.push_back(char(byte));
    }
  }
  GiveBack();
  string result(line.data(), uint32_t(line.size()), encoding);
  return result;
}
