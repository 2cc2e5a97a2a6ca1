// The Clipboard class against other clients of the same X server: the
// project's GTK peer and xclip read and write the text; raw data and the
// private picture record stay inside this process; pictures travel through
// GTK's image clipboard; a private record offered by another client is never
// followed.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstring>
#include <string>

#include "graphics/drawables/Drawable.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/GtkPeer.h"
#include "windows/ForeignText.h"
#include "windows/GtkLookup.h"
#include "windows/clipboard/ClipboardClass.h"
#include "windows/clipboard/ClipboardText.h"

// From Xlib and GDK's X11 header, whose X "Drawable" type would hide the drawable class.
extern "C" {
void* gdk_x11_display_get_xdisplay(GdkDisplay* display);
unsigned long XInternAtom(void* display, const char* name, int onlyIfExists);
unsigned long XGetSelectionOwner(void* display, unsigned long selection);
}

namespace {

void Turn() {
  while (gtk_events_pending()) gtk_main_iteration();
}

std::string Take(stringStorage* s, uint32_t* encoding = nullptr) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  if (encoding) *encoding = stringStorage::Encoding(s);
  stringStorage::RemoveReference(s);
  return out;
}

// Whether any client owns the selection named (false when the atom does not exist).
bool SelectionOwned(const char* name) {
  void* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  unsigned long atom = XInternAtom(display, name, 1);
  return atom != 0 && XGetSelectionOwner(display, atom) != 0;
}

RuntimeObject* Solid(int width, int height, uint32_t colour) {
  RuntimeObject* picture = newPicture(width, height, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(g, 0, colour);
  RuntimeGraphicsFillRect(g, 0, 0, width, height);
  RuntimeUnlockObject(g);
  return picture;
}

// The first pixel of the picture as RRGGBB, with its size.
std::string Describe(RuntimeObject* picture) {
  Drawable* drawable = PictureDrawable(picture);
  if (!drawable) return "none";
  int width = 0, height = 0;
  drawable->GetSize(width, height);
  GdkPixbuf* pixbuf = drawable->GetPixbuf();
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  char text[64];
  snprintf(text, sizeof text, "%d %d %02X%02X%02X", width, height, p[0], p[1], p[2]);
  return text;
}

class ClipboardTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void TearDown() override {
    for (RuntimeObject* o : mObjects) RuntimeUnlockObject(o);
  }
  RuntimeObject* NewClipboard() {
    mObjects.push_back(ObjectDefinition::NewInstance(GetClipboardDefinition()));
    return mObjects.back();
  }
  std::string RunTurning(const std::string& command, int* status = nullptr) {
    std::string output;
    int s = RunWhileTurning(command, Turn, &output);
    if (status) *status = s;
    return output;
  }
  std::vector<RuntimeObject*> mObjects;
};

