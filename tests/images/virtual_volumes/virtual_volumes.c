/* Compiled code making, opening and walking volumes kept in single files,
   through FolderItem objects only: the bytes of a new volume on disk, the root
   and its paths, children that exist once created, names found without regard
   to case, Mac types, moves within a volume, the VirtualVolume property, text
   and binary streams over files inside a volume, a volume kept inside another
   volume, and files that are not volumes. Everything is reopened at the end
   and walked again. The workspace is a temporary folder item. */
#include "vqruntime.h"

/* Takes volume files through their life and prints each observation as text. With VOLUMES_ITEM
   set, a single creation attempt is made; otherwise ShowNewVolume looks at the raw bytes of one
   volume, and ImageMain then fills a second, main.vv, with the help of Streams, Nested and Inside.
   The steps build on each other: counts include what earlier steps left behind, and notes.txt from
   Streams is used again later. References to items are released before the volume is reopened,
   because they would keep it open. */
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);

extern stringStorage* StringFromCString(const char* text);
extern struct Object* getTemporaryFolderItem(void);
extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);
extern stringStorage* fileNameGetter(struct Object* item, int parameter);
extern int fileCountGetter(struct Object* item, int parameter);
extern int fileExistsGetter(struct Object* item, int parameter);
extern int fileDirectoryGetter(struct Object* item, int parameter);
extern int fileLockedGetter(struct Object* item, int parameter);
extern unsigned long long fileSizeGetter(struct Object* item, int parameter);
extern stringStorage* fileMacTypeGetter(struct Object* item, int parameter);
extern void fileMacTypeSetter(struct Object* item, int parameter, stringStorage* code);
extern struct Object* folderParentGetter(struct Object* item, int parameter);
extern void FolderItemPathCtor(struct Object* item, stringStorage* path, int mode);
extern struct Object* FolderItemItem(struct Object* item, int index);
extern struct Object* FolderChild(struct Object* item, stringStorage* name);
extern void FolderItemDelete(struct Object* item);
extern void FolderItemCreateAsFolder(struct Object* item);
extern void FolderItemMoveFileTo(struct Object* item, struct Object* destination);
extern void FolderItemCopyFileTo(struct Object* item, struct Object* destination);

extern struct Object* FolderItemCreateVirtualVolume(struct Object* item);
extern struct Object* FolderItemOpenAsVirtualVolume(struct Object* item);
extern struct Object* folderVirtVolGetter(struct Object* item, int parameter);
extern struct Object* VirtVolRootGetter(struct Object* volume, int parameter);

extern struct Object* FolderItemCreateTextFile(struct Object* item);
extern struct Object* FolderItemAppendTextFile(struct Object* item);
extern struct Object* FolderItemOpenTextFile(struct Object* item);
extern struct Object* FolderItemCreateBinaryFile(struct Object* item, stringStorage* type);
extern struct Object* FolderItemOpenBinaryFile(struct Object* item, int readWrite);
extern void TextOutputStreamWriteLine(struct Object* stream, stringStorage* line);
extern void TextOutputStreamClose(struct Object* stream);
extern stringStorage* TextInputStreamReadLine(struct Object* stream, struct Object* encoding);
extern stringStorage* TextInputStreamReadAll(struct Object* stream, struct Object* encoding);
extern void TextInputStreamClose(struct Object* stream);
extern void BinaryStreamWrite(struct Object* stream, stringStorage* bytes);
extern void BinaryStreamWriteLong(struct Object* stream, int value);
extern void BinaryStreamWriteDouble(struct Object* stream, double value);
extern void BinaryStreamWritePString(struct Object* stream, stringStorage* text);
extern int BinaryStreamReadLong(struct Object* stream);
extern unsigned BinaryStreamReadUInt32(struct Object* stream);
extern int BinaryStreamReadUInt8(struct Object* stream);
extern double BinaryStreamReadDouble(struct Object* stream);
extern stringStorage* BinaryStreamRead(struct Object* stream, int count, struct Object* encoding);
extern stringStorage* BinaryStreamReadPString(struct Object* stream, struct Object* encoding);
extern unsigned long long BinaryStreamGetLength(struct Object* stream, int parameter);
extern void BinaryStreamSetPosition(struct Object* stream, int parameter, unsigned long long position);
extern void BinaryStreamSetLength(struct Object* stream, int parameter, unsigned long long length);
extern int BinaryStreamEOF(struct Object* stream);
extern void BinaryStreamClose(struct Object* stream);

