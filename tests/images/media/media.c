/* Sounds and movie players in compiled code, on the machine's back-ends (xine
   on Debian 12): Sound's clamps and defaults, a loaded sound that plays and its
   clone that does not, a MoviePlayer without a movie, the stored Controller,
   the bound actions, Looping, a movie that plays to its end and fires Stop,
   the player's volume scale, and FolderItem's OpenAsSound and OpenAsMovie. */
#include "../windows/windows_image.h"

extern void* fopen(const char* path, const char* mode);
extern unsigned long fwrite(const void* bytes, unsigned long size, unsigned long count, void* file);
extern int fclose(void* file);
extern int unlink(const char* path);
extern double sin(double x);
extern int usleep(unsigned microseconds);

extern void RuntimeDoEvents(struct Object* app, int milliseconds);
extern void stringSetter(struct Object* o, int offset, stringStorage* value);
extern stringStorage* StringFromCString(const char* text);
extern struct Object* RuntimeGetFolderItem(stringStorage* path, int pathType);
extern struct Object* FolderItemOpenSound(struct Object* item);
extern struct Object* FolderItemOpenMovie(struct Object* item);
extern void soundPlay(struct Object* sound);
extern void soundPlayLooping(struct Object* sound);
extern void soundStop(struct Object* sound);
extern int soundIsPlaying(struct Object* sound);
extern struct Object* SoundClone(struct Object* sound);
extern void RuntimeMediaPlay(struct Object* player);
extern void RuntimeMediaStop(struct Object* player);
extern double MediaDurationGetter(struct Object* player, int parameter);
extern double MediaPositionGetter(struct Object* player, int parameter);
extern int MediaVolumeGetter(struct Object* player, int parameter);
extern void MediaVolumeSetter(struct Object* player, int parameter, int value);
extern void mediaMovieSetter(struct Object* player, int parameter, struct Object* movie);
extern struct Object* mediaGetBoundPart(struct Object* player, stringStorage* name);
extern void mediaActionPerformAction(struct Object* action);

VQ_STRING(kSound, "Sound");
VQ_STRING(kMoviePlayer, "MoviePlayer");
VQ_STRING(kPlayer, "Player");
VQ_STRING(kTestWindow, "TestWindow");
VQ_STRING(kMovieWindow, "MovieWindow");
VQ_STRING(kStopAction, "GETSTOPACTION");
VQ_STRING(kOther, "getPauseAction");

/* Sounds writes a one-second tone here and Movies replaces it with a half-second one; ImageMain
   deletes the file at the end. */
static const char* kTone = "/tmp/vq-media-tone.wav";
static const char* kMissing = "/tmp/vq-media-missing.avi";
static int gStops;

static void OnStop(struct Object* player) { ++gStops; }

/* Stores the low n bytes of v, lowest byte first: 8000 in four bytes becomes 40 1F 00 00. Higher
   bytes are dropped, which is how a negative sample fits in two. */
