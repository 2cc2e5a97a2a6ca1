// Offering and reading the private clipboard records.
#include "windows/clipboard/PrivateClipboards.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// The bytes of the records offered and not yet dropped by GTK.
std::set<const void*>& LiveBytes() {
  static std::set<const void*> bytes;
  return bytes;
}

template <typename Record>
struct Format;

template <>
struct Format<RawDataRecord> {
  static GdkAtom Target() { return GDK_TARGET_STRING; }
  static void* Bytes(RawDataRecord* r) { return r->bytes; }
};

template <>
struct Format<PictureRecord> {
  static GdkAtom Target() { return GDK_TARGET_PIXMAP; }
  static void* Bytes(PictureRecord* r) { return r->pixels; }
};

template <typename Record>
void GetRecord(GtkClipboard*, GtkSelectionData* selection, guint, gpointer record) {
  gtk_selection_data_set(selection, Format<Record>::Target(), 8, static_cast<const guchar*>(record), sizeof(Record));
}

template <typename Record>
void ClearRecord(GtkClipboard*, gpointer data) {
  Record* record = static_cast<Record*>(data);
  LiveBytes().erase(Format<Record>::Bytes(record));
  free(Format<Record>::Bytes(record));
  free(record);
}

template <typename Record>
bool Offer(GtkClipboard* clipboard, Record* record) {
  gchar* name = gdk_atom_name(Format<Record>::Target());
  GtkTargetEntry target = {name, 0, 0};
  LiveBytes().insert(Format<Record>::Bytes(record));
  bool offered = gtk_clipboard_set_with_data(clipboard, &target, 1, GetRecord<Record>, ClearRecord<Record>, record);
  g_free(name);
  if (!offered) ClearRecord<Record>(clipboard, record);
  return offered;
}

struct Request {
  bool answered = false;
  bool abandoned = false;  // the caller stopped waiting: the late answer frees the request
  size_t size = 0;
  unsigned char bytes[sizeof(PictureRecord) > sizeof(RawDataRecord) ? sizeof(PictureRecord) : sizeof(RawDataRecord)];
  bool copied = false;
};

void Received(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
  Request* request = static_cast<Request*>(data);
  if (request->abandoned) {
    delete request;
    return;
  }
  request->answered = true;
  if (!selection || selection->length != gint(request->size) || selection->format != 8 || !selection->data) return;
  memcpy(request->bytes, selection->data, request->size);
  request->copied = true;
}

// Whether the selection belongs to a window of this process.
bool OwnedHere(GtkClipboard* clipboard, GdkAtom selection) {
  return gdk_selection_owner_get_for_display(gtk_clipboard_get_display(clipboard), selection) != nullptr;
}

template <typename Record>
bool Read(GtkClipboard* clipboard, GdkAtom selection, Record* out) {
  if (!clipboard || !OwnedHere(clipboard, selection)) return false;
  Request* request = new Request;
  request->size = sizeof(Record);
  gtk_clipboard_request_contents(clipboard, Format<Record>::Target(), Received, request);
  // Our own selection is answered within the call; an answer that did not come
  // now is not ours.
  if (!request->answered) {
    request->abandoned = true;
    return false;
  }
  bool copied = request->copied;
  if (copied) memcpy(out, request->bytes, sizeof(Record));
  delete request;
  // Only the pointer of a record this process offered and still holds is followed.
  return copied && Format<Record>::Bytes(out) && LiveBytes().count(Format<Record>::Bytes(out)) != 0;
}

}  // namespace

bool OfferRawDataRecord(GtkClipboard* clipboard, RawDataRecord* record) { return Offer(clipboard, record); }
bool OfferPictureRecord(GtkClipboard* clipboard, PictureRecord* record) { return Offer(clipboard, record); }
bool ReadRawDataRecord(GtkClipboard* clipboard, GdkAtom selection, RawDataRecord* out) {
  return Read(clipboard, selection, out);
}
bool ReadPictureRecord(GtkClipboard* clipboard, GdkAtom selection, PictureRecord* out) {
  return Read(clipboard, selection, out);
}
