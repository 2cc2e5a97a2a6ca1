// The picture makers of files and resources over offscreen panes.
#include "graphics/pictures/PictureFileCodecs.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/items/PictureFiles.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/drawables/PixelLimits.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/gtk/XErrorTrap.h"
#include "graphics/pictures/BMPDecoder.h"
#include "graphics/pictures/BMPEncoder.h"
#include "graphics/pictures/Picture.h"
#include "runtime/image/ResourceManager.h"

namespace {

// Nil for an empty picture and for one beyond the picture limits or refused by the server.
DrawablePane* NewPane(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  return NewDrawablePane(width, height, 24);
}

RuntimeObject* NewResourcePicture(const void* bmp, int32_t size) {
  if (size < 0) return nullptr;
  return NewPictureOfDrawable(DecodeBMPToDrawable(static_cast<const unsigned char*>(bmp), size_t(size)));
}

RuntimeObject* DecodeBMPPicture(const uint8_t* file, size_t size) {
  return NewPictureOfDrawable(DecodeBMPToDrawable(file, size));
}

bool DeclaredSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && pixels::SizeAllowed(width, height);
}

// The XPM reader's scan: the next byte equal to c, skipping "/* */" comments;
// a "/" that opens no comment takes the byte after it along, as the reader does.
const char* SeekXPMByte(const char* p, const char* end, char c) {
  while (p < end) {
    const char b = *p++;
    if (b == c) return p;
    if (b != '/') continue;
    if (p == end) return nullptr;
    if (*p++ != '*') continue;
    const char* close = g_strstr_len(p, end - p, "*/");
    if (!close) return nullptr;
    p = close + 2;
  }
  return nullptr;
}

// Past the first piece the XPM reader takes for its start "XPM", or nil. The
// reader reads blank-separated words (blank as the C library's isspace says,
// vertical tab too) in pieces of at most 1023 bytes (its buffer), and compares
// each piece as C text: a piece is the start when it is "XPM" or begins with
// "XPM" and a NUL byte. Reading goes on after that piece.
const char* SeekXPMWord(const char* p, const char* end) {
  constexpr ptrdiff_t kPiece = 1023;
  auto blank = [](char c) { return isspace(static_cast<unsigned char>(c)) != 0; };
  while (p < end) {
    while (p < end && blank(*p)) ++p;
    const char* piece = p;
    while (p < end && !blank(*p) && p - piece < kPiece) ++p;
    const ptrdiff_t length = p - piece;
    if (length >= 3 && memcmp(piece, "XPM", 3) == 0 && (length == 3 || piece[3] == '\0')) return p;
  }
  return nullptr;
}

// The width and height an XPM file declares, found where the XPM reader finds
// them: the first two numbers of the first string after the word "XPM" and the
// "{" that follows it, comments skipped. An earlier array or brace is not the
// one the reader takes. False when the file has no such string (the reader
// would refuse it too).
bool ReadXPMDeclaredSize(const char* path, int64_t* width, int64_t* height) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) return false;
  const char* end = contents + length;
  const char* p = SeekXPMWord(contents, end);
  if (p) p = SeekXPMByte(p, end, '{');
  if (p) p = SeekXPMByte(p, end, '"');
  bool found = false;
  if (p) {
    // The string ends at its closing quote: numbers are read only inside it.
    const char* close = static_cast<const char*>(memchr(p, '"', end - p));
    const std::string values(p, close ? close : end);
    char* after = nullptr;
    const long long w = strtoll(values.c_str(), &after, 10);
    const long long h = strtoll(after, nullptr, 10);
    found = true;
    *width = w, *height = h;
  }
  g_free(contents);
  return found;
}

// Whether the file has the word "XPM" where the XPM reader looks for its start.
bool HasXPMStart(const char* path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) return false;
  const bool found = SeekXPMWord(contents, contents + length) != nullptr;
  g_free(contents);
  return found;
}

bool XPMDeclaredSizeAllowed(const char* path) {
  int64_t width = 0, height = 0;
  return ReadXPMDeclaredSize(path, &width, &height) && DeclaredSizeAllowed(width, height);
}

