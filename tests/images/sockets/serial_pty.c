/* A Serial on the slave side of a pseudo-terminal pair that serial_pty.py
   holds (its path in VQ_SERIAL_PATH), driven step by step: the script reads
   each line printed here, checks the device, and writes to the master side
   to let the next step run (from DataAvailable, polled by the main loop).
   Steps: the defaults of a new Serial; a table of line settings applied with
   Reset (Baud as set and the error code printed for each); illegal data and
   stop bits caught as exceptions, legal ones not raising; every byte value
   both ways; DataAvailable once per arrival with LookAhead, Read and EOF;
   Write on a closed port; XmitWait of 200000 bytes. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern char* getenv(const char* name);
extern void* memset(void* p, int c, unsigned long n);
extern void AppAutoCloseSetter(struct Object* app, int parameter, int value);
extern void VQ_ApplicationQuit(struct Object* app);
extern stringStorage* StringFromCString(const char* text);
extern stringStorage* RuntimeGetStructureString(void* storage, int offset, int size);
extern int Guard(void* method, void* argument);

extern struct Object* getSerialPortByPath(struct Object* system, stringStorage* path);
extern void objSetter(struct Object* o, int offset, struct Object* value);
extern int intGetter(struct Object* o, int offset);
extern void intSetter(struct Object* o, int offset, int value);
extern int shortGetter(struct Object* o, int offset);
extern void shortSetter(struct Object* o, int offset, int value);
extern int boolGetter(struct Object* o, int offset);
extern void boolSetter(struct Object* o, int offset, int value);
extern int LineStateGetter(struct Object* o, int line);
extern int serialOpen(struct Object* o);
extern void serialClose(struct Object* o);
extern void serialReset(struct Object* o);
extern void serialLeaveDTROnClose(struct Object* o);
extern void serialWrite(struct Object* o, stringStorage* text);
extern stringStorage* serialRead(struct Object* o, int count, struct Object* encoding);
extern stringStorage* serialReadAll(struct Object* o, struct Object* encoding);
extern stringStorage* serialLookahead(struct Object* o, struct Object* encoding);
extern void serialXmitWait(struct Object* o);
extern void serialTick(struct Object* o);
extern int SerialEof(struct Object* o);
extern int SerialBytesAvailable(struct Object* o, int parameter);
extern int SerialBytesLeftToSend(struct Object* o, int parameter);

VQ_STRING(kApplication, "Application");
VQ_STRING(kSerialApp, "SerialApp");
VQ_STRING(kSerial, "Serial");
VQ_STRING(kTestPort, "TestPort");

/* Field offsets of Serial. */
enum { kBits = 24, kStop = 26, kParity = 28, kBaud = 32, kDTRLine = 36, kRTSLine = 37, kDTR = 38, kCTS = 39,
       kXON = 40, kSerialPort = 44, kLastErrorCode = 48 };
enum { kOpen };
enum { kDataAvailable, kError, kLineStateChanged };

struct Row { int baud, stop, parity, xon, cts, leaveDTR, dtr; };
/* Mirrored by ROWS in serial_pty.py. */
static const struct Row kRows[] = {
    {9600, 0, 0, 0, 0, 0, 0},  {13, 2, 1, 0, 1, 0, 0}, {13, 2, 1, 0, 1, 0, 1}, {5, 0, 2, 1, 1, 0, 0},
    {8, 0, 0, 0, 0, 1, 0},     {115200, 0, 0, 0, 0, 0, 0}, {12345, 0, 0, 0, 0, 0, 0},
};
enum { kRowCount = sizeof(kRows) / sizeof(kRows[0]) };

static struct Object* gApp;
static struct Object* gSerial;
static struct Object* gCaught;
static int gStep, gRow, gReceived, gDataEvents, gReceivedOk;
static unsigned char gAllBytes[256];

static int Length(stringStorage* s) { return s ? *(int*)((char*)s + 12) : 0; }

void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

static void Say(const char* text) {
  printf("%s\n", text);
  fflush(0);
}

