// Turning a resource into a language object on request: pictures, cursors,
// sounds, movies and databases. The bytes are checked against their layout first.
#include <gtk/gtk.h>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/image/ResourceFormats.h"
#include "runtime/image/ResourceManager.h"
#include "runtime/image/TemporaryResourceFiles.h"

namespace {

// Each request finds its entry, checks that the hook for that kind is registered, prepares the
// bytes and hands them to the hook, which makes the object. Pictures and databases go from memory,
// cursors through a GDK cursor, sounds and movies through a temporary file. A missing resource, an
// unset hook or a failed preparation gives nil. The hooks start out all null and are shared by the
// whole process.
ResourceObjectHooks gHooks = {};

ResourceEntry Find(const char (&type)[5], int32_t id) {
  ResourceEntry e = TheResourceManager().FindResource(FourCharCode(type), int16_t(id));
  // Callers convert the size to size_t, where -1 would become a huge length; clearing the entry
  // also nulls data, which they test first.
  if (e.size < 0) e = ResourceEntry{};
  return e;
}

// Returns a cursor whose reference belongs to the caller, or null without a display or when a
// pixmap cannot be made.
GdkCursor* MakeCursor(const CursorBits& bits) {
  if (!gdk_display_get_default()) return nullptr;
  GdkPixmap* image = gdk_bitmap_create_from_data(nullptr, reinterpret_cast<const gchar*>(bits.image), 16, 16);
  GdkPixmap* mask = gdk_bitmap_create_from_data(nullptr, reinterpret_cast<const gchar*>(bits.mask), 16, 16);
  GdkColor black = {0, 0, 0, 0};
  GdkColor white = {0, 0xFFFF, 0xFFFF, 0xFFFF};
  GdkCursor* cursor = nullptr;
  // Set image bits are drawn black and clear ones white; pixels whose mask bit is clear stay
  // transparent.
  if (image && mask) cursor = gdk_cursor_new_from_pixmap(image, mask, &black, &white, bits.hotX, bits.hotY);
  // The pixmaps are released whether or not the cursor was made, including when just one of the
  // two exists.
  if (image) g_object_unref(image);
  if (mask) g_object_unref(mask);
  return cursor;
}

}  // namespace

// Replaces the whole set, so a member left null in hooks switches off a maker registered earlier.
void SetResourceObjectHooks(const ResourceObjectHooks& hooks) { gHooks = hooks; }

ResourceObjectHooks GetResourceObjectHooks() { return gHooks; }

extern "C" RuntimeObject* RuntimeGetBitmapFromResourceManager(int32_t id) {
  // The trailing space is part of the type: a code has exactly four characters.
  ResourceEntry e = Find("BMP ", id);
  if (!e.data || !gHooks.newPicture) return nullptr;
  return gHooks.newPicture(e.data, e.size);
}

extern "C" RuntimeObject* RuntimeGetCursorFromResourceManager(int32_t id) {
  ResourceEntry e = Find("CURS", id);
  CursorBits bits;
  // The hook is tested before the parse, and bits is filled only when the parse succeeds, so it is
  // not read on any other path.
  if (!e.data || !gHooks.newMouseCursor || !ParseCursorResource(e.data, size_t(e.size), &bits)) return nullptr;
  GdkCursor* cursor = MakeCursor(bits);
  return cursor ? gHooks.newMouseCursor(cursor, int16_t(id)) : nullptr;
}

// From a temporary copy; failing that, from the executable at the resource's position.
extern "C" RuntimeObject* RuntimeGetSoundFromResourceManager(int32_t id) {
  ResourceEntry e = Find("WAVE", id);
  if (!e.data || !gHooks.newSound) return nullptr;
  std::string path = WriteTemporaryResourceFile(e.data, size_t(e.size), "");
  // The temporary file holds nothing but the resource, so the sound starts at offset 0; in the
  // executable it starts at the entry's position.
  if (!path.empty()) return gHooks.newSound(path.c_str(), 0);
  const char* executable = gRuntimeGlobals.argumentVector ? gRuntimeGlobals.argumentVector[0] : nullptr;
  return executable && e.position > 0 ? gHooks.newSound(executable, e.position) : nullptr;
}

extern "C" RuntimeObject* RuntimeGetMovieFromResource(int32_t id) {
  ResourceEntry e = Find("moov", id);
  if (!e.data || !gHooks.newMovie) return nullptr;
  // The extension is chosen from the leading bytes because the resource type is "moov" for all
  // three formats. Unlike a sound, a movie has no fallback to the executable.
  std::string path = WriteTemporaryResourceFile(e.data, size_t(e.size), MovieFileExtension(e.data, size_t(e.size)));
  return path.empty() ? nullptr : gHooks.newMovie(path.c_str());
}

extern "C" RuntimeObject* RuntimeGetDatabaseFromResource(int32_t id) {
  ResourceEntry e = Find("DBAS", id);
  DatabaseResource db;
  if (!e.data || !gHooks.openDatabase || !ParseDatabaseResource(e.data, size_t(e.size), &db)) return nullptr;
  // The name is passed with its length because it has no terminator in the resource. The size fits
  // int32_t, since the database lies inside an entry whose own size is one.
  return gHooks.openDatabase(string(db.name, db.nameLength, kEncodingASCII), db.data, int32_t(db.size));
}
