// The Clipboard class: clearing once per object, text, raw data and pictures.
#include "windows/clipboard/ClipboardClass.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/drawables/PixelLimits.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/gtk/XErrorTrap.h"
#include "graphics/pictures/Picture.h"
#include "runtime/loop/WaitUntil.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Clipboards.h"
#include "windows/ForeignText.h"
#include "windows/GtkLookup.h"
#include "windows/clipboard/BoundedWait.h"
#include "windows/clipboard/PrivateClipboards.h"

namespace {

constexpr int32_t kGtkLibrary = 0;
constexpr char kPictureClipboard[] = "PictureClipboard";

ClipboardObject* AsClipboard(RuntimeObject* o) { return reinterpret_cast<ClipboardObject*>(o); }

// Every named clipboard written, once per write.
std::vector<GtkClipboard*>& UsedClipboards() {
  static std::vector<GtkClipboard*> used;
  return used;
}

struct ImageFunctions {
  GdkPixbuf* (*waitForImage)(GtkClipboard*) = nullptr;
  gboolean (*waitIsImageAvailable)(GtkClipboard*) = nullptr;
  void (*store)(GtkClipboard*) = nullptr;
  void (*setCanStore)(GtkClipboard*, const GtkTargetEntry*, gint) = nullptr;
  void (*setImage)(GtkClipboard*, GdkPixbuf*) = nullptr;
};

const ImageFunctions& Images() {
  static ImageFunctions f;
  static bool looked = false;
  if (looked) return f;
  looked = true;
  f.waitForImage = reinterpret_cast<GdkPixbuf* (*)(GtkClipboard*)>(
      LookupGtkFunction(kGtkLibrary, "gtk_clipboard_wait_for_image"));
  f.waitIsImageAvailable = reinterpret_cast<gboolean (*)(GtkClipboard*)>(
      LookupGtkFunction(kGtkLibrary, "gtk_clipboard_wait_is_image_available"));
  f.store = reinterpret_cast<void (*)(GtkClipboard*)>(LookupGtkFunction(kGtkLibrary, "gtk_clipboard_store"));
  f.setCanStore = reinterpret_cast<void (*)(GtkClipboard*, const GtkTargetEntry*, gint)>(
      LookupGtkFunction(kGtkLibrary, "gtk_clipboard_set_can_store"));
  f.setImage =
      reinterpret_cast<void (*)(GtkClipboard*, GdkPixbuf*)>(LookupGtkFunction(kGtkLibrary, "gtk_clipboard_set_image"));
  return f;
}

// A clipboard read that waits through WaitUntil: GTK's own waits run a loop of
// their own, which on a language thread never gets GTK's context while the
// main thread is inside GTK's loop. The request lives until its answer comes,
// also when the wait ends first (a kill or a quit): the answer is then dropped.
struct ClipboardRequest {
  bool answered = false;
  bool abandoned = false;
  void* answer = nullptr;
  void (*drop)(void*) = nullptr;

