/* Text and binary streams made by compiled code through their registered class
   names: lines and reads over a file the image opens itself (the handle
   constructor), delimiters written to a file, the error of a full device after
   Close, typed values over a string and over memory blocks in both byte orders,
   and the exceptions the constructors raise, caught by Guard. */
#include "vqruntime.h"

/* Drives the stream classes in two passes and prints what comes back. TextFiles works on one
   temporary path, reading it, rewriting it and checking the raw bytes, then turns to a full device
   and a bad constructor argument. BinaryStreams reads and writes over a string and over memory
   blocks. Objects come from New with a reference that the caller releases, and strings passed to
   Show are released there. Constructor failures run through Guarded, which shares gCaught with
   KeepCaught. */
extern int printf(const char* format, ...);
extern int snprintf(char* out, unsigned size, const char* format, ...);
extern int getpid(void);
extern int open(const char* path, int flags, ...);
extern int write(int fd, const void* bytes, unsigned count);
extern int close(int fd);
extern int unlink(const char* path);
extern int Guard(void* method, void* argument);

extern void TextInputStreamHandleCtor(struct Object* s, int handle, int type);
extern stringStorage* TextInputStreamReadLine(struct Object* s, struct Object* encoding);
extern stringStorage* TextInputStreamRead(struct Object* s, int count, struct Object* encoding);
extern stringStorage* TextInputStreamReadAll(struct Object* s, struct Object* encoding);
extern int TextInputStreamEOF(struct Object* s);
extern unsigned long long TextInputStreamGetPosition(struct Object* s, int parameter);
extern void TextInputStreamSetPosition(struct Object* s, int parameter, unsigned long long position);
extern void TextOutputStreamHandleCtor(struct Object* s, int handle, int type);
extern void TextOutputStreamWriteLine(struct Object* s, stringStorage* line);
extern void TextOutputStreamWrite(struct Object* s, stringStorage* text);
extern void TextOutputStreamClose(struct Object* s);
extern int TextOutputStreamLastErrorGetter(struct Object* s, int parameter);
extern void stringSetter(struct Object* o, int offset, stringStorage* value);
extern int boolGetter(struct Object* o, int offset);
extern void boolSetter(struct Object* o, int offset, int value);

extern void BinaryStringStringCtor(struct Object* s, stringStorage* bytes);
extern void BinaryStringMemoryBlockCtor(struct Object* s, struct Object* block);
extern void BinaryStreamHandleCtor(struct Object* s, int handle, int type);
extern int BinaryStreamReadShort(struct Object* s);
extern int BinaryStreamReadUInt16(struct Object* s);
extern int BinaryStreamReadBoolean(struct Object* s);
extern int BinaryStreamReadLong(struct Object* s);
extern long long BinaryStreamReadInt64(struct Object* s);
extern double BinaryStreamReadFloat(struct Object* s);
extern stringStorage* BinaryStreamRead(struct Object* s, int count, struct Object* encoding);
extern void BinaryStreamWrite(struct Object* s, stringStorage* bytes);
extern void BinaryStreamWriteLong(struct Object* s, int value);
extern void BinaryStreamWriteFloat(struct Object* s, double value);
extern void BinaryStreamWriteInt64(struct Object* s, long long value);
extern void BinaryStreamSetPosition(struct Object* s, int parameter, unsigned long long position);
extern unsigned long long BinaryStreamGetLength(struct Object* s, int parameter);
extern int BinaryStreamEOF(struct Object* s);
extern void BinaryStreamClose(struct Object* s);
extern int BinaryStreamLastErrorGetter(struct Object* s, int parameter);
extern void memoryBlockNewConstructor(struct Object* block, int bytes);
extern int memoryBlockGetSize(struct Object* block, int parameter);
extern int memoryGetByte(struct Object* block, int offset);

/* Field offsets that compiled code takes from the property tables. */
enum { kDelimiterOffset = 28, kStreamLittleEndian = 28, kBlockLittleEndian = 33 };
/* Flags for open as Linux numbers them; the leading zero makes the last two octal, so 0100 is 64
   and 01000 is 512. */
enum { kReadWrite = 2, kCreate = 0100, kTruncate = 01000 };

VQ_STRING(kTextInputStream, "TextInputStream");
VQ_STRING(kTextOutputStream, "TextOutputStream");
VQ_STRING(kBinaryStream, "BinaryStream");
VQ_STRING(kMemoryBlock, "MemoryBlock");
VQ_STRING(kX, "x");
VQ_STRING(kY, "y");
VQ_STRING(kCrLf, "\r\n");
VQ_STRING(kFfFe02, "\xff\xfe\x02");
VQ_STRING(kZz, "zz");

/* Mirrors the runtime's string record so that Show can read the length directly. The field order
   and sizes must match the runtime's, or the length is read from the wrong place. */
