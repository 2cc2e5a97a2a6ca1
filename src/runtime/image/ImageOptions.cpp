// The resource, option and symbol parts of an image.
#include <gtk/gtk.h>

#include <cstring>
#include <vector>

#include "runtime/support/ByteReader.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/image/ResourceManager.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Lets a caller record the fault and answer false in a single return statement.
bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

}  // namespace

bool RegisterImageResources(const ImageParts& parts, std::string& error) {
  ByteReader r(parts.resources, parts.resourcesSize);
  while (!r.AtEnd()) {
    // The record's start is kept because both the fault message and the file position below count
    // from it.
    size_t at = r.Position();
    uint32_t type, size;
    int16_t id;
    const uint8_t* data;
    // The fixed fields take 14 bytes: type 4, id 2, 4 skipped, size 4. The size must be read
    // before the span that uses it.
    if (!r.ReadU32(type) || !r.ReadI16(id) || !r.Skip(4) || !r.ReadU32(size) || !r.ReadSpan(size, data))
      return Fail(error, "the resource at offset " + std::to_string(at) + " runs past the end of its part");
    // The data begins 14 bytes into the record: with the part at file position 4096, a record at
    // offset 100 has its data at 4210.
    TheResourceManager().AddResource(type, id, data, int32_t(size), int32_t(parts.resourcesPosition + at + 14));
  }
  return true;
}

bool ApplyImageOptions(const ImageParts& parts, std::string& error) {
  ByteReader r(parts.options, parts.optionsSize);
  GList* icons = nullptr;
  bool ok = true;
  // Faults leave through ok rather than a return, so that the icons gathered so far are still
  // released below.
  while (ok && !r.AtEnd()) {
    size_t at = r.Position();
    uint8_t tag;
    r.ReadU8(tag);
    if (tag == 1) {
      uint8_t w, h;
      const uint8_t* pixels;
      // Four bytes a pixel: a 16 by 16 icon takes 1024 bytes after its two size bytes.
      if (!r.ReadU8(w) || !r.ReadU8(h) || !r.ReadSpan(size_t(w) * h * 4, pixels)) {
        ok = Fail(error, "the window icon at offset " + std::to_string(at) + " runs past the end of its part");
        break;
      }
      if (w == 0 || h == 0) continue;
      GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
      int stride = gdk_pixbuf_get_rowstride(icon);
      guchar* out = gdk_pixbuf_get_pixels(icon);
      // Copied row by row, since the pixbuf's stride may be wider than the w * 4 bytes of a packed
      // row.
      for (int row = 0; row < h; ++row) memcpy(out + row * stride, pixels + size_t(row) * w * 4, size_t(w) * 4);
      icons = g_list_prepend(icons, icon);
    } else if (tag == 2) {
      size_t start = r.Position();
      // 24 fixed bytes and three length bytes, to which the loop adds each run: runs of 5, 0 and 3
      // give 35.
      uint32_t length = 24 + 3;
      bool fits = r.Skip(24);
      for (int i = 0; fits && i < 3; ++i) {
        uint8_t n;
        fits = r.ReadU8(n) && r.Skip(n);
        length += n;
      }
      if (!fits) {
        ok = Fail(error, "the version record runs past the end of its part");
        break;
      }
      TheResourceManager().AddResource(FourCharCode("VERS"), 0, parts.options + start, int32_t(length), 0);
    } else {
      ReportFailedAssertion("../Common/Linux/ImageLoader", 0, "0", "Unknown option tag in the application image");
    }
  }
  if (icons) {
    // The icon that came last in the part stands first in the list.
    if (ok) gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
  }
  return ok;
}

bool CheckImageSymbols(const uint8_t* block, uint32_t length, uint32_t codeSize, std::string& error) {
  if (!block || length == 0) return true;
  ByteReader r(block, length);
  uint32_t count;
  // Dividing what remains avoids a product that could overflow, and guarantees that the reads in
  // the loop below succeed.
  if (!r.ReadU32(count) || count > r.Remaining() / 8)
    return Fail(error, "the symbol table's count runs past the end of its part");
  size_t namesStart = 4 + size_t(count) * 8;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t offset, name;
    r.ReadU32(offset);
    r.ReadU32(name);
    size_t at = namesStart + name;
    // The terminator must lie inside the part because SymbolCache later builds each name from its
    // address alone, without a length.
    if (name >= length || at >= length || !memchr(block + at, 0, length - at))
      return Fail(error, "the name of symbol " + std::to_string(i) + " lies outside its part");
    if (offset >= codeSize)
      return Fail(error, "symbol " + std::to_string(i) + " starts at " + std::to_string(offset) +
                             ", outside the code (" + std::to_string(codeSize) + " bytes)");
  }
  return true;
}