static void ApplyRow(int i) {
  const struct Row* r = &kRows[i];
  intSetter(gSerial, kBaud, r->baud);
  shortSetter(gSerial, kStop, r->stop);
  shortSetter(gSerial, kParity, r->parity);
  boolSetter(gSerial, kXON, r->xon);
  boolSetter(gSerial, kCTS, r->cts);
  boolSetter(gSerial, kDTR, r->dtr);
  intSetter(gSerial, kLastErrorCode, 0);
  if (r->leaveDTR) serialLeaveDTROnClose(gSerial);
  else serialReset(gSerial);
  printf("row %d code %d baud %d\n", i, intGetter(gSerial, kLastErrorCode), intGetter(gSerial, kBaud));
  fflush(0);
}

static int Reset(struct Object* serial) {
  serialReset(serial);
  return 1;
}

static void CheckIllegalFormats(void) {
  /* A rate the port runs at, so that the legal formats are applied. */
  intSetter(gSerial, kBaud, 115200);
  static const int illegal[][2] = {{0, 2}, {1, 1}, {2, 1}, {3, 1}};
  for (int i = 0; i < 4; ++i) {
    shortSetter(gSerial, kBits, illegal[i][0]);
    shortSetter(gSerial, kStop, illegal[i][1]);
    printf("illegal %d %d %d\n", illegal[i][0], illegal[i][1], Guard(Reset, gSerial));
  }
  fflush(0);
}

/* After the script has read the settings the illegal formats left alone. */
static void CheckLegalFormats(void) {
  static const int legal[][2] = {{0, 0}, {0, 1}, {1, 2}, {3, 0}, {3, 2}};
  for (int i = 0; i < 5; ++i) {
    shortSetter(gSerial, kBits, legal[i][0]);
    shortSetter(gSerial, kStop, legal[i][1]);
    printf("legal %d %d %d\n", legal[i][0], legal[i][1], Guard(Reset, gSerial));
  }
  fflush(0);
  /* 8N1 at 115200 without flow control for the byte steps. */
  shortSetter(gSerial, kBits, 3);
  shortSetter(gSerial, kStop, 0);
  shortSetter(gSerial, kParity, 0);
  boolSetter(gSerial, kXON, 0);
  boolSetter(gSerial, kCTS, 0);
  intSetter(gSerial, kBaud, 115200);
  serialReset(gSerial);
}

static void Take(const char* expected, stringStorage* got) {
  int n = Length(got), same = 1;
  const char* text = got ? VQ_TEXT(got) : "";
  for (int i = 0; expected[i] || i < n; ++i)
    if (i >= n || expected[i] != text[i]) same = 0;
  printf("take %s %s\n", expected, same ? "ok" : "bad");
  RuntimeUnlockString(got);
}

static void SendBig(void) {
  static char block[2001];
  memset(block, 'x', 2000);
  block[2000] = 0;
  stringStorage* text = StringFromCString(block);
  for (int i = 0; i < 100; ++i) serialWrite(gSerial, text);
  RuntimeUnlockString(text);
  printf("queued %d\n", SerialBytesLeftToSend(gSerial, 0) + 0);
  fflush(0);
  serialXmitWait(gSerial);
  printf("xmit left %d code %d\n", SerialBytesLeftToSend(gSerial, 0), intGetter(gSerial, kLastErrorCode));
  fflush(0);
}