VQ_STRING(kFolderItem, "FolderItem");
VQ_STRING(kVirtualVolume, "VirtualVolume");
VQ_STRING(kEmpty, "");
VQ_STRING(kA, "a");
VQ_STRING(kData, "Data");
VQ_STRING(kDataLower, "data");
VQ_STRING(kDat, "dat");
VQ_STRING(kX, "x");
VQ_STRING(kY, "y");
VQ_STRING(kYUpper, "Y");
VQ_STRING(kText, "TEXT");
VQ_STRING(kAnyType, "????");
VQ_STRING(kNotes, "notes.txt");
VQ_STRING(kNumbers, "numbers.bin");
VQ_STRING(kInner, "inner.vol");
VQ_STRING(kDeep, "deep");
VQ_STRING(kBytes5, "12345");
VQ_STRING(kBytesX, "from x");
VQ_STRING(kBytesY, "the old y");
VQ_STRING(kLine1, "first line");
VQ_STRING(kLine2, "second line");
VQ_STRING(kLine3, "appended line");
VQ_STRING(kNested, "kept two volumes deep");
VQ_STRING(kPascal, "pascal");
VQ_STRING(kPlainLine, "not a volume");
VQ_STRING(kTmp, "tmp");
VQ_STRING(kCopy, "copy.txt");
VQ_STRING(kMoved, "moved.txt");
VQ_STRING(kSourceBytes, "from the disk");
VQ_STRING(kKeptLine, "FIRST LINE KEPT");
VQ_STRING(kLog, "log.txt");

/* Lays one entry of a class's property table over the runtime's own data, so the order of the
   fields has to match it. ImageMain calls getter through it. */
struct Property { stringStorage* name; int parameter; void* getter; void* setter; };

static struct Class* gFolderItem;

/* Copies a string's text into one of a few rotating buffers and releases it. */
static const char* Take(stringStorage* s) {
  /* Six buffers let one printf use up to six texts. The seventh call reuses the first buffer, so a
     result that has to last longer must be copied, as ImageMain does with the workspace's path. */
  static char buffer[6][512];
  static int next;
  char* out = buffer[next++ % 6];
  const char* text = s ? StringToCString(s) : "";
  unsigned i = 0;
  /* The copy stops at the first zero byte, so binary data shows up to there, and at 511 bytes,
     which leaves room for the closing zero. */
  for (; text[i] && i < 511; ++i) out[i] = text[i];
  out[i] = 0;
  RuntimeUnlockString(s);
  return out;
}

static const char* Path(struct Object* item) { return item ? Take(fileAbsolutePathGetter(item, 0)) : "nil"; }
static const char* Name(struct Object* item) { return item ? Take(fileNameGetter(item, 0)) : "nil"; }
static const char* Answer(struct Object* o) { return o ? "an object" : "nil"; }

/* Joins the two parts without adding a separator, so folder has to end in one unless name is
   empty. The folder part is cut at 400 bytes and the whole at 510, which keeps the closing zero
   inside the buffer. The caller owns the item. */
static struct Object* OnDisk(const char* folder, const char* name) {
  char buffer[512];
  unsigned n = 0;
  for (const char* p = folder; *p && n < 400; ++p) buffer[n++] = *p;
  for (const char* p = name; *p && n < 510; ++p) buffer[n++] = *p;
  buffer[n] = 0;
  struct Object* item = RuntimeNewObject(gFolderItem);
  FolderItemPathCtor(item, StringFromCString(buffer), 0);
  return item;
}

static struct Object* Child(struct Object* folder, stringStorage* name) { return FolderChild(folder, name); }

/* Meant for items that do not exist yet, because creating a file over an existing item gives no
   stream. In that case the refusal is printed and nothing is written. */
static void WriteBytes(struct Object* item, stringStorage* bytes) {
  struct Object* s = FolderItemCreateBinaryFile(item, VQ_STR(kEmpty));
  if (!s) {
    printf("no stream to write %s\n", Name(item));
    return;
  }
  BinaryStreamWrite(s, bytes);
  BinaryStreamClose(s);
  RuntimeUnlockObject(s);
}

