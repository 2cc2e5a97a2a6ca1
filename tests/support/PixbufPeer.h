// gdk-pixbuf as the tests' peer for pixels: its own loaders read the bytes of a
// file the tests or the code under test made, and the pixels come back as 0xRRGGBB.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

using PeerPixels = std::vector<uint32_t>;  // 0xRRGGBB, top row first

inline PeerPixels PixbufPixels(GdkPixbuf* p) {
  PeerPixels out;
  const int width = gdk_pixbuf_get_width(p), height = gdk_pixbuf_get_height(p);
  const int channels = gdk_pixbuf_get_n_channels(p), stride = gdk_pixbuf_get_rowstride(p);
  const guchar* px = gdk_pixbuf_get_pixels(p);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const guchar* c = px + y * stride + x * channels;
      out.push_back(uint32_t(c[0]) << 16 | c[1] << 8 | c[2]);
    }
  return out;
}

// gdk-pixbuf's reading of the bytes with its loader of that type ("bmp", ...).
inline bool PixbufDecode(const std::vector<uint8_t>& file, int& width, int& height, PeerPixels& out,
                         const char* type = "bmp") {
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, &error);
  if (!loader) return false;
  bool ok = gdk_pixbuf_loader_write(loader, file.data(), file.size(), &error);
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  GdkPixbuf* p = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (p) {
    width = gdk_pixbuf_get_width(p), height = gdk_pixbuf_get_height(p);
    out = PixbufPixels(p);
  }
  if (error) g_error_free(error);
  g_object_unref(loader);
  return p != nullptr;
}
