// What other programs put on the clipboard, through xclip: text of any target
// reads as UTF-8 (STRING is Latin-1), a raw-data type longer than an atom name
// is absent instead of ending the process, and an image beyond the picture
// limits is refused before it is decoded or reaches the X server.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <zlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/pictures/Picture.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/GtkPeer.h"
#include "support/LanguageThreads.h"
#include "windows/Clipboards.h"
#include "windows/clipboard/ClipboardClass.h"

// From Xlib and GDK's X11 header, whose X "Drawable" type would hide the drawable class.
extern "C" {
void* gdk_x11_display_get_xdisplay(GdkDisplay* display);
unsigned long XInternAtom(void* display, const char* name, int onlyIfExists);
unsigned long XGetSelectionOwner(void* display, unsigned long selection);
}

namespace foreign_clipboard_test {

unsigned long ClipboardOwner() {
  void* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", 0));
}

void Turn() {
  while (gtk_events_pending()) gtk_main_iteration();
}

std::string Take(stringStorage* s) {
  if (!s) return "(nil)";
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return out;
}

void PutBigEndian(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) *out += char((v >> shift) & 0xFF);
}

void PutChunk(std::string* png, const char* type, const std::string& data) {
  PutBigEndian(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  *png += body;
  PutBigEndian(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A white PNG of one bit per pixel: a few kilobytes however large it claims to be.
std::string WhitePng(uint32_t width, uint32_t height) {
  std::string rows;
  const std::string row = std::string(1, '\0') + std::string((width + 7) / 8, '\xFF');
  rows.reserve(row.size() * height);
  for (uint32_t y = 0; y < height; ++y) rows += row;
  std::vector<Bytef> packed(compressBound(uLong(rows.size())));
  uLongf packedSize = uLongf(packed.size());
  compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 9);
  std::string header;
  PutBigEndian(&header, width);
  PutBigEndian(&header, height);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
  std::string png("\x89PNG\r\n\x1A\n", 8);
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  PutChunk(&png, "IEND", "");
  return png;
}

class ForeignClipboard : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    char folder[] = "/tmp/vq-foreign-clipboard-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    mFolder = folder;
  }
  void TearDown() override {
    for (RuntimeObject* o : mObjects) RuntimeUnlockObject(o);
    for (const std::string& file : mFiles) remove(file.c_str());
    rmdir(mFolder.c_str());
  }
  RuntimeObject* NewClipboard() {
    mObjects.push_back(ObjectDefinition::NewInstance(GetClipboardDefinition()));
    return mObjects.back();
  }
  int Run(const std::string& command) {
    std::string output;
    return RunWhileTurning(command, Turn, &output);
  }
  // xclip owns CLIPBOARD with the file's bytes under the target.
  void Offer(const std::string& target, const std::string& bytes) {
    std::string path = mFolder + "/offer" + std::to_string(mFiles.size());
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), f));
    ASSERT_EQ(0, fclose(f));
    mFiles.push_back(path);
    // xclip's parent returns before its child owns the clipboard: until then
    // the last offer would still answer.
    const unsigned long before = ClipboardOwner();
    ASSERT_EQ(0, Run("xclip -i -selection clipboard -t '" + target + "' " + path));
    for (int i = 0; i < 2000 && (ClipboardOwner() == before || ClipboardOwner() == 0); ++i) {
      Turn();
      g_usleep(5000);
    }
    ASSERT_NE(before, ClipboardOwner()) << "xclip did not take the clipboard";
  }
  std::string mFolder;
  std::vector<std::string> mFiles;
  std::vector<RuntimeObject*> mObjects;
};

TEST_F(ForeignClipboard, TextOfEveryTargetArrivesAsUtf8) {
  const struct {
    const char* target;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"STRING", "caf\xE9", "caf\xC3\xA9"},
      {"UTF8_STRING", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"UTF8_STRING", std::string("caf\xC3\xA9\0more", 10), "caf\xC3\xA9"},  // up to the first NUL
      {"UTF8_STRING", "", "(nil)"},
      {"UTF8_STRING", std::string("\0caf\xC3\xA9", 6), "(nil)"},  // an empty first piece: no text
      // Not UTF-8: its valid sequences kept, each other byte read as Latin-1.
      {"UTF8_STRING", "caf\xE9", "caf\xC3\xA9"},
      {"UTF8_STRING", std::string("caf\xE9\0caf\xC3\xA9", 10), "caf\xC3\xA9"},  // the first piece, read so
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.bytes);
    Offer(c.target, c.bytes);
    EXPECT_EQ(1, clipboardTextAvailable(NewClipboard()));
    EXPECT_EQ(c.text, Take(clipboardTextGetter(NewClipboard(), 0)));
  }
}

TEST_F(ForeignClipboard, TypesLongerThanAnAtomNameAreAbsent) {
  const std::string tooLong(70000, 'T');
  string type(tooLong.data(), uint32_t(tooLong.size()), kEncodingUTF8), data("raw");
  EXPECT_EQ(0, clipboardMacDataAvailable(NewClipboard(), type.Storage()));
  EXPECT_EQ("(nil)", Take(clipboardMacData(NewClipboard(), type.Storage())));
  clipboardAddMacData(NewClipboard(), data.Storage(), type.Storage());
  EXPECT_EQ(0, clipboardMacDataAvailable(NewClipboard(), type.Storage()));

  // The longest type that, after its "_", an atom can name still holds data.
  const std::string longest(kMaxAtomNameLength - 1, 'L');
  string fits(longest.data(), uint32_t(longest.size()), kEncodingUTF8);
  clipboardAddMacData(NewClipboard(), data.Storage(), fits.Storage());
  EXPECT_EQ(1, clipboardMacDataAvailable(NewClipboard(), fits.Storage()));
  EXPECT_EQ("raw", Take(clipboardMacData(NewClipboard(), fits.Storage())));
}