static const char* ReadBytes(struct Object* item) {
  struct Object* s = FolderItemOpenBinaryFile(item, 0);
  if (!s) return "<no stream>";
  /* The open stream gives the length, so one read takes the whole file. Take copies the text,
     which therefore outlives the stream released below. */
  const char* text = Take(BinaryStreamRead(s, (int)BinaryStreamGetLength(s, 0), 0));
  BinaryStreamClose(s);
  RuntimeUnlockObject(s);
  return text;
}

static void Release(struct Object* o) { RuntimeUnlockObject(o); }

/* The names of a folder's items, 1-based, with their sizes; folders recursively. */
static void Walk(struct Object* folder, int depth) {
  /* Counted once, so the folder must not change during the walk. */
  int count = fileCountGetter(folder, 0);
  for (int i = 1; i <= count; ++i) {
    struct Object* item = FolderItemItem(folder, i);
    /* The width pads an empty string: 2 spaces at depth 0, 4 at depth 1. */
    printf("%*s%s", depth * 2 + 2, "", Name(item));
    if (fileDirectoryGetter(item, 0)) {
      printf("/\n");
      Walk(item, depth + 1);
    } else {
      printf(" (%u bytes)\n", (unsigned)fileSizeGetter(item, 0));
    }
    Release(item);
  }
}

/* The entries in this process's descriptor folder: files left open show up there. */
static int OpenDescriptors(void) {
  struct Object* fd = OnDisk("/proc/self/fd/", "");
  /* Listing the folder may itself need a descriptor, so the number means little alone. ImageMain
     uses the difference between two calls, in which that one cancels out. */
  int count = fileCountGetter(fd, 0);
  Release(fd);
  return count;
}

/* A new volume's bytes on disk once the volume is released: the 48 bytes of an
   empty volume, whose map now lives on in a further block, then the root's
   block and record. */
static void ShowNewVolume(const char* workPath) {
  struct Object* disk = OnDisk(workPath, "fresh.vv");
  struct Object* volume = FolderItemCreateVirtualVolume(disk);
  printf("CreateVirtualVolume on a new item: %s\n", Answer(volume));
  Release(volume);
  struct Object* s = FolderItemOpenBinaryFile(disk, 0);
  printf("the file: %u bytes\n", (unsigned)BinaryStreamGetLength(s, 0));
  /* The fields are read in file order without a seek. Up to the printf they take 4 + 4 + 4 + 8 +
     16 + 8 + 4 = 48 bytes, which leaves the stream at the root's block. */
  const char* magic = Take(BinaryStreamRead(s, 4, 0));
  int version = BinaryStreamReadLong(s);
  const char* tag = Take(BinaryStreamRead(s, 4, 0));
  /* Separate declarators are evaluated from left to right. As arguments of one printf, these reads
     could happen in another order and swap the values. */
  unsigned id = BinaryStreamReadUInt32(s), sequence = BinaryStreamReadUInt32(s);
  double length = BinaryStreamReadDouble(s), next = BinaryStreamReadDouble(s);
  unsigned nextId = BinaryStreamReadUInt32(s), mapSize = BinaryStreamReadUInt32(s);
  printf("at 0: %s %d, %s id %u sequence %u length %g next %g, next id %u, map size %u, %s\n", magic, version, tag, id,
         sequence, length, next, nextId, mapSize, Take(BinaryStreamRead(s, 4, 0)));
  /* The block starts with the same five fields as the one at offset 8: 4 + 8 + 16 = 28 bytes, so
     the record begins at 48 + 28 = 76. */
  tag = Take(BinaryStreamRead(s, 4, 0));
  id = BinaryStreamReadUInt32(s);
  sequence = BinaryStreamReadUInt32(s);
  length = BinaryStreamReadDouble(s);
  next = BinaryStreamReadDouble(s);
  printf("at 48: %s id %u sequence %u length %g next %g\n", tag, id, sequence, length, next);
  double recordLength = BinaryStreamReadDouble(s);
  const char* type = Take(BinaryStreamRead(s, 4, 0));
  unsigned parent = BinaryStreamReadUInt32(s);
  double created = BinaryStreamReadDouble(s), modified = BinaryStreamReadDouble(s);
  /* A field of fixed width; Take ends the name at its first zero byte. */
  const char* name = Take(BinaryStreamRead(s, 224, 0));
  unsigned children = BinaryStreamReadUInt32(s);
  /* 3660681600 is the start of 2020 in seconds counted from 1904: 2082844800 up to 1970 and
     1577836800 from there. Equal dates show that creation stamped both at once. */
  printf("the root's record: length %g, %s, parent %u, name \"%s\", %u children, dates equal %d and after 2020 %d\n",
         recordLength, type, parent, name, children, created == modified, created > 3660681600.0);
  /* The reads so far end at 76 + 260 = 336. The next header is read at 1072, which is 48 + 1024. */
  BinaryStreamSetPosition(s, 0, 1072);
  tag = Take(BinaryStreamRead(s, 4, 0));
  id = BinaryStreamReadUInt32(s);
  printf("at 1072: %s id %u sequence %u\n", tag, id, BinaryStreamReadUInt32(s));
  BinaryStreamClose(s);
  Release(s);
  struct Object* again = FolderItemOpenAsVirtualVolume(disk);
  struct Object* root = VirtVolRootGetter(again, 0);
  printf("reopened: %s, root Count %d\n", Answer(again), fileCountGetter(root, 0));
  Release(root);
  Release(again);
  Release(disk);
}

