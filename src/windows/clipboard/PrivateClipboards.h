// The runtime's private clipboard formats: a record that points into this
// process's memory, offered on a named clipboard under one target. Such a
// record means nothing to another process, so it is read only while this
// process owns the selection and only when it is one of the records this
// process offered and has not yet dropped.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>

// Raw data of a type: its text encoding, its length and a copy of its bytes.
struct RawDataRecord {
  uint32_t encoding;
  uint32_t length;
  char* bytes;  // malloc'ed, owned by the clipboard entry
};

// A picture: RGB rows of three bytes per pixel.
struct PictureRecord {
  int32_t rowStride;
  int32_t height;
  int32_t width;
  uint8_t* pixels;  // malloc'ed, owned by the clipboard entry
};

// Offers the record (malloc'ed; it and its bytes are freed when GTK drops the
// entry) under the target, with format 8. False when GTK refused it (then
// both are freed).
bool OfferRawDataRecord(GtkClipboard* clipboard, RawDataRecord* record);
bool OfferPictureRecord(GtkClipboard* clipboard, PictureRecord* record);

// Copies this process's live record of the clipboard of the selection; false
// when another client owns the selection, nothing arrives, or what arrives is not exactly
// one of our records.
bool ReadRawDataRecord(GtkClipboard* clipboard, GdkAtom selection, RawDataRecord* out);
bool ReadPictureRecord(GtkClipboard* clipboard, GdkAtom selection, PictureRecord* out);
