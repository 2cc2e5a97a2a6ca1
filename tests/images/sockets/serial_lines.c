/* A Serial on the slave side of a pseudo-terminal pair that serial_lines.py
   holds (its path in VQ_SERIAL_PATH), to which the script streams NMEA-like
   lines in random pieces. The DataAvailable handler reads them line by line
   with LookAhead and Read ("lookahead"), or takes everything with ReadAll
   and splits it ("readall", VQ_SERIAL_MODE); each line is checked against
   its sequence number and checksum, a "." goes back per delivery, and a
   delivery that begins inside another, or inside a call the handler made,
   is counted. At the last line it prints the counts and quits. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern int strcmp(const char* a, const char* b);
extern int atoi(const char* text);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* StringFromCString(const char* text);

extern struct Object* getSerialPortByPath(struct Object* system, stringStorage* path);
extern void objSetter(struct Object* o, int offset, struct Object* value);
extern int intGetter(struct Object* o, int offset);
extern int serialOpen(struct Object* o);
extern void serialWrite(struct Object* o, stringStorage* text);
extern stringStorage* serialRead(struct Object* o, int count, struct Object* encoding);
extern stringStorage* serialReadAll(struct Object* o, struct Object* encoding);
extern stringStorage* serialLookahead(struct Object* o, struct Object* encoding);

VQ_STRING(kApplication, "Application");
VQ_STRING(kLinesApp, "SerialLinesApp");
VQ_STRING(kSerial, "Serial");
VQ_STRING(kLinePort, "LinePort");

enum { kSerialPort = 44, kLastErrorCode = 48 };
enum { kOpen };
enum { kDataAvailable, kError };
enum { kLines = 3000 };

static struct Object* gApp;
static struct Object* gSerial;
static stringStorage* gDot;
static int gReadAll, gLines, gWrong, gNested, gInHandler, gInCall, gDone;
/* What ReadAll returned that is not a whole line yet. */
static char gPartial[8192];
static int gPartialLength;

static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

static int HexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

/* "$" body "*" two hex digits of the XOR of the body, CR LF; the body's
   second field is the line's number. */
static void CheckLine(const char* text, int length) {
  int sum = 0, star = -1, ok = length >= 12 && text[0] == '$' && text[length - 2] == '\r' && text[length - 1] == '\n';
  for (int i = 1; ok && i < length; ++i) {
    if (text[i] == '*') {
      star = i;
      break;
    }
    sum ^= (unsigned char)text[i];
  }
  ok = ok && star > 0 && star + 5 == length && HexDigit(text[star + 1]) * 16 + HexDigit(text[star + 2]) == sum;
  ok = ok && atoi(text + 7) == gLines;
  if (!ok) ++gWrong;
  ++gLines;
}

static void Finish(void) {
  if (gLines < kLines || gDone) return;
  gDone = 1;
  printf("lines %d wrong %d nested %d\n", gLines, gWrong, gNested);
  fflush(0);
  VQ_ApplicationQuit(gApp);
}

static stringStorage* Call(stringStorage* (*read)(struct Object*, int, struct Object*), int count) {
  ++gInCall;
  stringStorage* got = read(gSerial, count, 0);
  --gInCall;
  return got;
}

static stringStorage* LookAhead(struct Object* o, int unused, struct Object* encoding) {
  return serialLookahead(o, encoding);
}
static stringStorage* ReadAll(struct Object* o, int unused, struct Object* encoding) {
  return serialReadAll(o, encoding);
}

static void ReadLines(void) {
  for (;;) {
    stringStorage* held = Call(LookAhead, 0);
    const char* text = VQ_TEXT(held);
    int n = Length(held), end = -1;
    for (int i = 0; i < n; ++i)
      if (text[i] == '\n') {
        end = i;
        break;
      }
    RuntimeUnlockString(held);
    if (end < 0) return;
    stringStorage* line = Call(serialRead, end + 1);
    CheckLine(VQ_TEXT(line), Length(line));
    RuntimeUnlockString(line);
  }
}

static void SplitAll(void) {
  stringStorage* all = Call(ReadAll, 0);
  const char* text = VQ_TEXT(all);
  for (int i = 0, n = Length(all); i < n; ++i) {
    if (gPartialLength < (int)sizeof gPartial) gPartial[gPartialLength++] = text[i];
    if (text[i] != '\n') continue;
    CheckLine(gPartial, gPartialLength);
    gPartialLength = 0;
  }
  RuntimeUnlockString(all);
}

static void OnData(struct Object* serial) {
  if (gInHandler || gInCall) ++gNested;
  ++gInHandler;
  if (gReadAll) SplitAll();
  else ReadLines();
  serialWrite(serial, gDot);
  --gInHandler;
  Finish();
}

static void OnError(struct Object* serial) {
  printf("error %d\n", intGetter(serial, kLastErrorCode));
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  const char* mode = getenv("VQ_SERIAL_MODE");
  gReadAll = mode && strcmp(mode, "readall") == 0;
  gDot = StringFromCString(".");
  struct Class* cls = VQSubclass(RuntimeLookupClass(VQ_STR(kSerial)), VQ_STR(kLinePort));
  cls->events[kDataAvailable].vector = OnData;
  cls->events[kError].vector = OnError;
  gSerial = RuntimeNewObject(cls);
  stringStorage* path = StringFromCString(getenv("VQ_SERIAL_PATH"));
  struct Object* port = getSerialPortByPath(0, path);
  RuntimeUnlockString(path);
  objSetter(gSerial, kSerialPort, port);
  RuntimeUnlockObject(port);
  printf("open %d\n", serialOpen(gSerial));
  fflush(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kLinesApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gSerial);
  RuntimeUnlockString(gDot);
  return RuntimeExit();
}