/* Text and binary streams over files inside a volume. */
static void Streams(struct Object* folder) {
  /* This file and numbers.bin stay in the folder. ImageMain later tries to open notes.txt as a
     volume and deletes it, while numbers.bin appears in the final tree. */
  struct Object* notes = Child(folder, VQ_STR(kNotes));
  struct Object* out = FolderItemCreateTextFile(notes);
  TextOutputStreamWriteLine(out, VQ_STR(kLine1));
  TextOutputStreamWriteLine(out, VQ_STR(kLine2));
  TextOutputStreamClose(out);
  Release(out);
  /* Opened again after the first stream is closed, so the third line has to find the end of what
     was stored. */
  out = FolderItemAppendTextFile(notes);
  TextOutputStreamWriteLine(out, VQ_STR(kLine3));
  TextOutputStreamClose(out);
  Release(out);
  struct Object* in = FolderItemOpenTextFile(notes);
  /* Read in a statement of its own, because the arguments of printf have no fixed order and
     ReadAll must come second. */
  const char* first = Take(TextInputStreamReadLine(in, 0));
  printf("text file: %u bytes, first line \"%s\", the rest \"%s\"\n", (unsigned)fileSizeGetter(notes, 0), first,
         Take(TextInputStreamReadAll(in, 0)));
  TextInputStreamClose(in);
  Release(in);
  Release(notes);

  struct Object* numbers = Child(folder, VQ_STR(kNumbers));
  struct Object* bin = FolderItemCreateBinaryFile(numbers, VQ_STR(kAnyType));
  /* Four different bytes, so a change of byte order on one side would print something other than
     1020304. */
  BinaryStreamWriteLong(bin, 0x01020304);
  BinaryStreamWriteDouble(bin, -2.5);
  /* A length byte and six letters. With the 4 and 8 bytes before it the file comes to 19, and
     reading the three values back should leave the stream at its end. */
  BinaryStreamWritePString(bin, VQ_STR(kPascal));
  BinaryStreamClose(bin);
  Release(bin);
  bin = FolderItemOpenBinaryFile(numbers, 1);
  int value = BinaryStreamReadLong(bin);
  double real = BinaryStreamReadDouble(bin);
  const char* text = Take(BinaryStreamReadPString(bin, 0));
  printf("binary file: %u bytes, %x %g \"%s\", EOF %d\n", (unsigned)BinaryStreamGetLength(bin, 0), value, real, text,
         BinaryStreamEOF(bin));
  /* Overwritten in place and extended through the same stream. */
  BinaryStreamSetPosition(bin, 0, 0);
  /* Replaces the first four bytes and leaves the length at 19. The write at the end then makes it
     23. */
  BinaryStreamWriteLong(bin, -7);
  BinaryStreamSetPosition(bin, 0, BinaryStreamGetLength(bin, 0));
  BinaryStreamWriteLong(bin, 99);
  BinaryStreamClose(bin);
  Release(bin);
  /* A fresh stream, so the values come from the volume and not from the state of the stream that
     wrote them. */
  bin = FolderItemOpenBinaryFile(numbers, 0);
  value = BinaryStreamReadLong(bin);
  /* 19 is the old length, where the 99 was added. */
  BinaryStreamSetPosition(bin, 0, 19);
  printf("rewritten: %u bytes, %d ... %d\n", (unsigned)BinaryStreamGetLength(bin, 0), value, BinaryStreamReadLong(bin));
  BinaryStreamClose(bin);
  Release(bin);
  Release(numbers);
}