static void Put(unsigned char* p, unsigned v, int n) {
  for (int i = 0; i < n; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

/* A 16-bit mono tone of 440 Hz, seconds long, at 8000 Hz. */
static void WriteTone(const char* path, double seconds) {
  /* Room for the 44-byte header and two seconds of samples, 32044 bytes in all. The length is not
     checked, so callers must ask for two seconds at most. */
  static unsigned char bytes[44 + 2 * 8000 * 2];
  int samples = (int)(8000 * seconds);
  Put(bytes, 0x46464952, 4);
  /* This size leaves out the first 8 bytes of the file. One second has 8000 samples, so it is
     16036 in a file of 16044 bytes. */
  Put(bytes + 4, 36 + 2 * samples, 4);
  Put(bytes + 8, 0x45564157, 4);
  Put(bytes + 12, 0x20746D66, 4);
  Put(bytes + 16, 16, 4);
  Put(bytes + 20, 1, 2);
  Put(bytes + 22, 1, 2);
  Put(bytes + 24, 8000, 4);
  /* Bytes per second: 8000 samples of 2 bytes. It has to change along with the rate above or the
     sample width below. */
  Put(bytes + 28, 16000, 4);
  Put(bytes + 32, 2, 2);
  Put(bytes + 34, 16, 2);
  Put(bytes + 36, 0x61746164, 4);
  Put(bytes + 40, 2 * samples, 4);
  /* The peak of 12000 fits in a signed 16-bit sample. The value goes through int first because
     converting a negative double straight to unsigned is undefined; -1 is then stored as FF FF. */
  for (int i = 0; i < samples; ++i) Put(bytes + 44 + 2 * i, (unsigned)(int)(12000 * sin(i * 2 * 3.14159265 * 440 / 8000)), 2);
  void* f = fopen(path, "wb");
  fwrite(bytes, 1, 44 + 2 * samples, f);
  fclose(f);
}

/* Turns of the main loop, 10 ms apart. */
static void Pump(int turns) {
  /* The sleep sets the pace, so Pump(50) takes about half a second or more, plus whatever time the
     events need. */
  for (int i = 0; i < turns; ++i) {
    RuntimeDoEvents(0, 10);
    usleep(10000);
  }
}

/* The caller holds the returned item and must unlock it. */
static struct Object* Item(const char* path) { return RuntimeGetFolderItem(StringFromCString(path), 0); }

static void Sounds(void) {
  struct Class* cls = RuntimeLookupClass(VQ_STR(kSound));
  struct Object* s = RuntimeNewObject(cls);
  printf("new Sound: Volume %d, Pan %d, playing %d\n", Get(s, "Volume"), Get(s, "Pan"), soundIsPlaying(s));
  /* Both values are chosen to lie out of range, so the readings printed next show the clamps. */
  Set(s, "Volume", 150);
  Set(s, "Pan", -300);
  printf("Volume 150 reads %d, Pan -300 reads %d\n", Get(s, "Volume"), Get(s, "Pan"));
  RuntimeUnlockObject(s);

  WriteTone(kTone, 1.0);
  struct Object* item = Item(kTone);
  struct Object* tone = FolderItemOpenSound(item);
  /* Volume and Pan are set before the clone is made, so its readings can be told from the defaults
     of a new Sound. */
  Set(tone, "Volume", 40);
  Set(tone, "Pan", 30);
  /* A looping tone doesn't run out after its one second, so it is still playing when the clone is
     compared with it. */
  soundPlayLooping(tone);
  printf("OpenAsSound plays: %d\n", soundIsPlaying(tone));
  struct Object* copy = SoundClone(tone);
  printf("its clone: playing %d, Volume %d, Pan %d\n", soundIsPlaying(copy), Get(copy, "Volume"), Get(copy, "Pan"));
  soundPlay(copy);
  printf("the clone plays the same file: %d\n", soundIsPlaying(copy));
  /* The clone and the original are stopped separately, since each has a playing state of its own. */
  soundStop(copy);
  soundStop(tone);
  printf("stopped: %d\n", soundIsPlaying(tone));
  RuntimeUnlockObject(copy);
  RuntimeUnlockObject(tone);
  RuntimeUnlockObject(item);
  struct Object* missing = Item(kMissing);
  printf("OpenAsMovie of a missing file: %s\n", FolderItemOpenMovie(missing) ? "a movie" : "nil");
  RuntimeUnlockObject(missing);
}

static void Movies(void) {
  struct Class* windowClass = VQSubclass(RuntimeLookupClass(VQ_STR(kTestWindow)), VQ_STR(kMovieWindow));
  struct Class* playerClass = VQSubclass(RuntimeLookupClass(VQ_STR(kMoviePlayer)), VQ_STR(kPlayer));
  /* The handler goes into the subclass, leaving the built-in MoviePlayer class alone, and is in
     place before the player is made. */
  Handle(playerClass, "Stop", OnStop);
  struct Object* w = RuntimeNewObject(windowClass);
  SetWindowBounds(w, 100, 100, 300, 200);
  struct Object* p = RuntimeNewObject(playerClass);
  Set(p, "Visible", 1);
  Set(p, "Left", 10);
  Set(p, "Top", 10);
  Set(p, "Width", 160);
  Set(p, "Height", 120);
  /* An unusual value, set before the window is shown and read back after the loop has turned, to
     show that it is stored as given. */
  Set(p, "Controller", 5);
  ((void (*)(struct Object*, struct Object*))MethodCode(windowClass, "AddControl"))(w, p);
  ((void (*)(struct Object*))MethodCode(windowClass, "Show"))(w);
  Pump(50);
  printf("without a movie: Duration %g, Position %g\n", MediaDurationGetter(p, 0), MediaPositionGetter(p, 0));
  printf("Controller 5 is kept: %d\n", Get(p, "Controller"));
  Set(p, "Controller", 1);
  Set(p, "Looping", 1);
  printf("Controller %d, Looping %d\n", Get(p, "Controller"), Get(p, "Looping"));
  /* One name is in capitals and the other names a different action, so the line printed below
     shows how the lookup treats case and other names. */
  struct Object* stop = mediaGetBoundPart(p, VQ_STR(kStopAction));
  struct Object* other = mediaGetBoundPart(p, VQ_STR(kOther));
  printf("bound parts: stop %s, other %s\n", stop ? "an action" : "nil", other ? "an action" : "nil");

  /* Opening the file for writing empties it first, so the shorter tone of 4000 samples leaves
     nothing of the earlier one behind. */
  WriteTone(kTone, 0.5);
  struct Object* item = Item(kTone);
  struct Object* movie = FolderItemOpenMovie(item);
  printf("OpenAsMovie of the tone: %s\n", movie ? "a movie" : "nil");
  mediaMovieSetter(p, 0, movie);
  RuntimeMediaPlay(p);
  /* The volume is set after play has begun, and each value is read back through the getter to show
     the scale. */
  MediaVolumeSetter(p, 0, 256);
  printf("Volume 256 reads %d\n", MediaVolumeGetter(p, 0));
  MediaVolumeSetter(p, 0, 128);
  printf("Volume 128 reads %d\n", MediaVolumeGetter(p, 0));
  /* Stop arrives while the loop turns, so the loop has to be pumped. The limit of 1000 turns,
     about ten seconds, keeps a lost event from hanging the test on a half-second tone. */
  for (int i = 0; i < 1000 && gStops == 0; ++i) Pump(1);
  printf("Stop events after the end: %d\n", gStops);
  /* Looping does not repeat a movie. */
  Pump(200);
  /* The 200 turns above last about four times the tone's length. A repeat of the movie would have
     ended again by now and raised the count. */
  printf("Stop events a while later: %d\n", gStops);
  /* The movie has already ended, so this runs the stop action on a player at rest. The Stop count
     is not printed again. */
  mediaActionPerformAction(stop);
  RuntimeUnlockObject(stop);
  RuntimeUnlockObject(movie);
  RuntimeUnlockObject(item);
  ((int (*)(struct Object*))MethodCode(windowClass, "Close"))(w);
  /* The player and the window are released after the window has closed, so both are still held
     during Close. */
  RuntimeUnlockObject(p);
  RuntimeUnlockObject(w);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  /* This program has no application object, which is why Pump also passes 0 to RuntimeDoEvents. */
  RuntimeRegisterAppObject(0);
  Sounds();
  Movies();
  /* The file can go now that both the sound and the movie tests are done with it. */
  unlink(kTone);
  fflush(0);
  return 0;
}
