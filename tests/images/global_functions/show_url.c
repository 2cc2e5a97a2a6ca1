/* ShowURL and FolderItem launching with hostile texts: URLs and file names full
   of shell syntax. Each call's arguments, as the opener must receive them, go to
   $VQ_RECORD_DIR/expected (arguments ended by a zero byte, calls by byte 1) for
   the script to compare with what the recording BROWSER received. */
#include "vqruntime.h"

/* Asks the runtime to open a series of URLs and files whose names contain shell syntax, and writes
   down what the opener should receive. ImageMain records each call through Expect before making
   it, so the record is in the order of the calls. The two text tables drive one loop each, and
   Join builds the paths in one shared buffer. Both environment variables must be set, and the
   documents folder must be writable for the files to be created. */
extern int printf(const char* format, ...);
extern char* getenv(const char* name);
extern int open(const char* path, int flags, ...);
extern int write(int fd, const void* bytes, unsigned count);
extern int close(int fd);
extern unsigned strlen(const char* s);

extern stringStorage* StringFromCString(const char* text);
extern void GlobalShowURL(stringStorage* url);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);
extern void FolderItemLaunch(struct Object* item, int activate);
extern void FolderItemLaunchWithParameters(struct Object* item, stringStorage* parameters, int activate);

/* The values are octal, as Linux defines them: 1 + 64 + 512 = 577. Truncation empties a record
   left by an earlier run. */
enum { kOpenWrite = 01 | 0100 | 01000 /* O_WRONLY | O_CREAT | O_TRUNC */ };

/* A table in code: an image's data holds no addresses. */
static const char* URLAt(unsigned i) {
  switch (i) {
    case 0: return "http://example.invalid/a?b=1&c=2&touch=pwned0";
    case 1: return "http://example.invalid/$(touch pwned1)";
    case 2: return "http://example.invalid/`touch pwned2`";
    case 3: return "http://example.invalid/;touch pwned3";
    case 4: return "http://example.invalid/a b'c\"d";
    /* This text holds a real newline, so a record split by lines could not represent it; a zero
       byte cannot occur inside a C string. */
    case 5: return "http://example.invalid/line\nend|touch pwned4";
    case 6: return "'; touch pwned5; echo '";
    case 7: return "http://example.invalid/\\$HOME > pwned6 2>&1 &";
    default: return 0;
  }
}

static const char* FileNameAt(unsigned i) {
  /* Names must contain no slash, since each is created as a single file directly in the documents
     folder. */
  switch (i) {
    case 0: return "doc;touch pwned7.txt";
    case 1: return "doc $(touch pwned8).txt";
    case 2: return "doc`touch pwned9`&.txt";
    default: return 0;
  }
}

/* Recorded as one argument, so the spaces and quotes must arrive unsplit and $HOME unexpanded. */
static const char kParameters[] = "--flag; touch pwned10 \"quoted\" $HOME";

static int gExpected;
static char gPath[4096];

/* The + 1 writes the string's own terminating zero too. A path and then parameters give: path, 0,
   parameters, 0, 1. */
static void Expect(const char* argument, int last) {
  write(gExpected, argument, strlen(argument) + 1);
  if (last) write(gExpected, "\1", 1);
}

/* Returns gPath, which the next call overwrites. Overlong input is cut to fit: a folder of 5000
   characters stops at 4094, the slash takes index 4094, no name fits, and the zero lands on 4095. */
static const char* Join(const char* folder, const char* name) {
  unsigned n = 0;
  for (const char* p = folder; *p && n < sizeof gPath - 2; ++p) gPath[n++] = *p;
  gPath[n++] = '/';
  for (const char* p = name; *p && n < sizeof gPath - 1; ++p) gPath[n++] = *p;
  gPath[n] = 0;
  return gPath;
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  const char* records = getenv("VQ_RECORD_DIR");
  const char* documents = getenv("VQ_DOCUMENT_DIR");
  /* Exit codes tell the failures apart: 2 for a missing variable, 3 for the record file, 4 for a
     folder item that was not made. */
  if (!records || !documents) return 2;
  gExpected = open(Join(records, "expected"), kOpenWrite, 0644);
  if (gExpected < 0) return 3;
  unsigned calls = 0;
  /* calls runs on through both loops, so 8 URLs and 3 files end as 11. */
  for (unsigned i = 0; URLAt(i); ++i, ++calls) {
    Expect(URLAt(i), 1);
    stringStorage* url = StringFromCString(URLAt(i));
    GlobalShowURL(url);
    RuntimeUnlockString(url);
  }
  for (unsigned i = 0; FileNameAt(i); ++i, ++calls) {
    /* path points into gPath and stays valid for this round, because Join is not called again
       until the next one. */
    const char* path = Join(documents, FileNameAt(i));
    int fd = open(path, kOpenWrite, 0644);
    if (fd >= 0) close(fd);
    stringStorage* text = StringFromCString(path);
    struct Object* item = RuntimeGetFolderItem(text, 1);
    RuntimeUnlockString(text);
    if (!item) return 4;
    /* Only the first file is opened with parameters, which makes its record two arguments in one
       call; the others have one. */
    if (i == 0) {
      Expect(path, 0);
      Expect(kParameters, 1);
      stringStorage* parameters = StringFromCString(kParameters);
      FolderItemLaunchWithParameters(item, parameters, 1);
      RuntimeUnlockString(parameters);
    } else {
      Expect(path, 1);
      FolderItemLaunch(item, 1);
    }
    RuntimeUnlockObject(item);
  }
  close(gExpected);
  printf("%u openings asked\n", calls);
  return 0;
}
