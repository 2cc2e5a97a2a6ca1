/* Compiled code working on real files through the FolderItem class: the path
   constructors and their exceptions, 1-based items, children of files, a
   compiled subclass answered by Parent and Child, the kept error code, the
   folder properties, SaveInfo bytes, permissions, the SpecialFolder class's
   table, and temporary items that the host deletes when the program ends. The
   workspace is a temporary folder item, so the run leaves nothing behind. */
#include "vqruntime.h"

/* Builds FolderItem objects on real paths, calls the runtime's functions on them and prints the
   results as text to compare. Constructors that may raise go through Guard, with their inputs in
   gPath and gMode and the exception left in gCaught. Later steps build on files and folders that
   earlier ones made in the workspace, so their order matters. If FOLDER_ITEMS_LOCKED is set, a
   short separate check runs instead and the program ends before making a workspace. */
extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int strcmp(const char* a, const char* b);
extern int strncmp(const char* a, const char* b, unsigned n);
extern unsigned strlen(const char* s);
extern char* getenv(const char* name);
extern char* getcwd(char* buffer, unsigned size);
extern int symlink(const char* target, const char* link);
extern int mkdir(const char* path, int mode);
extern int Guard(void* method, void* argument);

extern stringStorage* StringFromCString(const char* text);
extern struct Object* getTemporaryFolderItem(void);
extern struct Object* systemGetSpecialFoldersClass(void);
extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);
extern stringStorage* fileNameGetter(struct Object* item, int parameter);
extern int fileCountGetter(struct Object* item, int parameter);
extern int fileLockedGetter(struct Object* item, int parameter);
extern struct Object* FolderItemCreateBinaryFile(struct Object* item, stringStorage* type);
extern int fileExistsGetter(struct Object* item, int parameter);
extern int fileDirectoryGetter(struct Object* item, int parameter);
extern struct Object* folderParentGetter(struct Object* item, int parameter);
extern struct Object* folderFindFolder(struct Object* item, int code);
extern int FolderItemGetLastError(struct Object* item, int parameter);
extern void FolderItemSetLastError(struct Object* item, int parameter, int code);
extern void FolderItemPathCtor(struct Object* item, stringStorage* path, int mode);
extern void FolderItemCopyCtor(struct Object* item, struct Object* source);
extern struct Object* FolderItemItem(struct Object* item, int index);
extern struct Object* FolderChild(struct Object* item, stringStorage* name);
extern void FolderItemDelete(struct Object* item);
extern void FolderItemCreateAsFolder(struct Object* item);
extern stringStorage* FolderItemGetSaveInfo(struct Object* item, struct Object* relativeTo, int mode);
extern int FolderItemGetPermissions(struct Object* item);
extern void FolderItemSetPermissionsClass(struct Object* item, struct Object* permissions);
extern void PermissionsCtor(struct Object* p, int mode);
extern int PermissionsGetter(struct Object* p, int mask);
extern void PermissionsSetter(struct Object* p, int mask, int value);

extern struct Object* FolderItemCreateTextFile(struct Object* item);
extern struct Object* FolderItemAppendTextFile(struct Object* item);
extern struct Object* FolderItemOpenTextFile(struct Object* item);
extern struct Object* FolderItemOpenBinaryFile(struct Object* item, int readWrite);
extern void TextOutputStreamWriteLine(struct Object* stream, stringStorage* line);
extern void TextOutputStreamClose(struct Object* stream);
extern stringStorage* TextInputStreamReadLine(struct Object* stream, struct Object* encoding);
extern stringStorage* TextInputStreamReadAll(struct Object* stream, struct Object* encoding);
extern void TextInputStreamClose(struct Object* stream);
extern void BinaryStreamWriteLong(struct Object* stream, int value);
extern int BinaryStreamReadLong(struct Object* stream);
extern void BinaryStreamClose(struct Object* stream);

/* One entry of a class's property table. The getter is kept untyped and is cast to its real
   signature where ImageMain calls it. */
struct Property { stringStorage* name; int parameter; void* getter; void* setter; };
/* Gives direct access to a string's bytes. The text starts at buffer[1], and length does not count
   the byte before it. */