// Whether the file's first bytes say it is of a format the picture library
// reads and that format is not XPM. The library takes the format from the
// content first and from the name only when the content leaves it uncertain,
// so such a file never reaches the XPM reader, whatever its name or words.
bool ContentIsAnotherFormat(const char* path) {
  char head[4096];
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  const size_t n = fread(head, 1, sizeof head, file);
  fclose(file);
  gboolean uncertain = TRUE;
  gchar* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(head), n, &uncertain);
  bool other = false;
  if (type && !uncertain && !g_content_type_equals(type, "text/plain") &&
      !g_content_type_equals(type, "application/gzip")) {
    GSList* formats = gdk_pixbuf_get_formats();
    for (GSList* f = formats; f && !other; f = f->next) {
      GdkPixbufFormat* format = static_cast<GdkPixbufFormat*>(f->data);
      gchar* name = gdk_pixbuf_format_get_name(format);
      const bool xpm = name && strcmp(name, "xpm") == 0;
      g_free(name);
      gchar** mimeTypes = gdk_pixbuf_format_get_mime_types(format);
      for (gchar** m = mimeTypes; !xpm && m && *m && !other; ++m) other = g_content_type_equals(type, *m);
      g_strfreev(mimeTypes);
    }
    g_slist_free(formats);
  }
  g_free(type);
  return other;
}

// Whether the picture library reads the file as XPM (its reader's declared
// size having been held to the limits first: the query decodes an XPM whole).
bool ReadAsXPM(const char* path) {
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path, nullptr, nullptr);
  gchar* name = format ? gdk_pixbuf_format_get_name(format) : nullptr;
  const bool xpm = name && strcmp(name, "xpm") == 0;
  g_free(name);
  return xpm;
}

// Whether the file begins with the mark by which XPM content is recognised.
bool StartsAsXPM(const char* path) {
  static const char kMark[] = "/* XPM";
  char start[sizeof kMark - 1] = {};
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  const size_t n = fread(start, 1, sizeof start, file);
  fclose(file);
  return n == sizeof start && memcmp(start, kMark, sizeof start) == 0;
}

// The formats whose loaders make the picture before they decode a pixel into
// it, a part at a time, so that what a file cut short held can be kept: the
// picture is cleared first, and a file cut short leaves part of it clear.
// (Other loaders may make the picture only once they decoded the file.)
bool DecodesIntoPreparedPicture(const char* type) {
  for (const char* incremental : {"gif", "jpeg", "png"})
    if (strcmp(type, incremental) == 0) return true;
  return false;
}

// Such a picture starts black and clear, so that what a file cut short never
// filled shows no leftover memory.
void ClearPreparedPicture(GdkPixbufLoader* loader, gpointer) {
  if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gdk_pixbuf_fill(pixbuf, 0);
}

// A loader announces the size a file declares before it decodes a pixel: past
// the picture limits the load ends there, and a size of 0 x 0 makes the loader
// stop without allocating.
void RefuseSizePastLimits(GdkPixbufLoader* loader, int width, int height, gpointer refused) {
  if (DeclaredSizeAllowed(width, height)) return;
  *static_cast<bool*>(refused) = true;
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The file through gdk-pixbuf's loader a block at a time (one reference for
// the caller), or nil when it is unreadable or declares a size past the limits.
// The format and declared size are read first with the file's name, as
// gdk-pixbuf's own file reader does (some formats are known only by it).
// Once the size was accepted and the picture made, an error a GIF, JPEG or
// PNG loader reports later (a file cut short: a partial download, a last frame
// missing) keeps what it decoded, as gdk-pixbuf's own file reader does.
GdkPixbuf* LoadPixbufWithinLimits(const char* path) {
  // The XPM reader reports no size before it allocates, even to the format
  // query below: a file that starts as XPM (whatever its name) is held to the
  // size it declares first.
  if (StartsAsXPM(path) && !XPMDeclaredSizeAllowed(path)) return nullptr;
  int declaredWidth = 0, declaredHeight = 0;
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path, &declaredWidth, &declaredHeight);
  if (!format) return nullptr;
  // A reader that reports no size here is held to the limits while it loads.
  const bool sizeReported = declaredWidth != 0 || declaredHeight != 0;
  if (sizeReported && !DeclaredSizeAllowed(declaredWidth, declaredHeight)) return nullptr;
  gchar* type = gdk_pixbuf_format_get_name(format);
  GdkPixbufLoader* loader = type ? gdk_pixbuf_loader_new_with_type(type, nullptr) : nullptr;
  const bool keepsPartial = type && DecodesIntoPreparedPicture(type);
  g_free(type);
  if (!loader) return nullptr;
  FILE* file = fopen(path, "rb");
  if (!file) {
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return nullptr;
  }
  bool refused = false;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(RefuseSizePastLimits), &refused);
  if (keepsPartial) g_signal_connect(loader, "area-prepared", G_CALLBACK(ClearPreparedPicture), nullptr);
  std::vector<guchar> block(64 * 1024);
  bool written = true;
  size_t n = 0;
  while (written && !refused && (n = fread(block.data(), 1, block.size(), file)) > 0)
    written = gdk_pixbuf_loader_write(loader, block.data(), n, nullptr);
  const bool readError = ferror(file);
  fclose(file);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  const bool whole = written && closed;
  GdkPixbuf* pixbuf = !refused && !readError && (whole || keepsPartial) ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