// Other clients (and this one) read UTF-8 whatever the text's encoding; bytes
// of unknown encoding stay as they are when they are UTF-8 and read as Latin-1
// otherwise.
TEST_F(ClipboardTest, TextGoesToOtherClients) {
  const struct {
    const char* what;
    std::string bytes;
    uint32_t encoding;
  } cases[] = {
      {"UTF-8", "caf\xC3\xA9 \xC3\xA0 la carte", kEncodingUTF8},
      {"Mac Roman", "caf\x8E \x88 la carte", kEncodingMacRoman},
      {"Windows Latin 1", "caf\xE9 \xE0 la carte", 0x0500},
      {"unknown, UTF-8 bytes", "caf\xC3\xA9 \xC3\xA0 la carte", kEncodingUnknown},
      {"unknown, other bytes", "caf\xE9 \xE0 la carte", kEncodingUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    string text(c.bytes.data(), uint32_t(c.bytes.size()), c.encoding);
    clipboardSetText(NewClipboard(), text.Storage());
    EXPECT_EQ("caf\xC3\xA9 \xC3\xA0 la carte", RunTurning("xclip -o -selection clipboard"));
    EXPECT_EQ("caf\xC3\xA9 \xC3\xA0 la carte", Take(clipboardTextGetter(NewClipboard(), 0))) << "read back";
  }
  string text("caf\xE9 \xE0 la carte", 16, 0x0201 /* ISO Latin 1 */);
  clipboardSetText(NewClipboard(), text.Storage());
  EXPECT_EQ("caf\xC3\xA9 \xC3\xA0 la carte", RunTurning("xclip -o -selection clipboard"));
  GtkPeer peer({"clip-get-text"});
  ASSERT_TRUE(peer.Start());
  EXPECT_EQ(0, peer.WaitExit(Turn));
  EXPECT_EQ("caf\xC3\xA9 \xC3\xA0 la carte", peer.Output());
  EXPECT_EQ(1, clipboardTextAvailable(NewClipboard()));
}

// Text whose bytes do not fit its encoding (high bytes labelled ASCII or
// UTF-8, a UTF-16 text of odd length, a NUL inside): another client is still
// offered valid UTF-8, and reading the clipboard back gives what it got. Of
// UTF-8 or unknown bytes, every valid sequence is offered as it is and only a
// byte of none reads as Latin-1.
TEST_F(ClipboardTest, TextNotOfItsEncodingIsOfferedAsValidUtf8) {
  const struct {
    const char* what;
    std::string bytes;
    uint32_t encoding;
    const char* offered;  // nil: any valid UTF-8
  } cases[] = {
      {"UTF-8 label, Latin-1 bytes", "caf\xE9 \xE0 la carte", kEncodingUTF8, "caf\xC3\xA9 \xC3\xA0 la carte"},
      {"UTF-8 label, cut sequence", "caf\xC3", kEncodingUTF8, "caf\xC3\x83"},
      {"UTF-8 label, one stray byte", "caf\xC3\xA9 \xFF!", kEncodingUTF8, "caf\xC3\xA9 \xC3\xBF!"},
      {"unknown, one stray byte", "caf\xC3\xA9 \xFF!", kEncodingUnknown, "caf\xC3\xA9 \xC3\xBF!"},
      {"unknown, a stray continuation between euros", "\xE2\x82\xAC\x80\xE2\x82\xAC", kEncodingUnknown,
       "\xE2\x82\xAC\xC2\x80\xE2\x82\xAC"},
      {"unknown, an overlong slash before valid text", "\xC0\xAF\xC3\xA9", kEncodingUnknown,
       "\xC3\x80\xC2\xAF\xC3\xA9"},
      {"unknown, a sequence cut by the next one", "\xE2\x82\xC3\xA9", kEncodingUnknown, "\xC3\xA2\xC2\x82\xC3\xA9"},
      {"ASCII label, high bytes", "caf\xE9 \xE0 la carte", kEncodingASCII, nullptr},
      {"UTF-16, odd length", std::string("\0c\0a\0f\0", 7), kEncodingUTF16, nullptr},
      {"UTF-16, lone surrogate", std::string("\xD8\x00\0a", 4), kEncodingUTF16, nullptr},
      {"unknown, NUL inside", std::string("a\0\xE9" "b", 4), kEncodingUnknown, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    string text(c.bytes.data(), uint32_t(c.bytes.size()), c.encoding);
    clipboardSetText(NewClipboard(), text.Storage());
    const std::string offered = RunTurning("xclip -o -selection clipboard");
    EXPECT_TRUE(IsUTF8(offered.data(), offered.size())) << offered;
    EXPECT_FALSE(offered.empty());
    if (c.offered) EXPECT_EQ(c.offered, offered);
    if (offered.find('\0') == std::string::npos)
      EXPECT_EQ(offered, Take(clipboardTextGetter(NewClipboard(), 0))) << "read back";
  }
}

TEST_F(ClipboardTest, TextOfOtherClientsIsReadAsUtf8) {
  int status = -1;
  RunTurning("printf 'from xclip \\303\\251' | xclip -i -selection clipboard", &status);
  ASSERT_EQ(0, status);
  uint32_t encoding = 0;
  EXPECT_EQ("from xclip \xC3\xA9", Take(clipboardTextGetter(NewClipboard(), 0), &encoding));
  EXPECT_EQ(kEncodingUTF8, encoding);
  // UTF-8 but for one stray byte: the valid sequences stay, the byte reads as Latin-1.
  RunTurning("printf 'caf\\303\\251 \\377!' | xclip -i -selection clipboard", &status);
  ASSERT_EQ(0, status);
  EXPECT_EQ("caf\xC3\xA9 \xC3\xBF!", Take(clipboardTextGetter(NewClipboard(), 0), &encoding));
  EXPECT_EQ(kEncodingUTF8, encoding);
  GtkPeer peer({"clip-set-text", "from the peer \xE2\x82\xAC"});
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(peer.WaitReady(Turn));
  EXPECT_EQ("from the peer \xE2\x82\xAC", Take(clipboardTextGetter(NewClipboard(), 0), &encoding));
  EXPECT_EQ(kEncodingUTF8, encoding);
}

TEST_F(ClipboardTest, WritesThroughOneObjectAddAndANewObjectReplaces) {
  RuntimeObject* first = NewClipboard();
  string text("one"), raw("raw"), type("ABCD");
  clipboardSetText(first, text.Storage());
  clipboardAddMacData(first, raw.Storage(), type.Storage());
  EXPECT_EQ("one", Take(clipboardTextGetter(NewClipboard(), 0)));
  EXPECT_EQ("raw", Take(clipboardMacData(NewClipboard(), type.Storage())));
  RuntimeObject* second = NewClipboard();
  string other("other"), otherType("WXYZ");
  clipboardAddMacData(second, other.Storage(), otherType.Storage());
  EXPECT_EQ(0, clipboardTextAvailable(second));
  EXPECT_EQ("", Take(clipboardTextGetter(second, 0)));
  EXPECT_EQ(0, clipboardMacDataAvailable(second, type.Storage()));
  EXPECT_EQ("", Take(clipboardMacData(second, type.Storage())));
  EXPECT_EQ("other", Take(clipboardMacData(second, otherType.Storage())));
}

TEST_F(ClipboardTest, RawDataKeepsItsEncodingAndUnknownTypesStayAbsent) {
  string utf16 = string("d\xC3\xA9j\xC3\xA0", 6, kEncodingUTF8).GetUTF16String();
  string type("UTXT");
  clipboardAddMacData(NewClipboard(), utf16.Storage(), type.Storage());
  uint32_t encoding = 0;
  std::string back = Take(clipboardMacData(NewClipboard(), type.Storage()), &encoding);
  EXPECT_EQ(kEncodingUTF16, encoding);
  EXPECT_EQ(std::string(utf16.CString(), size_t(utf16.Length())), back);
  string never("NEVR");
  EXPECT_EQ("", Take(clipboardMacData(NewClipboard(), never.Storage())));
  EXPECT_EQ(0, clipboardMacDataAvailable(NewClipboard(), never.Storage()));
  EXPECT_TRUE(SelectionOwned("_UTXT"));
  EXPECT_FALSE(SelectionOwned("_NEVR"));
}

TEST_F(ClipboardTest, PicturesTravelThroughTheImageClipboard) {
  RuntimeObject* red = Solid(4, 3, 0xFF0000);
  clipboardPictureSetter(NewClipboard(), 0, red);
  RuntimeUnlockObject(red);
  GtkPeer reader({"clip-get-image"});
  ASSERT_TRUE(reader.Start());
  EXPECT_EQ(0, reader.WaitExit(Turn));
  EXPECT_EQ("4 3 FF0000\n", reader.Output());
  GtkPeer writer({"clip-set-image", "5", "2", "00FF00"});
  ASSERT_TRUE(writer.Start());
  ASSERT_TRUE(writer.WaitReady(Turn));
  EXPECT_EQ(1, clipboardPictureAvailable(NewClipboard()));
  RuntimeObject* green = clipboardPictureGetter(NewClipboard(), 0);
  EXPECT_EQ("5 2 00FF00", Describe(green));
  if (green) RuntimeUnlockObject(green);
}

bool HideImageClipboard(const char* name) {
  return strstr(name, "image") != nullptr || strstr(name, "gtk_clipboard_store") != nullptr ||
         strstr(name, "gtk_clipboard_set_can_store") != nullptr;
}

// The image functions are looked up once per process, on the first picture
// operation: this test needs a process of its own, as ctest gives every test.
TEST_F(ClipboardTest, WithoutTheImageClipboardPicturesUseThePrivateRecord) {
  GtkFunctionFilter previous = SetGtkFunctionFilter(HideImageClipboard);
  EXPECT_EQ(0, clipboardPictureAvailable(NewClipboard()));
  RuntimeObject* blue = Solid(6, 5, 0x0000FF);
  clipboardPictureSetter(NewClipboard(), 0, blue);
  RuntimeUnlockObject(blue);
  EXPECT_EQ(1, clipboardPictureAvailable(NewClipboard()));
  EXPECT_TRUE(SelectionOwned("_PictureClipboard"));
  RuntimeObject* back = clipboardPictureGetter(NewClipboard(), 0);
  EXPECT_EQ("6 5 0000FF", Describe(back));
  if (back) RuntimeUnlockObject(back);
  // A nil picture clears as any first write does and puts nothing on the clipboard.
  clipboardPictureSetter(NewClipboard(), 0, nullptr);
  EXPECT_EQ(0, clipboardPictureAvailable(NewClipboard()));
  EXPECT_EQ(nullptr, clipboardPictureGetter(NewClipboard(), 0));
  SetGtkFunctionFilter(previous);
}

TEST_F(ClipboardTest, PrivateRecordsOfOtherClientsAreNeverFollowed) {
  GtkPeer peer({"own-private", "TEXT"});
  ASSERT_TRUE(peer.Start());
  ASSERT_TRUE(peer.WaitReady(Turn));
  ASSERT_TRUE(SelectionOwned("_TEXT"));
  string type("TEXT");
  EXPECT_EQ("", Take(clipboardMacData(NewClipboard(), type.Storage())));
  EXPECT_EQ(0, clipboardMacDataAvailable(NewClipboard(), type.Storage()));
}

TEST_F(ClipboardTest, SetClipboardTextConvertsLineEndsOfTheCallersText) {
  string text("A\r\nB\n\nC\rD");
  SetClipboardText(text, true);
  EXPECT_STREQ("A\nB\n\nC\nD", text.CString());
  EXPECT_EQ("A\nB\n\nC\nD", RunTurning("xclip -o -selection clipboard"));
  EXPECT_TRUE(ClipboardHasText());
  string kept("x\r\ny");
  SetClipboardText(kept, false);
  EXPECT_STREQ("x\r\ny", kept.CString());
  EXPECT_EQ("x\r\ny", RunTurning("xclip -o -selection clipboard"));
}

}  // namespace