struct StringRecord { int refCount; char* buffer; int bufferSize; int length; unsigned encoding; };

VQ_STRING(kFolderItem, "FolderItem");
VQ_STRING(kPermissions, "Permissions");
VQ_STRING(kMyItem, "MyItem");
VQ_STRING(kEmpty, "");
VQ_STRING(kMissing, "/no/such/dir/f");
VQ_STRING(kShellRelative, "tmp/x");
VQ_STRING(kA, "/a");
VQ_STRING(kFirst, "first");
VQ_STRING(kX, "x");
VQ_STRING(kLine1, "first line");
VQ_STRING(kLine2, "appended line");
VQ_STRING(kBinaryType, "????");

/* Owns one reference to the last exception caught. Construct empties it before each attempt so
   that an older exception cannot be reported. */
static struct Object* gCaught;
static struct Class* gFolderItem;
static struct Class* gMyItem;
/* Guard hands its method a single argument, the item, so the path and mode reach ConstructPath
   through these two globals. */
static stringStorage* gPath;
static int gMode;

/* Takes over the caller's reference to e, releasing the one held before. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

static struct Object* Make(struct Class* cls) { return RuntimeNewObject(cls); }
/* Returns 1 when the constructor comes back normally, which Construct tells apart from the 9000 of
   an escaped exception. */
static int ConstructPath(struct Object* item) { FolderItemPathCtor(item, gPath, gMode); return 1; }
static int CopyNil(struct Object* item) { FolderItemCopyCtor(item, 0); return 1; }

/* Copies the path into one of four rotating buffers, so a result stays valid through three more
   calls and the fourth overwrites it. That allows several calls in one printf, but a path needed
   for longer must be copied. Paths are cut at 511 bytes, and a null item also uses up a turn. */
static const char* PathText(struct Object* item) {
  static char buffer[4][512];
  static int next;
  char* out = buffer[next++ % 4];
  if (!item) return "nil";
  stringStorage* s = fileAbsolutePathGetter(item, 0);
  const char* text = StringToCString(s);
  unsigned i = 0;
  for (; text[i] && i < 511; ++i) out[i] = text[i];
  out[i] = 0;
  RuntimeUnlockString(s);
  return out;
}

/* Constructs a new object of the class with the path and mode; prints what was raised. */
static struct Object* Construct(const char* what, struct Class* cls, stringStorage* path, int mode) {
  struct Object* item = Make(cls);
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  gPath = path;
  gMode = mode;
  if (Guard(ConstructPath, item) == 9000) {
    /* Reads the exception's message straight from byte offset 28 of the object, so this depends on
       the runtime's exception layout. A null message prints as empty. */
    stringStorage* message = *(stringStorage**)((char*)gCaught + 28);
    printf("%s: %s \"%s\"\n", what, VQ_TEXT(gCaught->cls->name), message ? StringToCString(message) : "");
    /* A failed construction releases the item and returns null, so callers that go on to use the
       result count on success. */
    RuntimeUnlockObject(item);
    return 0;
  }
  return item;
}

/* Adds no separator: the folder must end in "/" or the name begin with one. The folder part stops
   at 400 bytes and the whole at 510, which leaves room for the final zero in 512. */
static stringStorage* Join(const char* folder, const char* name) {
  char buffer[512];
  unsigned n = 0;
  for (const char* p = folder; *p && n < 400; ++p) buffer[n++] = *p;
  for (const char* p = name; *p && n < 510; ++p) buffer[n++] = *p;
  buffer[n] = 0;
  return StringFromCString(buffer);
}