struct StringRecord {
  int refCount;
  char* buffer;
  int bufferSize;
  int length;
};

/* Owns one reference to the latest exception, or is null. */
static struct Object* gCaught;

/* Takes over the caller's reference to e without adding a lock, and releases the exception held
   before, so at most one is kept. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

static struct Object* New(stringStorage* className) { return RuntimeNewObject(RuntimeLookupClass(className)); }

/* Prints the bytes of a string the runtime handed out, escaping control bytes, and lets it go. */
static void Show(const char* what, stringStorage* s) {
  const struct StringRecord* r = (const struct StringRecord*)s;
  /* The stored length drives the loop, so zero bytes inside the data are printed as <00> instead
     of ending the output. A null string prints as []. */
  int length = r ? r->length : 0;
  const unsigned char* bytes = (const unsigned char*)StringToCString(s);
  printf("%s: [", what);
  for (int i = 0; i < length; ++i) {
    if (bytes[i] >= 32 && bytes[i] < 127) printf("%c", bytes[i]);
    else printf("<%02x>", bytes[i]);
  }
  printf("]\n");
  RuntimeUnlockString(s);
}

/* Drops the previous exception first, so the class name printed can't be left over from an earlier
   call. A result of 9000 counts as caught, so guarded methods must return something else; the ones
   here return 0. The new exception stays in gCaught until the next call or the end of ImageMain. */
static void Guarded(const char* what, int (*method)(struct Object*), struct Object* argument) {
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  int result = Guard(method, argument);
  printf("%s: %s %s\n", what, result == 9000 ? "caught" : "returned",
         gCaught ? StringToCString(gCaught->cls->name) : "nothing");
}

/* Passes type 1, where the other handle constructors here get 3. The handle value 0 is not the
   subject of the test. */
static int TextHandleOfTypeOne(struct Object* s) {
  TextInputStreamHandleCtor(s, 0, 1);
  return 0;
}

static int NilMemoryBlock(struct Object* s) {
  BinaryStringMemoryBlockCtor(s, 0);
  return 0;
}

static void TextFiles(const char* path) {
  int fd = open(path, kReadWrite | kCreate | kTruncate, 0600);
  /* Seven bytes with three kinds of break: CR LF after "a", then LF directly followed by CR after
     "b", and a final "c" with no terminator at all. */
  write(fd, "a\r\nb\n\rc", 7);
  /* The stream gets a newly opened descriptor, which starts at offset 0; this one stands at offset
     7 after the write. */
  close(fd);
  struct Object* in = New(VQ_STR(kTextInputStream));
  TextInputStreamHandleCtor(in, open(path, kReadWrite), 3);
  while (!TextInputStreamEOF(in)) Show("ReadLine", TextInputStreamReadLine(in, 0));
  /* The loop above ran to the end of the file, so the stream must be moved back before it can read
     again. The line read, the counted read and ReadAll that follow each continue from where the
     one before stopped. */
  TextInputStreamSetPosition(in, 0, 0);
  Show("after PositionB 0", TextInputStreamReadLine(in, 0));
  printf("PositionB: %llu\n", TextInputStreamGetPosition(in, 0));
  Show("Read(2)", TextInputStreamRead(in, 2, 0));
  Show("ReadAll", TextInputStreamReadAll(in, 0));
  RuntimeUnlockObject(in);

  /* No create flag or mode is needed, since the file exists from the first half; truncation
     removes its seven bytes. */
  fd = open(path, kReadWrite | kTruncate);
  struct Object* out = New(VQ_STR(kTextOutputStream));
  TextOutputStreamHandleCtor(out, fd, 3);
  TextOutputStreamWriteLine(out, VQ_STR(kX));
  /* Changed between two WriteLine calls, so "x" gets the initial delimiter and "y" gets CR LF. The
     last "x" goes through Write. */
  stringSetter(out, kDelimiterOffset, VQ_STR(kCrLf));
  TextOutputStreamWriteLine(out, VQ_STR(kY));
  TextOutputStreamWrite(out, VQ_STR(kX));
  TextOutputStreamClose(out);
  /* Close ends the output but not the object, so the error code can still be read until the
     unlock. */
  printf("written, LastErrorCode %d\n", TextOutputStreamLastErrorGetter(out, 0));
  RuntimeUnlockObject(out);

  struct Object* back = New(VQ_STR(kBinaryStream));
  BinaryStreamHandleCtor(back, open(path, kReadWrite), 3);
  /* Read as binary so the delimiters show as bytes, CR LF as <0d><0a>. The count of 100 is more
     than the few bytes written, so the whole file fits in one read. */
  Show("file holds", BinaryStreamRead(back, 100, 0));
  RuntimeUnlockObject(back);
  unlink(path);

  out = New(VQ_STR(kTextOutputStream));
  /* On Linux, writes to /dev/full fail for lack of space. The error is looked at after Close, by
     which time buffered text has had to be written out. */
  TextOutputStreamHandleCtor(out, open("/dev/full", kReadWrite), 3);
  TextOutputStreamWriteLine(out, VQ_STR(kX));
  TextOutputStreamClose(out);
  printf("/dev/full after Close: LastErrorCode %d, WriteError %d\n", TextOutputStreamLastErrorGetter(out, 0),
         TextOutputStreamLastErrorGetter(out, 0) != 0);
  RuntimeUnlockObject(out);

  struct Object* bad = New(VQ_STR(kTextInputStream));
  Guarded("Constructor(0, 1)", TextHandleOfTypeOne, bad);
  /* New made the object before the constructor ran, so it is released here even though
     construction was refused. */
  RuntimeUnlockObject(bad);
}