/* A disk file copied and moved onto items of folders whose path inside the
   volume is the workspace's own path on disk: the copies land inside the volume
   and the workspace gains nothing; the move takes the disk file away. Then a
   text file made longer than its blocks through a binary stream, and appended
   to: the earlier text stays and the line goes at the end. The items made here
   are deleted again. */
static void Inside(struct Object* root, struct Object* work, const char* workPath) {
  struct Object* tmp = Child(root, VQ_STR(kTmp));
  FolderItemCreateAsFolder(tmp);
  /* For a workspace /tmp/abc this makes tmp/abc inside the volume. Code that took the inner path
     for a disk path would put the files into the workspace, where the two OnDisk items below would
     find them. */
  struct Object* mirror = FolderChild(tmp, fileNameGetter(work, 0));
  FolderItemCreateAsFolder(mirror);
  struct Object* source = OnDisk(workPath, "source.txt");
  WriteBytes(source, VQ_STR(kSourceBytes));
  struct Object* copy = Child(mirror, VQ_STR(kCopy));
  struct Object* moved = Child(mirror, VQ_STR(kMoved));
  /* The copy comes first, as the source is gone after the move. */
  FolderItemCopyFileTo(source, copy);
  FolderItemMoveFileTo(source, moved);
  struct Object* copyOnDisk = OnDisk(workPath, "copy.txt");
  struct Object* movedOnDisk = OnDisk(workPath, "moved.txt");
  printf("copied and moved in: \"%s\", \"%s\", the disk file Exists %d, on disk copy.txt %d moved.txt %d\n",
         ReadBytes(copy), ReadBytes(moved), fileExistsGetter(source, 0), fileExistsGetter(copyOnDisk, 0),
         fileExistsGetter(movedOnDisk, 0));
  /* Deleted from the inside out, so that a folder is empty by the time its turn comes. */
  FolderItemDelete(copy);
  FolderItemDelete(moved);
  FolderItemDelete(mirror);
  FolderItemDelete(tmp);
  Release(copyOnDisk);
  Release(movedOnDisk);
  Release(copy);
  Release(moved);
  Release(source);
  Release(mirror);
  Release(tmp);

  struct Object* log = Child(root, VQ_STR(kLog));
  struct Object* out = FolderItemCreateTextFile(log);
  TextOutputStreamWriteLine(out, VQ_STR(kKeptLine));
  TextOutputStreamClose(out);
  Release(out);
  struct Object* bin = FolderItemOpenBinaryFile(log, 1);
  /* Far longer than the one line written, so the file has to grow; the added bytes should read as
     zero. */
  BinaryStreamSetLength(bin, 0, 5000);
  BinaryStreamClose(bin);
  Release(bin);
  /* The line has to start at 5000, the new length, and not where the first text ended. */
  out = FolderItemAppendTextFile(log);
  TextOutputStreamWriteLine(out, VQ_STR(kLine3));
  TextOutputStreamClose(out);
  Release(out);
  struct Object* in = FolderItemOpenTextFile(log);
  const char* first = Take(TextInputStreamReadLine(in, 0));
  TextInputStreamClose(in);
  Release(in);
  bin = FolderItemOpenBinaryFile(log, 0);
  /* The byte at offset 0, not a byte of value zero: it should be 70, the F of the kept line. */
  int zero = BinaryStreamReadUInt8(bin);
  /* The last byte of the added stretch. Reading it leaves the stream at 5000, where the appended
     line begins; the read of 100 then takes what is left. */
  BinaryStreamSetPosition(bin, 0, 4999);
  int lastZero = BinaryStreamReadUInt8(bin);
  const char* end = Take(BinaryStreamRead(bin, 100, 0));
  printf("appended past a longer length: %u bytes, first line \"%s\", byte 4999 %d, then \"%s\" (byte 0 %d)\n",
         (unsigned)BinaryStreamGetLength(bin, 0), first, lastZero, end, zero);
  BinaryStreamClose(bin);
  Release(bin);
  FolderItemDelete(log);
  Release(log);
}