DrawablePane* DecodeBMPToDrawable(const unsigned char* file, size_t size) {
  BMPPixels pixels;
  if (!file || !DecodeBMPPixels(file, size, pixels)) return nullptr;
  DrawablePane* pane = NewPane(pixels.width, pixels.height);
  if (pane && pane->HasPixmap())
    gdk_draw_rgb_image(pane->GetPixmap(), pane->GetGC(), 0, 0, pixels.width, pixels.height, GDK_RGB_DITHER_MAX,
                       pixels.rgb.data(), pixels.width * 3);
  return pane;
}

bool EncodePictureAsBMP(RuntimeObject* picture, std::vector<uint8_t>* file) {
  Drawable* drawable = PictureDrawable(picture);
  GdkPixmap* pixmap = drawable ? drawable->GetPixmap() : nullptr;
  if (!pixmap) return false;
  int width = 0, height = 0;
  drawable->GetSize(width, height);
  if (width < 1 || height < 1) return false;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (!pixbuf) return false;
  bool copied = CopyDrawablePixels(pixbuf, pixmap, nullptr, 0, 0, 0, 0, width, height) != nullptr;
  if (copied)
    *file = EncodeBMP(gdk_pixbuf_get_pixels(pixbuf), gdk_pixbuf_get_rowstride(pixbuf), width, height,
                      drawable->HorizontalResolution(), drawable->VerticalResolution());
  g_object_unref(pixbuf);
  return copied && !file->empty();
}

RuntimeObject* LoadPictureWithPixbuf(const char* path) {
  GdkPixbuf* pixbuf = LoadPixbufWithinLimits(path);
  if (!pixbuf) return nullptr;
  int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  DrawablePane* pane = NewPane(width, height);
  if (pane && pane->HasPixmap())
    gdk_pixbuf_render_to_drawable(pixbuf, pane->GetPixmap(), pane->GetGC(), 0, 0, 0, 0, width, height,
                                  GDK_RGB_DITHER_NONE, 0, 0);
  g_object_unref(pixbuf);
  return NewPictureOfDrawable(pane);
}

RuntimeObject* LoadXPMPicture(const char* path) {
  // The reader would allocate (and the server make) a pixmap of the declared
  // size before reading a pixel: a size past the limits is refused first.
  // A file without the XPM reader's start, or whose bytes are another format
  // (a GIF or PNG may carry the word XPM), is no XPM: it is read through the
  // picture library within the limits of what it is, as this path has always
  // read any picture file the library knows.
  if (!HasXPMStart(path) || ContentIsAnotherFormat(path)) return LoadPictureWithPixbuf(path);
  if (!XPMDeclaredSizeAllowed(path)) return nullptr;
  // Should the library still take it for another format, that format's size
  // is the one held to the limits.
  if (!ReadAsXPM(path)) return LoadPictureWithPixbuf(path);
  // GDK's XPM loader wants a drawable for the visual: a 1 x 1 offscreen picture.
  DrawablePane* scratch = NewPane(1, 1);
  GdkPixmap* xpm = nullptr;
  // The file declares the pixmap's size: a pixmap the server refuses is no picture.
  bool made = RunTrappingXErrors([&] {
    if (scratch && scratch->HasPixmap()) xpm = gdk_pixmap_create_from_xpm(scratch->GetPixmap(), nullptr, nullptr, path);
  });
  if (scratch) scratch->Release();
  if (xpm && !made) {
    RunTrappingXErrors([&] { g_object_unref(xpm); });
    return nullptr;
  }
  if (!xpm) return nullptr;
  int width = 0, height = 0;
  gdk_drawable_get_size(xpm, &width, &height);
  DrawablePane* pane = NewPane(width, height);
  if (pane && pane->HasPixmap()) gdk_draw_drawable(pane->GetPixmap(), pane->GetGC(), xpm, 0, 0, 0, 0, width, height);
  g_object_unref(xpm);
  return NewPictureOfDrawable(pane);
}

void InstallPictureFileHooks() {
  PictureFileHooks files = {};
  files.loadWithPixbuf = LoadPictureWithPixbuf;
  files.loadXPM = LoadXPMPicture;
  files.decodeBMP = DecodeBMPPicture;
  files.encodeBMP = EncodePictureAsBMP;
  files.maxBMPFileSize = kBMPMaxFileSize;
  SetPictureFileHooks(files);
  ResourceObjectHooks resources = GetResourceObjectHooks();
  resources.newPicture = NewResourcePicture;
  SetResourceObjectHooks(resources);
}