static void PrintBlock(const char* what, struct Object* block) {
  printf("%s:", what);
  for (int i = 0; i < memoryBlockGetSize(block, 0); ++i) printf(" %02X", memoryGetByte(block, i));
  printf("\n");
}

static void BinaryStreams(void) {
  struct Object* s = New(VQ_STR(kBinaryStream));
  BinaryStringStringCtor(s, VQ_STR(kFfFe02));
  /* The same two bytes are read twice, signed and then unsigned. In big-endian order FF FE is -2
     and 65534; in little-endian order it is -257 and 65279. */
  printf("ReadShort of FF FE: %d\n", BinaryStreamReadShort(s));
  BinaryStreamSetPosition(s, 0, 0);
  printf("ReadUInt16 of FF FE: %d\n", BinaryStreamReadUInt16(s));
  /* The rewind and the second two-byte read leave the position on the third byte, 02, a true value
     other than 1. */
  printf("ReadBoolean of 02: %d\n", BinaryStreamReadBoolean(s));
  /* All three bytes have been read, so this write starts at the end of the string. The error code
     and length printed next show what became of it. */
  BinaryStreamWrite(s, VQ_STR(kZz));
  printf("Write over a string: LastErrorCode %d, Length %llu\n", BinaryStreamLastErrorGetter(s, 0),
         BinaryStreamGetLength(s, 0));
  RuntimeUnlockObject(s);

  for (int littleEndian = 0; littleEndian <= 1; ++littleEndian) {
    struct Object* block = New(VQ_STR(kMemoryBlock));
    /* Starts with no bytes, so the writes below depend on the block growing. */
    memoryBlockNewConstructor(block, 0);
    /* Set before the stream is constructed, because the next print compares the stream's own flag
       with the block's. */
    boolSetter(block, kBlockLittleEndian, littleEndian);
    s = New(VQ_STR(kBinaryStream));
    BinaryStringMemoryBlockCtor(s, block);
    printf("stream over a block with LittleEndian %d: LittleEndian %d\n", littleEndian,
           boolGetter(s, kStreamLittleEndian));
    /* The byte order shows in the dump: 1 is 00 00 00 01 in big-endian order and 01 00 00 00 in
       little-endian order. The value 1.5 is exact in single precision, so rounding can't alter it
       on the way back. */
    BinaryStreamWriteLong(s, 1);
    BinaryStreamWriteFloat(s, 1.5);
    BinaryStreamWriteInt64(s, -2);
    BinaryStreamSetPosition(s, 0, 0);
    /* Read into locals in the order written. As arguments of one printf the calls could run in any
       order, since C leaves that unspecified, and the values would be mixed up. */
    int one = BinaryStreamReadLong(s);
    double single = BinaryStreamReadFloat(s);
    long long wide = BinaryStreamReadInt64(s);
    printf("read back: %d %g %lld\n", one, single, wide);
    BinaryStreamClose(s);
    printf("after Close: EOF %d, ReadLong %d, Length %llu\n", BinaryStreamEOF(s), BinaryStreamReadLong(s),
           BinaryStreamGetLength(s, 0));
    /* The block has its own reference, so its bytes can be printed after the stream over it is
       closed. */
    PrintBlock(littleEndian ? "little-endian block" : "big-endian block", block);
    RuntimeUnlockObject(s);
    RuntimeUnlockObject(block);
  }

  s = New(VQ_STR(kBinaryStream));
  Guarded("Constructor(nil MemoryBlock)", NilMemoryBlock, s);
  RuntimeUnlockObject(s);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  char path[64];
  /* The process id keeps runs at the same time from sharing a file. The prefix is 22 characters,
     so even a ten-digit id fits well within 64 bytes. */
  snprintf(path, sizeof path, "/tmp/vq-streams-image-%d", getpid());
  TextFiles(path);
  BinaryStreams();
  /* Releases the exception left by the last Guarded call. */
  RuntimeUnlockObject(gCaught);
  return 0;
}