static void OnData(struct Object* serial) {
  if (gStep == 1) {
    /* The settings table: each "n" from the script moves to the next row. */
    RuntimeUnlockString(serialReadAll(serial, 0));
    if (++gRow < kRowCount) {
      ApplyRow(gRow);
      return;
    }
    CheckIllegalFormats();
    gStep = 6;
    return;
  }
  if (gStep == 6) {
    /* The script has read the settings back: on to the legal formats. */
    RuntimeUnlockString(serialReadAll(serial, 0));
    CheckLegalFormats();
    gStep = 2;
    Say("bytes");
    return;
  }
  if (gStep == 2) {
    stringStorage* got = serialReadAll(serial, 0);
    const unsigned char* text = (const unsigned char*)VQ_TEXT(got);
    for (int i = 0; i < Length(got); ++i, ++gReceived)
      if (gReceived < 256 && text[i] != gAllBytes[gReceived]) gReceivedOk = 0;
    RuntimeUnlockString(got);
    if (gReceived < 256) return;
    printf("received %d %s\n", gReceived, gReceivedOk && gReceived == 256 ? "ok" : "bad");
    fflush(0);
    stringStorage* all = RuntimeGetStructureString(gAllBytes, 0, 256);
    serialWrite(serial, all);
    RuntimeUnlockString(all);
    serialXmitWait(serial);
    gStep = 3;
    Say("events");
    return;
  }
  if (gStep == 3) {
    stringStorage* seen = serialLookahead(serial, 0);
    printf("data %d %d\n", ++gDataEvents, Length(seen));
    fflush(0);
    RuntimeUnlockString(seen);
    if (gDataEvents < 3) return;
    Take("abcdef", serialLookahead(serial, 0));
    Take("abcdef", serialLookahead(serial, 0));
    Take("abc", serialRead(serial, 3, 0));
    printf("waiting %d eof %d\n", SerialBytesAvailable(serial, 0), SerialEof(serial) & 1);
    Take("def", serialRead(serial, 5, 0));
    printf("waiting %d eof %d\n", SerialBytesAvailable(serial, 0), SerialEof(serial) & 1);
    fflush(0);
    gStep = 4;
    return;
  }
  if (gStep == 4) {
    /* "q": a quiet spell passed without a further DataAvailable; then
       Write on a closed port, and XmitWait. */
    RuntimeUnlockString(serialReadAll(serial, 0));
    gStep = 5;
    serialClose(serial);
    stringStorage* late = StringFromCString("late");
    serialWrite(serial, late);
    RuntimeUnlockString(late);
    printf("closed left %d\n", SerialBytesLeftToSend(serial, 0));
    printf("reopen %d\n", serialOpen(serial));
    serialTick(serial);
    printf("polled left %d\n", SerialBytesLeftToSend(serial, 0));
    fflush(0);
    SendBig();
    Say("done");
    VQ_ApplicationQuit(gApp);
  }
}

static void OnError(struct Object* serial) {
  printf("error %d\n", intGetter(serial, kLastErrorCode));
  fflush(0);
}

static void OnOpen(struct Object* app) {
  gApp = app;
  AppAutoCloseSetter(app, 0, 0);
  for (int i = 0; i < 256; ++i) gAllBytes[i] = (unsigned char)i;
  gReceivedOk = 1;
  struct Class* cls = VQSubclass(RuntimeLookupClass(VQ_STR(kSerial)), VQ_STR(kTestPort));
  cls->events[kDataAvailable].vector = OnData;
  cls->events[kError].vector = OnError;
  gSerial = RuntimeNewObject(cls);
  printf("defaults baud %d bits %d stop %d parity %d rts %d dtr %d lines %d %d\n", intGetter(gSerial, kBaud),
         shortGetter(gSerial, kBits), shortGetter(gSerial, kStop), shortGetter(gSerial, kParity),
         *((unsigned char*)gSerial + kRTSLine), *((unsigned char*)gSerial + kDTRLine),
         LineStateGetter(gSerial, 1), LineStateGetter(gSerial, 2));
  stringStorage* path = StringFromCString(getenv("VQ_SERIAL_PATH"));
  struct Object* port = getSerialPortByPath(0, path);
  RuntimeUnlockString(path);
  objSetter(gSerial, kSerialPort, port);
  RuntimeUnlockObject(port);
  printf("open %d code %d\n", serialOpen(gSerial), intGetter(gSerial, kLastErrorCode));
  fflush(0);
  gStep = 1;
  gRow = 0;
  ApplyRow(0);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  struct Class* base = RuntimeLookupClass(VQ_STR(kApplication));
  struct Class* mine = VQSubclass(base, VQ_STR(kSerialApp));
  mine->events[kOpen].vector = OnOpen;
  struct Object* app = RuntimeNewObject(mine);
  RuntimeRegisterAppObject(app);
  RuntimeUnlockObject(app);
  RuntimeRun();
  RuntimeUnlockObject(gSerial);
  RuntimeUnlockObject(gCaught);
  return RuntimeExit();
}