  // The request ends here when its wait was given up.
  static bool Answer(gpointer data, void* answer) {
    auto* request = static_cast<ClipboardRequest*>(data);
    if (request->abandoned) {
      if (answer) request->drop(answer);
      delete request;
      return false;
    }
    request->answer = answer;
    request->answered = true;
    return true;
  }
  // The answer, or nil when the wait ended without one; the request is given up.
  void* Wait() {
    WaitUntil([this] { return answered; }, MainThreadTurn::kGtkIteration);
    if (!answered) {
      abandoned = true;
      return nullptr;
    }
    void* result = answer;
    delete this;
    return result;
  }
};

void DropSelectionData(void* data) { gtk_selection_data_free(static_cast<GtkSelectionData*>(data)); }

// What the owner answers for the target (as gtk_clipboard_wait_for_contents).
GtkSelectionData* WaitForContents(GtkClipboard* clipboard, GdkAtom target) {
  auto* request = new ClipboardRequest;
  request->drop = DropSelectionData;
  gtk_clipboard_request_contents(
      clipboard, target,
      [](GtkClipboard*, GtkSelectionData* data, gpointer r) {
        ClipboardRequest::Answer(r, data && data->length >= 0 ? gtk_selection_data_copy(data) : nullptr);
      },
      request);
  return static_cast<GtkSelectionData*>(request->Wait());
}

// Whether the owner offers a target the test accepts (as GTK's availability waits).
bool WaitForTargetsIncluding(GtkClipboard* clipboard, gboolean (*includes)(GtkSelectionData*)) {
  GtkSelectionData* targets = WaitForContents(clipboard, gdk_atom_intern("TARGETS", FALSE));
  if (!targets) return false;
  const bool found = includes(targets);
  gtk_selection_data_free(targets);
  return found;
}

gboolean TargetsIncludeImage(GtkSelectionData* targets) { return gtk_selection_data_targets_include_image(targets, FALSE); }

void ClearClipboardsOnce(RuntimeObject* clipboard) {
  if (!clipboard || AsClipboard(clipboard)->cleared) return;
  AsClipboard(clipboard)->cleared = 1;
  for (GtkClipboard* used : UsedClipboards()) gtk_clipboard_clear(used);
  if (GtkClipboard* main = GetClipboard()) gtk_clipboard_clear(main);
}

__attribute__((noinline)) void SetText(RuntimeObject* clipboard, stringStorage* text) {
  ClearClipboardsOnce(clipboard);
  GtkClipboard* main = GetClipboard();
  if (!main) return;
  // Other programs get valid UTF-8: in text of unknown encoding (or labelled
  // UTF-8 without being it) each byte of no UTF-8 sequence reads as Latin-1.
  const string value(text);
  const string utf8 = value.Encoding() == kEncodingUnknown ? value : value.GetUTF8String();
  std::string offered = UTF8OrLatin1(utf8.CString(), size_t(utf8.Length()));
  gtk_clipboard_set_text(main, offered.data(), gint(offered.size()));
}

// The owner's UTF8_STRING up to its first NUL, when that is not empty: what
// GTK's text request answers for valid UTF-8, without its copy of the bytes
// and the search for their end; bytes that are not valid UTF-8 keep their
// valid sequences, each other byte read as Latin-1 (GTK's request would give
// nothing). False leaves the answer to GTK's request; *answered false says the
// owner did not answer in time.
bool ReadUtf8Target(GtkClipboard* clipboard, string* text, bool* answered) {
  static GdkAtom utf8 = gdk_atom_intern("UTF8_STRING", FALSE);
  GtkSelectionData* data = nullptr;
  *answered = ClipboardContentsWithin(clipboard, utf8, &data);
  if (!data) return false;
  bool read = false;
  if (data->type == utf8 && data->format == 8 && data->length > 0) {
    const char* bytes = reinterpret_cast<const char*>(data->data);
    const void* nul = memchr(bytes, 0, size_t(data->length));
    const size_t length = nul ? size_t(static_cast<const char*>(nul) - bytes) : size_t(data->length);
    if (g_utf8_validate(bytes, gssize(length), nullptr)) {
      *text = string(bytes, uint32_t(length), kEncodingUTF8);
    } else {
      const std::string mended = UTF8OrLatin1(bytes, length);
      *text = string(mended.data(), uint32_t(mended.size()), kEncodingUTF8);
    }
    read = true;
  }
  gtk_selection_data_free(data);
  return read;
}

__attribute__((noinline)) stringStorage* GetText() {
  GtkClipboard* main = GetClipboard();
  if (!main) return nullptr;
  string result;
  bool answered = false;
  if (!ReadUtf8Target(main, &result, &answered)) {
    // An owner that does not answer is not asked again.
    if (!answered) return nullptr;
    // Other targets (compound text, Latin-1): GTK's own choice.
    std::string text;
    if (!ClipboardTextWithin(main, &text)) return nullptr;
    result = string(text.data(), uint32_t(text.size()), kEncodingUTF8);
  }
  return result.ExtractStringStorage();
}

__attribute__((noinline)) void AddRawData(RuntimeObject* clipboard, stringStorage* data, stringStorage* type) {
  ClearClipboardsOnce(clipboard);
  GtkClipboard* named = GetNamedClipboard(stringStorage::CString(type), true);
  if (!named) return;
  UsedClipboards().push_back(named);
  uint32_t length = uint32_t(stringStorage::Length(data));
  RawDataRecord* record = static_cast<RawDataRecord*>(malloc(sizeof(RawDataRecord)));
  record->encoding = stringStorage::Encoding(data);
  record->length = length;
  record->bytes = static_cast<char*>(malloc(length + 1));
  memcpy(record->bytes, stringStorage::CString(data), length);
  OfferRawDataRecord(named, record);
}

// The selection atom of a named clipboard that exists.
GdkAtom NamedSelection(const char* name) { return gdk_atom_intern((std::string("_") + name).c_str(), FALSE); }

bool ReadRawData(stringStorage* type, RawDataRecord* record) {
  const char* name = stringStorage::CString(type);
  GtkClipboard* named = GetNamedClipboard(name, false);
  return named && ReadRawDataRecord(named, NamedSelection(name), record);
}

bool ReadPicture(PictureRecord* record) {
  GtkClipboard* named = GetNamedClipboard(kPictureClipboard, false);
  return named && ReadPictureRecord(named, NamedSelection(kPictureClipboard), record);
}

__attribute__((noinline)) stringStorage* GetRawData(stringStorage* type) {
  RawDataRecord record;
  if (!ReadRawData(type, &record)) return nullptr;
  string result(record.bytes, record.length, record.encoding);
  return result.ExtractStringStorage();
}

__attribute__((noinline)) int32_t RawDataAvailable(stringStorage* type) {
  RawDataRecord record;
  return ReadRawData(type, &record) ? 1 : 0;
}

// The picture's pixels as an RGB pixbuf without alpha; nil without pixels.
GdkPixbuf* PixbufOfPicture(RuntimeObject* picture) {
  Drawable* drawable = PictureDrawable(picture);
  GdkPixmap* pixmap = drawable ? drawable->GetPixmap() : nullptr;
  if (!pixmap) return nullptr;
  int width = 0, height = 0;
  drawable->GetSize(width, height);
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, std::max(width, 1), std::max(height, 1));
  bool read = false;
  // Reading a large picture back needs memory in the server as well.
  if (pixbuf && (!RunTrappingXErrors([&] {
                  read = CopyDrawablePixels(pixbuf, pixmap, nullptr, 0, 0, 0, 0,
                                                      gdk_pixbuf_get_width(pixbuf),
                                                      gdk_pixbuf_get_height(pixbuf)) != nullptr;
                }) ||
                 !read)) {
    g_object_unref(pixbuf);
    return nullptr;
  }
  return pixbuf;
}

