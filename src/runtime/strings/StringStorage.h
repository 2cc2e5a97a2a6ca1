// The string record and the string value class.
//
// Every text of the runtime, of compiled code and of plug-ins is one stringStorage:
// a reference-counted heap block holding a header, a Pascal length byte, the bytes
// and a terminating zero. Compiled code reads the record by offset, so its layout
// is fixed in the i386 build. The empty string is the nil pointer.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t TextEncoding;

enum : uint32_t {
  kEncodingMacRoman = 0,
  kEncodingUTF16 = 0x100,
  kEncodingASCII = 0x600,
  kEncodingUnknown = 0xFFFF,
  kEncodingUTF8 = 0x08000100,
  kEncodingUTF32 = 0x0C000100,
};

// True for the codes 0x100 to 0x1FF.
inline bool IsUTF16Family(uint32_t encoding) { return encoding >= 0x100 && encoding <= 0x1FF; }

struct stringStorage {
  int32_t refCount;    // number of holders; freed at 0
  char* buffer;        // the inline buffer just after this header
  int32_t bufferSize;  // length + 2
  int32_t length;      // text bytes, without length byte and terminator
  uint32_t encoding;

  // Nil-tolerant record operations.
  static void AddReference(stringStorage* s) {
    if (s) ++s->refCount;
  }
  static void RemoveReference(stringStorage* s);
  static int32_t Length(const stringStorage* s) { return s ? s->length : 0; }
  static const char* CString(const stringStorage* s) { return s ? s->buffer + 1 : ""; }
  static const unsigned char* PString(const stringStorage* s);
  static uint32_t Encoding(const stringStorage* s) { return s ? s->encoding : kEncodingUnknown; }

  // A new record of len bytes (nil for 0) with count 1 and unknown encoding; the
  // length byte and both trailing zeros are set, the text is left to the caller.
  static stringStorage* Allocate(uint32_t len);
  // The same for a record whose size the input decides (a peer's unread
  // bytes): nil, not the end of the process, when the heap has no room or
  // len is past kLongestRecordText.
  static stringStorage* TryAllocate(uint32_t len);
  // The most text bytes a record holds: its buffer size is an int32_t.
  static constexpr uint32_t kLongestRecordText = uint32_t(INT32_MAX) - 2;
  // A new record holding a copy of len bytes (nil for 0). bytes may be nil.
  static stringStorage* FromBytes(const void* bytes, uint32_t len, uint32_t encoding);

  char* Text() { return buffer + 1; }
  const char* Text() const { return buffer + 1; }
};

#if defined(__i386__)
static_assert(sizeof(stringStorage) == 20, "string record header is 20 bytes");
static_assert(offsetof(stringStorage, buffer) == 4, "buffer at 4");
static_assert(offsetof(stringStorage, bufferSize) == 8, "buffer size at 8");
static_assert(offsetof(stringStorage, length) == 12, "length at 12");
static_assert(offsetof(stringStorage, encoding) == 16, "encoding at 16");
#endif

// How many string records are allocated and not yet freed: the ledger by which
// tests see that every reference handed out came back.
int32_t LiveStringRecordCount();

// The views of the empty string: 256 zero bytes, followed by one zero wide character.
extern const unsigned char kNullPString[];
extern const wchar_t* const kNullWString;

// The plug-in interface calls the same record by another name.
typedef stringStorage VORNstringStruct;

template <typename T>
class SimpleVector;

// A string value: one record pointer, reference counted by copy and assignment.
class string {
 public:
  constexpr string() : mStorage(nullptr) {}
  // A literal of the runtime: its bytes up to the zero, marked ASCII.
  string(const char* literal);
  string(const char* bytes, uint32_t len, uint32_t encoding);
  // Holds the record with one more reference.
  explicit string(stringStorage* s) : mStorage(s) { stringStorage::AddReference(s); }
  string(const string& other) : mStorage(other.mStorage) { stringStorage::AddReference(mStorage); }
  string(string&& other) noexcept : mStorage(other.mStorage) { other.mStorage = nullptr; }
  ~string() { stringStorage::RemoveReference(mStorage); }

  string& operator=(const string& other);
  string& operator=(string&& other) noexcept;

  // Takes over one reference the caller owns (a record returned by an entry point).
  static string Adopt(stringStorage* s) {
    string r;
    r.mStorage = s;
    return r;
  }

  void AllocateBuffer(uint32_t len);
  void ConstructFromBuffer(const char* bytes, uint32_t len);
  void ConstructFromBuffer(const stringStorage* other);
  void ConstructFromWString(const wchar_t* text, uint32_t count);
  void ConstructFromUTF16String(const unsigned short* text, long count);

  stringStorage* Storage() const { return mStorage; }
  // The held record with one more reference: how a string is handed out.
  stringStorage* ExtractStringStorage() const {
    stringStorage::AddReference(mStorage);
    return mStorage;
  }

  bool IsEmpty() const { return mStorage == nullptr; }
  int32_t Length() const { return stringStorage::Length(mStorage); }
  uint32_t Encoding() const { return stringStorage::Encoding(mStorage); }
  // Sets the encoding code of the held record (nothing for the empty string).
  void SetEncoding(uint32_t encoding) {
    if (mStorage) mStorage->encoding = encoding;
  }

  const char* CString() const { return stringStorage::CString(mStorage); }
  const unsigned char* PString() const { return stringStorage::PString(mStorage); }
  const wchar_t* WString() const;
  operator char*() const { return const_cast<char*>(CString()); }
  operator unsigned char*() const { return const_cast<unsigned char*>(PString()); }
  operator wchar_t*() const;

  bool ContainsOnlyASCII() const;
  string GetUTF8String() const;
  string GetUTF16String() const;

  string& operator+=(const char* text);
  string& operator+=(const string& other);

  char* MutableChar(int pos);

  // Appends the pieces between the occurrences of the separator (found case-blind
  // in this string's encoding) to the vector (text/Fields.h).
  void Split(const string& separator, SimpleVector<string>& pieces) const;

  int Compare(const string& other) const;
  int CompareWithCase(const string& other) const;
  int CompareWithCase(const char* text) const;

 private:
  void AppendInPlace(const char* bytes, uint32_t n);
  stringStorage* mStorage;
};

string operator+(const string& a, const string& b);
string operator+(const string& s, char c);

string left(const string& s, int n);
string right(const string& s, int n);
string mid(const string& s, int start);
string mid(const string& s, int start, int n);
string ltrim(const string& s);
string rtrim(const string& s);
string trim(const string& s);

// A one-character string of a code point in an encoding.
string UnicodeChar(unsigned long codePoint, unsigned long encoding);
// -1, 0 or 1; with fold both code points are upper-cased first.
int UnicodeCharCompare(unsigned long a, unsigned long b, unsigned char fold);

// Decides whether text built from wide characters is stored as UTF-32; false here.
extern "C" bool UseUTF32ForWideStrings();