/* A volume made as a file inside another volume, filled, closed and reopened. */
static void Nested(struct Object* outerVolume, struct Object* folder) {
  /* The holder is an ordinary file of the outer volume and stays in folder for the final tree.
     outerVolume serves as a value to compare with. */
  struct Object* holder = Child(folder, VQ_STR(kInner));
  struct Object* inner = FolderItemCreateVirtualVolume(holder);
  printf("a volume inside a volume: %s\n", Answer(inner));
  struct Object* innerRoot = VirtVolRootGetter(inner, 0);
  struct Object* deep = Child(innerRoot, VQ_STR(kDeep));
  FolderItemCreateAsFolder(deep);
  struct Object* file = Child(deep, VQ_STR(kNotes));
  struct Object* out = FolderItemCreateTextFile(file);
  TextOutputStreamWriteLine(out, VQ_STR(kNested));
  TextOutputStreamClose(out);
  Release(out);
  /* An item belongs to the innermost volume around it, so this should be inner and not
     outerVolume. Comparing pointers also shows that the getter hands back the same object and not
     a second one for the same volume. */
  struct Object* found = folderVirtVolGetter(file, 0);
  printf("its items: path %s, VirtualVolume the inner one %d, the outer one %d\n", Path(file), found == inner,
         found == outerVolume);
  /* These references hold the inner volume open. They go before the holder's size is read and
     before it is opened again, so that both see a closed volume. */
  Release(found);
  Release(file);
  Release(deep);
  Release(innerRoot);
  Release(inner);
  printf("the holder: Exists %d, %u bytes\n", fileExistsGetter(holder, 0), (unsigned)fileSizeGetter(holder, 0));

  struct Object* reopened = FolderItemOpenAsVirtualVolume(holder);
  innerRoot = VirtVolRootGetter(reopened, 0);
  deep = Child(innerRoot, VQ_STR(kDeep));
  file = Child(deep, VQ_STR(kNotes));
  /* The text now comes back through two layers, the inner volume and the outer one that stores its
     bytes. */
  struct Object* in = FolderItemOpenTextFile(file);
  printf("reopened inside: %s, Count %d, \"%s\"\n", Answer(reopened), fileCountGetter(innerRoot, 0),
         Take(TextInputStreamReadLine(in, 0)));
  TextInputStreamClose(in);
  Release(in);
  Release(file);
  Release(deep);
  Release(innerRoot);
  Release(reopened);
  Release(holder);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  gFolderItem = RuntimeLookupClass(VQ_STR(kFolderItem));

  /* One item asked for a volume: the script runs this where the item may not be
     written, or where the file cannot grow. */
  const char* itemPath = getenv("VOLUMES_ITEM");
  /* This path makes no workspace and ends after one line, which says whether the item is locked
     and whether a volume came back. */
  if (itemPath) {
    struct Object* item = OnDisk(itemPath, "");
    printf("Locked %d, CreateVirtualVolume %s\n", fileLockedGetter(item, 0),
           Answer(FolderItemCreateVirtualVolume(item)));
    fflush(0);
    return RuntimeExit();
  }

  struct Object* work = getTemporaryFolderItem();
  FolderItemCreateAsFolder(work);
  char workPath[256];
  {
    /* Path returns one of Take's rotating buffers, which later calls overwrite, and the path is
       needed until the last line of the run. */
    const char* p = Path(work);
    unsigned i = 0;
    for (; p[i] && i < 255; ++i) workPath[i] = p[i];
    workPath[i] = 0;
  }
  ShowNewVolume(workPath);

  struct Object* disk = OnDisk(workPath, "main.vv");
  struct Object* volume = FolderItemCreateVirtualVolume(disk);
  struct Object* root = VirtVolRootGetter(volume, 0);
  /* The class registered at start-up, and its one property. */
  struct Class* cls = volume->cls;
  struct Property* property = (struct Property*)cls->properties;
  /* Calls the getter by way of the table, as code that finds the property by name would, and hands
     it the parameter stored there. The path printed should be the root's. */
  struct Object* viaTable = ((struct Object * (*)(struct Object*, int)) property->getter)(volume, property->parameter);
  printf("the volume: class %s (registered %d), %d property %s giving %s\n", VQ_TEXT(cls->name),
         cls == RuntimeLookupClass(VQ_STR(kVirtualVolume)), cls->propertyCount, VQ_TEXT(property->name), Path(viaTable));
  Release(viaTable);
  struct Object* rootParent = folderParentGetter(root, 0);
  printf("root: Name \"%s\", Parent %s, AbsolutePath \"%s\", Directory %d, Count %d\n", Name(root), Answer(rootParent),
         Path(root), fileDirectoryGetter(root, 0), fileCountGetter(root, 0));

  /* FolderChild gives an item for a name that is not there yet. Nothing is stored before
     CreateAsFolder, so Exists and Count are printed on both sides of that call. */
  struct Object* a = Child(root, VQ_STR(kA));
  printf("child a: AbsolutePath \"%s\", Exists %d, root Count %d\n", Path(a), fileExistsGetter(a, 0),
         fileCountGetter(root, 0));
  FolderItemCreateAsFolder(a);
  /* Items count from 1. The root now holds a alone, so Item(2) in the line below asks for one past
     the end. */
  struct Object* first = FolderItemItem(root, 1);
  struct Object* parent = folderParentGetter(a, 0);
  printf("after CreateAsFolder: Exists %d, Directory %d, root Count %d, Item(1) \"%s\", Item(2) %s, Parent \"%s\"\n",
         fileExistsGetter(a, 0), fileDirectoryGetter(a, 0), fileCountGetter(root, 0), Name(first),
         Answer(FolderItemItem(root, 2)), Path(parent));
  Release(first);
  Release(parent);

  /* Names are found without regard to case; an existing item gets no new file. */
  struct Object* data = Child(root, VQ_STR(kData));
  WriteBytes(data, VQ_STR(kBytes5));
  struct Object* lower = Child(root, VQ_STR(kDataLower));
  /* The start of an existing name, which must not match: names are compared whole. */
  struct Object* prefix = Child(root, VQ_STR(kDat));
  printf("\"Data\" as \"data\": Exists %d, %u bytes, \"dat\" Exists %d\n", fileExistsGetter(lower, 0),
         (unsigned)fileSizeGetter(lower, 0), fileExistsGetter(prefix, 0));
  Release(prefix);
  /* Both calls should give nil, and the bytes are read afterwards to show that neither emptied the
     file. */
  printf("CreateBinaryFile on an existing item: %s, CreateTextFile: %s, the bytes \"%s\"\n",
         Answer(FolderItemCreateBinaryFile(lower, VQ_STR(kEmpty))), Answer(FolderItemCreateTextFile(data)),
         ReadBytes(data));

  /* Mac types: files have them, folders keep theirs. */
  printf("MacType of a new file \"%s\", of a folder \"%s\"\n", Take(fileMacTypeGetter(data, 0)),
         Take(fileMacTypeGetter(a, 0)));
  fileMacTypeSetter(a, 0, VQ_STR(kText));
  fileMacTypeSetter(data, 0, VQ_STR(kText));
  /* The file's type is read through lower, while it was set through data, so it has to come from
     the volume and not from the FolderItem. The folder should show what it had before. */
  printf("after setting TEXT: the folder \"%s\", the file \"%s\"\n", Take(fileMacTypeGetter(a, 0)),
         Take(fileMacTypeGetter(lower, 0)));
  /* Has to be refused, since everything below still works in this root. */
  FolderItemDelete(root);
  printf("deleting the root: Exists %d\n", fileExistsGetter(root, 0));
  Release(lower);

  /* Moving onto an existing file of another name replaces it and takes its name. */
  struct Object* x = Child(root, VQ_STR(kX));
  struct Object* y = Child(root, VQ_STR(kY));
  WriteBytes(x, VQ_STR(kBytesX));
  WriteBytes(y, VQ_STR(kBytesY));
  /* The root holds a, Data, x and y, so this is 4. The move merges x and y into one file and
     should leave 3. */
  int before = fileCountGetter(root, 0);
  struct Object* yUpper = Child(root, VQ_STR(kYUpper));
  FolderItemMoveFileTo(x, yUpper);
  printf("x moved onto Y: Count %d -> %d, x Exists %d, y holds \"%s\"\n", before, fileCountGetter(root, 0),
         fileExistsGetter(x, 0), ReadBytes(y));
  /* Onto the same item through another FolderItem: nothing changes. */
  FolderItemMoveFileTo(y, yUpper);
  printf("y moved onto Y: Count %d, y Exists %d, holds \"%s\"\n", fileCountGetter(root, 0), fileExistsGetter(y, 0),
         ReadBytes(yUpper));
  /* Into a folder; a folder never into itself. */
  FolderItemMoveFileTo(y, a);
  struct Object* moved = Child(a, VQ_STR(kY));
  printf("y moved into a: at %s, holds \"%s\", root Count %d\n", Path(moved), ReadBytes(moved),
         fileCountGetter(root, 0));
  /* Either move would put a below itself, where the root no longer reaches it. A Count of 1 and
     the same bytes show that nothing happened. */
  FolderItemMoveFileTo(a, a);
  FolderItemMoveFileTo(a, moved);
  printf("a moved into itself and onto its own file: a Count %d, %s still \"%s\"\n", fileCountGetter(a, 0),
         Path(moved), ReadBytes(moved));
  Release(moved);
  Release(x);
  Release(y);
  Release(yUpper);

  /* The volume an item lives in. */
  struct Object* ofA = folderVirtVolGetter(a, 0);
  struct Object* ofRoot = folderVirtVolGetter(root, 0);
  printf("VirtualVolume: of a the volume %d, of the root the volume %d, of the disk file %s\n", ofA == volume,
         ofRoot == volume, Answer(folderVirtVolGetter(disk, 0)));
  Release(ofA);
  Release(ofRoot);

  Streams(a);
  Nested(volume, a);
  Inside(root, work, workPath);

  /* Files that are not volumes: inside a volume and on disk, left closed. */
  struct Object* notes = Child(a, VQ_STR(kNotes));
  printf("OpenAsVirtualVolume on a text file in the volume: %s", Answer(FolderItemOpenAsVirtualVolume(notes)));
  /* Doubles as the check that the failed opening let go of the file: the delete is expected to
     work once nothing holds it. */
  FolderItemDelete(notes);
  printf(", deleted since closed: %d\n", !fileExistsGetter(notes, 0));
  Release(notes);
  struct Object* plain = OnDisk(workPath, "plain.txt");
  struct Object* out = FolderItemCreateTextFile(plain);
  TextOutputStreamWriteLine(out, VQ_STR(kPlainLine));
  TextOutputStreamClose(out);
  Release(out);
  /* Taken after the text stream is closed and right before the attempt, so a difference of 0 means
     the attempt left nothing open. */
  int descriptors = OpenDescriptors();
  printf("OpenAsVirtualVolume on a text file on disk: %s", Answer(FolderItemOpenAsVirtualVolume(plain)));
  printf(", descriptors left open %d, %u bytes\n", OpenDescriptors() - descriptors,
         (unsigned)fileSizeGetter(plain, 0));
  Release(plain);

  /* Everything released, the volume closes; reopened, it holds the same tree. */
  Release(a);
  Release(data);
  Release(rootParent);
  Release(root);
  Release(volume);
  volume = FolderItemOpenAsVirtualVolume(disk);
  root = VirtVolRootGetter(volume, 0);
  printf("reopened: %s, tree:\n", Answer(volume));
  /* notes.txt, log.txt and tmp are deleted by now, so the tree should hold Data and the folder a
     with the moved file, numbers.bin and inner.vol. The last is listed as a file with its size,
     since Walk does not open volumes. */
  Walk(root, 0);
  Release(root);
  Release(volume);
  Release(disk);
  /* The workspace is still on disk at the end; this line tells whoever runs the program where it
     is. */
  printf("temporary: %s\n", workPath);
  fflush(0);
  return RuntimeExit();
}