void OfferPrivatePicture(GdkPixbuf* pixbuf) {
  GtkClipboard* named = GetNamedClipboard(kPictureClipboard, true);
  if (!named) return;
  UsedClipboards().push_back(named);
  int32_t stride = gdk_pixbuf_get_rowstride(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  size_t size = size_t(stride) * size_t(height);
  PictureRecord* record = static_cast<PictureRecord*>(malloc(sizeof(PictureRecord)));
  record->rowStride = stride;
  record->height = height;
  record->width = gdk_pixbuf_get_width(pixbuf);
  record->pixels = static_cast<uint8_t*>(malloc(size + 16));
  memcpy(record->pixels, gdk_pixbuf_get_pixels(pixbuf), size);
  OfferPictureRecord(named, record);
}

__attribute__((noinline)) void SetPicture(RuntimeObject* clipboard, RuntimeObject* picture) {
  const ImageFunctions& images = Images();
  ClearClipboardsOnce(clipboard);
  GdkPixbuf* pixbuf = picture ? PixbufOfPicture(picture) : nullptr;
  if (!pixbuf) return;
  GtkClipboard* main = GetClipboard();
  if (images.setImage) {
    if (main) {
      images.setImage(main, pixbuf);
      if (images.setCanStore) images.setCanStore(main, nullptr, 0);
      if (images.store) images.store(main);
    }
  } else {
    OfferPrivatePicture(pixbuf);
  }
  g_object_unref(pixbuf);
}

// A picture of the size whose pixels the drawing function fills; nil when
// another program offers one beyond the picture limits or the server refuses it.
template <typename Fill>
RuntimeObject* NewPicture(int width, int height, Fill fill) {
  DrawablePane* pane = NewDrawablePane(width, height, 24);
  if (!pane) return nullptr;
  if (GdkPixmap* pixmap = pane->GetPixmap()) {
    GdkGC* gc = gdk_gc_new(pixmap);
    fill(pixmap, gc);
    g_object_unref(gc);
    pane->InvalidateCache();
  }
  return NewPictureOfDrawable(pane);
}

// Refuses, before any pixels are allocated, an image beyond the picture
// limits: a size of 0 makes the loader give up.
void RefuseOversizedImage(GdkPixbufLoader* loader, gint width, gint height, gpointer) {
  if (!pixels::SizeAllowed(width, height)) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

GdkPixbuf* DecodeImageWithinLimits(const GtkSelectionData* data) {
  if (!data || !data->data || data->length <= 0) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(RefuseOversizedImage), nullptr);
  bool written = gdk_pixbuf_loader_write(loader, data->data, gsize(data->length), nullptr);
  bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

// As GTK's own image read, in its order of formats, but the size another
// program's image declares is checked before it is decoded.
GdkPixbuf* WaitForImageWithinLimits(GtkClipboard* clipboard) {
  static const char* const kFormats[] = {"image/png", "image/tiff", "image/jpeg", "image/gif", "image/bmp"};
  for (const char* format : kFormats) {
    GtkSelectionData* data = WaitForContents(clipboard, gdk_atom_intern(format, FALSE));
    GdkPixbuf* pixbuf = DecodeImageWithinLimits(data);
    if (data) gtk_selection_data_free(data);
    if (pixbuf) return pixbuf;
  }
  return nullptr;
}

__attribute__((noinline)) RuntimeObject* GetPicture() {
  const ImageFunctions& images = Images();
  if (images.waitForImage) {
    GtkClipboard* main = GetClipboard();
    GdkPixbuf* pixbuf = main ? WaitForImageWithinLimits(main) : nullptr;
    if (!pixbuf) return nullptr;
    int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    RuntimeObject* picture = NewPicture(width, height, [&](GdkPixmap* pixmap, GdkGC* gc) {
      gdk_draw_pixbuf(pixmap, gc, pixbuf, 0, 0, 0, 0, width, height, GDK_RGB_DITHER_MAX, 0, 0);
    });
    g_object_unref(pixbuf);
    return picture;
  }
  PictureRecord record;
  if (!ReadPicture(&record)) return nullptr;
  if (record.width <= 0 || record.height <= 0 || record.rowStride < record.width * 3) return nullptr;
  return NewPicture(record.width, record.height, [&](GdkPixmap* pixmap, GdkGC* gc) {
    gdk_draw_rgb_image(pixmap, gc, 0, 0, record.width, record.height, GDK_RGB_DITHER_MAX, record.pixels,
                       record.rowStride);
  });
}

__attribute__((noinline)) int32_t PictureAvailable() {
  const ImageFunctions& images = Images();
  if (images.waitIsImageAvailable) {
    GtkClipboard* main = GetClipboard();
    return main && WaitForTargetsIncluding(main, TargetsIncludeImage) ? 1 : 0;
  }
  PictureRecord record;
  return ReadPicture(&record) && record.pixels ? 1 : 0;
}

__attribute__((noinline)) int32_t TextAvailable() {
  return ClipboardOffersText(GetClipboard()) ? 1 : 0;
}

#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

constexpr uint32_t kMacMask = 0x8000;

// A method row; a macro so that the tables stay constant data (see VQ_CONSOLE_METHOD).
#define METHOD(name, result, parameters, count, ...)                                                    \
  (MethodDescriptor{name, result, parameters, count, VQ_FIRST_ARGUMENT(__VA_ARGS__, _), FunctionRef(), \
                    kExtendsNone, 0, VQ_SECOND_ARGUMENT(__VA_ARGS__, 0, _)})

}  // namespace

ObjectDefinition* GetClipboardDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  static PropertyDescriptor properties[] = {
      {0, "Text", text, VQ_ACCESSOR(clipboardTextGetter), VQ_ACCESSOR(clipboardTextSetter), 0, 0},
      {0, "Picture", &kPictureClass, VQ_ACCESSOR(clipboardPictureGetter),
       VQ_ACCESSOR(clipboardPictureSetter), 0, 0},
  };
  static ParameterRecord textParameter[] = {{"text", text, 0, 0, 0, 0}};
  static ParameterRecord macType[] = {{"macType", text, 0, 0, 0, 0}};
  static ParameterRecord dataAndType[] = {{"data", text, 0, 0, 0, 0}, {"macType", text, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      METHOD("SetText", nullptr, textParameter, 1, VQ_FUNCTION_REF(clipboardSetText)),
      METHOD("Close", nullptr, nullptr, 0, VQ_FUNCTION_REF(clipboardClose)),
      METHOD("TextAvailable", boolean, nullptr, 0, VQ_FUNCTION_REF(clipboardTextAvailable)),
      METHOD("PictureAvailable", boolean, nullptr, 0, VQ_FUNCTION_REF(clipboardPictureAvailable)),
      METHOD("MacDataAvailable", boolean, macType, 1, VQ_FUNCTION_REF(clipboardMacDataAvailable), kMacMask),
      METHOD("RawDataAvailable", boolean, macType, 1, VQ_FUNCTION_REF(clipboardMacDataAvailable)),
      METHOD("MacData", text, macType, 1, VQ_FUNCTION_REF(clipboardMacData), kMacMask),
      METHOD("RawData", text, macType, 1, VQ_FUNCTION_REF(clipboardMacData)),
      METHOD("AddMacData", nullptr, dataAndType, 2, VQ_FUNCTION_REF(clipboardAddMacData), kMacMask),
      METHOD("AddRawData", nullptr, dataAndType, 2, VQ_FUNCTION_REF(clipboardAddMacData)),
  };
  static const ClassDescription description = {
      {std::max(kClipboardInstanceSize, int32_t(sizeof(ClipboardObject))), VQ_FUNCTION_REF(ClipboardInitializer),
       VQ_FUNCTION_REF(ClipboardFinalizer), properties, CountOf(properties), methods, CountOf(methods)},
      "Clipboard", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef VQ_ACCESSOR

void RegisterClipboardClass() { RegisterIntrinsicClass(GetClipboardDefinition()); }

extern "C" {

void ClipboardInitializer(RuntimeObject* clipboard) { AsClipboard(clipboard)->cleared = 0; }
void ClipboardFinalizer(RuntimeObject* clipboard) { clipboardClose(clipboard); }
void clipboardClose(RuntimeObject*) {}
void clipboardSetText(RuntimeObject* clipboard, stringStorage* text) { SetText(clipboard, text); }
void clipboardTextSetter(RuntimeObject* clipboard, int32_t, stringStorage* text) { SetText(clipboard, text); }
stringStorage* clipboardTextGetter(RuntimeObject*, int32_t) { return GetText(); }
int32_t clipboardTextAvailable(RuntimeObject*) { return TextAvailable(); }
void clipboardPictureSetter(RuntimeObject* clipboard, int32_t, RuntimeObject* picture) {
  SetPicture(clipboard, picture);
}
RuntimeObject* clipboardPictureGetter(RuntimeObject*, int32_t) { return GetPicture(); }
int32_t clipboardPictureAvailable(RuntimeObject*) { return PictureAvailable(); }
void clipboardAddMacData(RuntimeObject* clipboard, stringStorage* data, stringStorage* type) {
  AddRawData(clipboard, data, type);
}
stringStorage* clipboardMacData(RuntimeObject*, stringStorage* type) { return GetRawData(type); }
int32_t clipboardMacDataAvailable(RuntimeObject*, stringStorage* type) { return RawDataAvailable(type); }

}  // extern "C"
