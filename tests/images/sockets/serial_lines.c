/* Two Serials on the slave sides of two pseudo-terminal pairs that
   serial_lines.py holds (their paths in VQ_SERIAL_PATH and VQ_SERIAL_PATH2),
   to which the script streams NMEA-like lines in random pieces. The first
   port's DataAvailable handler reads them line by line with LookAhead and
   Read, the second's takes everything with ReadAll and splits it; each line
   is checked against its sequence number and checksum, a "." goes back per
   delivery, and a delivery that begins inside another of its port, or inside
   a call a handler made, is counted. Once both have every line it prints the
   counts and quits. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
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

/* One port and what its handler has read. */
struct Port {
  struct Object* serial;
  int readAll, lines, wrong, nested, inHandler, done;
  /* What ReadAll returned that is not a whole line yet. */
  char partial[8192];
  int partialLength;
};

static struct Object* gApp;
static stringStorage* gDot;
static struct Port gPorts[2];
static int gInCall;

static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

static int HexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

/* "$" body "*" two hex digits of the XOR of the body, CR LF; the body's
   second field is the line's number. */
static void CheckLine(struct Port* p, const char* text, int length) {
  int sum = 0, star = -1, ok = length >= 12 && text[0] == '$' && text[length - 2] == '\r' && text[length - 1] == '\n';
  for (int i = 1; ok && i < length; ++i) {
    if (text[i] == '*') {
      star = i;
      break;
    }
    sum ^= (unsigned char)text[i];
  }
  ok = ok && star > 0 && star + 5 == length && HexDigit(text[star + 1]) * 16 + HexDigit(text[star + 2]) == sum;
  ok = ok && atoi(text + 7) == p->lines;
  if (!ok) ++p->wrong;
  ++p->lines;
}

/* Once both ports have every line: their counts, then the end. */
static void Finish(struct Port* p) {
  if (p->lines < kLines || p->done) return;
  p->done = 1;
  if (!gPorts[0].done || !gPorts[1].done) return;
  for (int i = 0; i < 2; ++i)
    printf("%s lines %d wrong %d nested %d\n", gPorts[i].readAll ? "readall" : "lookahead", gPorts[i].lines,
           gPorts[i].wrong, gPorts[i].nested);
  fflush(0);
  VQ_ApplicationQuit(gApp);
}

static stringStorage* Call(struct Port* p, stringStorage* (*read)(struct Object*, int, struct Object*), int count) {
  ++gInCall;
  stringStorage* got = read(p->serial, count, 0);
  --gInCall;
  return got;
}

static stringStorage* LookAhead(struct Object* o, int unused, struct Object* encoding) {
  return serialLookahead(o, encoding);
}
static stringStorage* ReadAll(struct Object* o, int unused, struct Object* encoding) {
  return serialReadAll(o, encoding);
}

static void ReadLines(struct Port* p) {
  for (;;) {
    stringStorage* held = Call(p, LookAhead, 0);
    const char* text = VQ_TEXT(held);
    int n = Length(held), end = -1;
    for (int i = 0; i < n; ++i)
      if (text[i] == '\n') {
        end = i;
        break;
      }
    RuntimeUnlockString(held);
    if (end < 0) return;
    stringStorage* line = Call(p, serialRead, end + 1);
    CheckLine(p, VQ_TEXT(line), Length(line));
    RuntimeUnlockString(line);
  }
}

static void SplitAll(struct Port* p) {
  stringStorage* all = Call(p, ReadAll, 0);
  const char* text = VQ_TEXT(all);
  for (int i = 0, n = Length(all); i < n; ++i) {
    if (p->partialLength < (int)sizeof p->partial) p->partial[p->partialLength++] = text[i];
    if (text[i] != '\n') continue;
    CheckLine(p, p->partial, p->partialLength);
    p->partialLength = 0;
  }
  RuntimeUnlockString(all);
}

static void OnData(struct Object* serial) {
  struct Port* p = &gPorts[serial == gPorts[1].serial];
  if (p->inHandler || gInCall) ++p->nested;
  ++p->inHandler;
  if (p->readAll) SplitAll(p);
  else ReadLines(p);
  serialWrite(serial, gDot);
  --p->inHandler;
  Finish(p);
}

static void OnError(struct Object* serial) {
  printf("error %d\n", intGetter(serial, kLastErrorCode));
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  gDot = StringFromCString(".");
  struct Class* cls = VQSubclass(RuntimeLookupClass(VQ_STR(kSerial)), VQ_STR(kLinePort));
  cls->events[kDataAvailable].vector = OnData;
  cls->events[kError].vector = OnError;
  for (int i = 0; i < 2; ++i) {
    struct Port* p = &gPorts[i];
    p->readAll = i == 1;
    p->serial = RuntimeNewObject(cls);
    stringStorage* path = StringFromCString(getenv(i == 0 ? "VQ_SERIAL_PATH" : "VQ_SERIAL_PATH2"));
    struct Object* port = getSerialPortByPath(0, path);
    RuntimeUnlockString(path);
    objSetter(p->serial, kSerialPort, port);
    RuntimeUnlockObject(port);
    printf("open %d\n", serialOpen(p->serial));
  }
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
  RuntimeUnlockObject(gPorts[0].serial);
  RuntimeUnlockObject(gPorts[1].serial);
  RuntimeUnlockString(gDot);
  return RuntimeExit();
}