static int EndsWith(const char* text, const char* suffix) {
  /* The lengths are unsigned, so a >= b has to be tested before a - b is used as an offset. */
  unsigned a = strlen(text), b = strlen(suffix);
  return a >= b && strcmp(text + a - b, suffix) == 0;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  gFolderItem = RuntimeLookupClass(VQ_STR(kFolderItem));
  gMyItem = VQSubclass(gFolderItem, VQ_STR(kMyItem));

  /* Run by an unprivileged user on a read-only file: no binary file is created there. */
  const char* lockedPath = getenv("FOLDER_ITEMS_LOCKED");
  if (lockedPath) {
    struct Object* locked = Construct("locked", gFolderItem, StringFromCString(lockedPath), 0);
    printf("read-only file: Locked %d, CreateBinaryFile %s\n", fileLockedGetter(locked, 0),
           FolderItemCreateBinaryFile(locked, VQ_STR(kEmpty)) ? "a stream" : "nil");
    fflush(0);
    return RuntimeExit();
  }

  /* The workspace: a temporary item made a folder. */
  struct Object* work = getTemporaryFolderItem();
  /* Made a folder before its path is read, because a folder's path ends in "/" and the Join calls
     below rely on that. */
  FolderItemCreateAsFolder(work);
  char workPath[256];
  {
    /* Kept in a buffer of its own, since PathText reuses its buffers long before the last use of
       workPath. */
    const char* p = PathText(work);
    unsigned i = 0;
    for (; p[i] && i < 255; ++i) workPath[i] = p[i];
    workPath[i] = 0;
  }
  printf("workspace under /tmp: %d, a folder: %d\n", strncmp(workPath, "/tmp/", 5) == 0,
         fileDirectoryGetter(work, 0));

  struct Object* program = Construct("empty path", gFolderItem, VQ_STR(kEmpty), 0);
  printf("empty path: the program's folder %d\n", EndsWith(PathText(program), "/folder_items/"));
  Construct("missing folder", gFolderItem, VQ_STR(kMissing), 0);
  /* The file itself need not exist, only the folder that holds it; exists is printed to show that
     construction creates nothing. */
  struct Object* fresh = Construct("new file", gFolderItem, Join(workPath, "newfile"), 0);
  printf("new file: made %d, exists %d\n", fresh != 0, fileExistsGetter(fresh, 0));
  /* Mode 1 reads the path as a shell path, and this one does not start at the root. */
  Construct("relative shell path", gFolderItem, VQ_STR(kShellRelative), 1);
  struct Object* escaped = Construct("shell path", gFolderItem, Join(workPath, "a\\ b"), 1);
  printf("shell path name: %s\n", StringToCString(fileNameGetter(escaped, 0)));
  struct Object* copy = Make(gFolderItem);
  RuntimeUnlockObject(gCaught);
  gCaught = 0;
  /* Guard is called directly because Construct passes a path, while the copy constructor needs a
     null source. */
  Guard(CopyNil, copy);
  printf("copy of nil: %s\n", gCaught ? StringToCString(gCaught->cls->name) : "nothing raised");

  /* Items count from 1. */
  struct Object* folder = Construct("workspace", gMyItem, Join(workPath, ""), 0);
  /* The first entry actually created in the workspace. Count should therefore be 1, which puts 0
     and 2 just outside the valid indexes. */
  FolderItemCreateAsFolder(Construct("first", gFolderItem, Join(workPath, "first/"), 0));
  int count = fileCountGetter(folder, 0);
  struct Object* first = FolderItemItem(folder, 1);
  printf("Count %d, Item(0) %s, Item(Count + 1) %s, Item(1) %s\n", count, FolderItemItem(folder, 0) ? "set" : "nil",
         FolderItemItem(folder, count + 1) ? "set" : "nil", StringToCString(fileNameGetter(first, 0)));
  struct Object* firstChild = FolderChild(folder, VQ_STR(kFirst));
  /* Taken from firstChild rather than folder, so the class has to carry over twice: from folder to
     Child, then from Child to Parent. */
  struct Object* parent = folderParentGetter(firstChild, 0);
  /* Compares class pointers exactly; a plain FolderItem would print "other". */
  printf("subclass answers: Item %s, Child %s, Parent %s\n", first->cls == gMyItem ? "MyItem" : "other",
         firstChild->cls == gMyItem ? "MyItem" : "other", parent->cls == gMyItem ? "MyItem" : "other");
  printf("Child of a file: %s\n", FolderChild(escaped, VQ_STR(kX)) ? "set" : "nil");

  /* The error code of a failure stays through successes until assigned. */
  struct Object* missing = Construct("missing file", gFolderItem, Join(workPath, "missing"), 0);
  /* Fails because nothing exists at the path, which leaves an error code in the item. */
  FolderItemDelete(missing);
  printf("LastErrorCode after deleting a missing file: %d\n", FolderItemGetLastError(missing, 0));
  /* Succeeds on the same object, so the next line shows whether the earlier code survived. */
  FolderItemCreateAsFolder(missing);
  printf("after a success: %d (exists %d)\n", FolderItemGetLastError(missing, 0), fileExistsGetter(missing, 0));
  FolderItemSetLastError(missing, 0, 0);
  printf("after assigning 0: %d\n", FolderItemGetLastError(missing, 0));
  printf("folder properties:");
  int codes[4] = {0x6465736B, 0x74727368, 0x656D7074, 0x74656D70};
  for (int i = 0; i < 4; ++i) printf(" %s", folderFindFolder(folder, codes[i]) ? "set" : "nil");
  printf("\n");

  /* Text and binary files created, appended, opened and read back. */
  struct Object* notes = Construct("notes", gFolderItem, Join(workPath, "notes.txt"), 0);
  struct Object* out = FolderItemCreateTextFile(notes);
  TextOutputStreamWriteLine(out, VQ_STR(kLine1));
  /* Closed before the file is opened again for appending, so the first line is already in place
     when the second is added. */
  TextOutputStreamClose(out);
  RuntimeUnlockObject(out);
  out = FolderItemAppendTextFile(notes);
  TextOutputStreamWriteLine(out, VQ_STR(kLine2));
  TextOutputStreamClose(out);
  RuntimeUnlockObject(out);
  struct Object* in = FolderItemOpenTextFile(notes);
  /* ReadLine and ReadAll are in separate printf calls because C does not fix the order in which
     arguments are evaluated, and ReadAll must continue where ReadLine stopped. */
  printf("text file: first line \"%s\"", StringToCString(TextInputStreamReadLine(in, 0)));
  printf(", the rest \"%s\"\n", StringToCString(TextInputStreamReadAll(in, 0)));
  TextInputStreamClose(in);
  RuntimeUnlockObject(in);
  struct Object* numbers = Construct("numbers", gFolderItem, Join(workPath, "numbers.bin"), 0);
  struct Object* bin = FolderItemCreateBinaryFile(numbers, VQ_STR(kBinaryType));
  /* Four different bytes would expose a mix-up in byte order, and -2 a lost sign. The first value
     prints as 1020304, since %x drops the leading zero. */
  BinaryStreamWriteLong(bin, 0x01020304);
  BinaryStreamWriteLong(bin, -2);
  BinaryStreamClose(bin);
  RuntimeUnlockObject(bin);
  bin = FolderItemOpenBinaryFile(numbers, 0);
  /* Read into a variable first: two reads within one printf could happen in either order. */
  int firstLong = BinaryStreamReadLong(bin);
  printf("binary file: %x %d\n", firstLong, BinaryStreamReadLong(bin));
  BinaryStreamClose(bin);
  RuntimeUnlockObject(bin);
  struct Object* absent = Construct("absent", gFolderItem, Join(workPath, "absent.txt"), 0);
  printf("opening a missing file: text %s, binary %s, LastErrorCode %d\n", FolderItemOpenTextFile(absent) ? "a stream" : "nil",
         FolderItemOpenBinaryFile(absent, 1) ? "a stream" : "nil", FolderItemGetLastError(absent, 0));

  /* The SaveInfo of /a, absolute. */
  struct Object* a = Construct("/a", gFolderItem, VQ_STR(kA), 0);
  stringStorage* info = FolderItemGetSaveInfo(a, 0, 0);
  /* Goes through the record because the data is binary and may contain zero bytes, where C string
     functions would stop. */
  struct StringRecord* record = (struct StringRecord*)info;
  printf("SaveInfo of /a (encoding %x):", record->encoding);
  /* Without the unsigned char cast, a byte such as FF could be widened as negative and print as
     FFFFFFFF. */
  for (int i = 0; i < record->length; ++i) printf(" %02X", (unsigned char)record->buffer[1 + i]);
  printf("\n");

  /* A Permissions object assigned to an item changes the file's mode. */
  struct Object* p = Make(RuntimeLookupClass(VQ_STR(kPermissions)));
  printf("new Permissions: OwnerRead %d\n", PermissionsGetter(p, 0x100));
  /* The masks are mode bits: 0x80 is octal 0200 and 0x200 is octal 01000. Starting from 0644,
     clearing the first gives 0444 and setting the second gives 01444, the mode then assigned to
     the folder. */
  PermissionsCtor(p, 0644);
  PermissionsSetter(p, 0x80, 0);
  PermissionsSetter(p, 0x200, 1);
  FolderItemSetPermissionsClass(firstChild, p);
  printf("permissions of the folder: %o\n", FolderItemGetPermissions(firstChild));
  /* Puts an ordinary folder mode back, with the owner's write and search bits that 01444 lacks. */
  PermissionsCtor(p, 0755);
  FolderItemSetPermissionsClass(firstChild, p);

  /* The SpecialFolder class's properties, in table order. */
  struct Object* special = systemGetSpecialFoldersClass();
  struct Property* properties = (struct Property*)special->cls->properties;
  const char* home = getenv("HOME");
  char cwd[512];
  getcwd(cwd, sizeof cwd);
  for (int i = 0; i < special->cls->propertyCount; ++i) {
    /* Passes the entry's own parameter along with the object, so one getter can serve several
       properties. */
    struct Object* f = ((struct Object * (*)(struct Object*, int)) properties[i].getter)(special, properties[i].parameter);
    const char* path = PathText(f);
    /* Replaces the home folder so that the output does not depend on who runs the program. One
       extra character is allowed for a trailing "/": with HOME as /home/u, the path /home/u/
       matches but /home/u/Desktop stays as it is. */
    if (f && home && strncmp(path, home, strlen(home)) == 0 && strlen(path) <= strlen(home) + 1) path = "$HOME";
    /* Needs exactly one character more than cwd, the trailing "/". If home is also the working
       directory, the line above has already changed path and "$HOME" is printed. */
    if (f && strncmp(path, cwd, strlen(cwd)) == 0 && strlen(path) == strlen(cwd) + 1) path = "the working directory";
    printf("%s %s\n", StringToCString(properties[i].name), path);
    RuntimeUnlockObject(f);
  }

  /* Temporary items: a file, and a folder with a link to a folder outside it. */
  struct Object* t1 = getTemporaryFolderItem();
  struct Object* t2 = getTemporaryFolderItem();
  /* Works in one expression because the two PathText calls fill different buffers. */
  printf("two temporary names differ: %d\n", strcmp(PathText(t1), PathText(t2)) != 0);
  FolderItemCreateAsFolder(t2);
  char outside[256];
  {
    const char* p2 = PathText(t2);
    unsigned i = 0;
    /* Stops at 200 bytes to leave room for the suffix in 256. */
    for (; p2[i] && i < 200; ++i) outside[i] = p2[i];
    const char* suffix = "-outside";
    /* Cutting the slash makes the new folder a sibling of t2 instead of a child: /tmp/x/ becomes
       /tmp/x, then /tmp/x-outside. */
    outside[i - 1] = 0;  /* the folder's path ends with "/" */
    i -= 1;
    for (unsigned k = 0; suffix[k]; ++k) outside[i++] = suffix[k];
    outside[i] = 0;
  }
  mkdir(outside, 0755);
  /* Gives the outside folder some content, so that it can be seen whether deleting t2 reaches
     through the link. The name brings its own leading "/" because outside has none. */
  FolderItemCreateAsFolder(Construct("outside kept", gFolderItem, Join(outside, "/kept/"), 0));
  symlink(outside, StringToCString(Join(PathText(t2), "link")));
  /* A real subfolder beside the link, so deleting t2 means emptying it first. */
  FolderItemCreateAsFolder(Construct("sub", gFolderItem, Join(PathText(t2), "sub/"), 0));
  /* Prints the paths before exit, when the temporary items are deleted, so that whoever reads the
     output can check afterwards what is gone and what remains. */
  printf("temporary: %s\ntemporary: %s\ntemporary: %s\noutside: %s\n", workPath, PathText(t1), PathText(t2), outside);
  fflush(0);
  return RuntimeExit();
}