TEST_F(ForeignClipboard, ImagesBeyondThePictureLimitsAreRefused) {
  const struct {
    uint32_t width, height;
    bool made;
  } cases[] = {
      {40000, 1, false},
      {12000, 12000, false},
      {3, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Offer("image/png", WhitePng(c.width, c.height));
    RuntimeObject* picture = clipboardPictureGetter(NewClipboard(), 0);
    EXPECT_EQ(c.made, picture != nullptr);
    if (picture) {
      EXPECT_EQ(int32_t(c.width), pictureWidthGetter(picture, 0));
      EXPECT_EQ(int32_t(c.height), pictureHeightGetter(picture, 0));
      RuntimeUnlockObject(picture);
    }
  }
}

// An owner that hangs (xclip stopped while it owns the clipboard) is asked
// within a bound: whether it offers text, and its text, answer "none" in a
// second or so each, not after GTK's half minute; an owner that answers again
// is heard again.
TEST_F(ForeignClipboard, AHungOwnerIsAskedWithinABound) {
  const std::string path = mFolder + "/hung";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fputs("held", f);
  ASSERT_EQ(0, fclose(f));
  mFiles.push_back(path);
  const unsigned long before = ClipboardOwner();
  gchar* argv[] = {const_cast<gchar*>("xclip"), const_cast<gchar*>("-quiet"), const_cast<gchar*>("-i"),
                   const_cast<gchar*>("-selection"), const_cast<gchar*>("clipboard"), const_cast<gchar*>(path.c_str()),
                   nullptr};
  GPid owner = 0;
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                            nullptr, nullptr, &owner, nullptr));
  for (int i = 0; i < 2000 && (ClipboardOwner() == before || ClipboardOwner() == 0); ++i) {
    Turn();
    g_usleep(5000);
  }
  ASSERT_NE(before, ClipboardOwner()) << "xclip did not take the clipboard";
  EXPECT_EQ(1, clipboardTextAvailable(NewClipboard()));

  kill(owner, SIGSTOP);
  const gint64 start = g_get_monotonic_time();
  EXPECT_EQ(0, clipboardTextAvailable(NewClipboard()));
  EXPECT_EQ("(nil)", Take(clipboardTextGetter(NewClipboard(), 0)));
  EXPECT_LT(g_get_monotonic_time() - start, 10 * G_USEC_PER_SEC);
  kill(owner, SIGCONT);
  bool heard = false;
  for (int i = 0; i < 20 && !heard; ++i) heard = clipboardTextAvailable(NewClipboard()) == 1;
  EXPECT_TRUE(heard);
  EXPECT_EQ("held", Take(clipboardTextGetter(NewClipboard(), 0)));
  kill(owner, SIGKILL);
  waitpid(owner, nullptr, 0);
  g_spawn_close_pid(owner);
}

// Reads on a language thread whose starter waits with DoEvents inside an event
// (here a GLib timeout, as a Timer's Action), while GTK's loop is the main
// thread's: every read answers, none hangs the application.
struct ThreadReads {
  int32_t textAvailable = -1;
  std::string text;
  int32_t pictureAvailable = -1;
  bool picture = true;
};
ThreadReads gReads;
bool gStarted = false;

void ReadOnThread(RuntimeObject*) {
  gReads.textAvailable = clipboardTextAvailable(nullptr);
  gReads.text = Take(clipboardTextGetter(nullptr, 0));
  gReads.pictureAvailable = clipboardPictureAvailable(nullptr);
  RuntimeObject* picture = clipboardPictureGetter(nullptr, 0);
  gReads.picture = picture != nullptr;
  RuntimeUnlockObject(picture);
}

gboolean StartAndWaitWithDoEvents(gpointer thread) {
  RuntimeObject* t = static_cast<RuntimeObject*>(thread);
  threadRun(t);
  gStarted = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ThreadGetState(t, 0) != 4 && std::chrono::steady_clock::now() < end) RuntimeDoEvents(nullptr, 20);
  return FALSE;
}

TEST_F(ForeignClipboard, ReadsOnAThreadWhoseStarterWaitsInAnEvent) {
  Offer("UTF8_STRING", "from xclip");
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (changed.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) return;
    fprintf(stderr, "hung: a clipboard read on a thread\n");
    _exit(1);
  });
  RuntimeObject* thread = language_threads::NewThread(ReadOnThread, 8 << 20);
  g_timeout_add(0, StartAndWaitWithDoEvents, thread);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(gStarted && ThreadGetState(thread, 0) == 4) && std::chrono::steady_clock::now() < end) DoOneEvent(false);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  changed.notify_all();
  watchdog.join();
  EXPECT_EQ(4, ThreadGetState(thread, 0));
  RuntimeUnlockObject(thread);
  EXPECT_EQ(1, gReads.textAvailable);
  EXPECT_EQ("from xclip", gReads.text);
  EXPECT_EQ(0, gReads.pictureAvailable);
  EXPECT_FALSE(gReads.picture);
}

}  // namespace foreign_clipboard_test
