// The stream objects of FolderItems: the text and binary stream classes'
// constructors over a byte stream.
#include "files/items/FolderItemStreams.h"

#include "files/streams/BinaryStream.h"
#include "files/streams/TextStreams.h"
#include "runtime/support/RandomAccessMechanism.h"

// A file that could not be opened gives no stream object at all.
RuntimeObject* WrapTextInputStream(RandomAccessMechanism* stream) {
  return stream ? NewTextInputStream(stream) : nullptr;
}
RuntimeObject* WrapTextOutputStream(RandomAccessMechanism* stream) {
  return stream ? NewTextOutputStream(stream) : nullptr;
}
RuntimeObject* WrapBinaryStream(RandomAccessMechanism* stream) { return stream ? NewBinaryStream(stream) : nullptr; }

bool PositionAtEnd(RandomAccessMechanism* stream) {
  int64_t length = stream->Length();
  return length >= 0 && stream->SetPosition(uint64_t(length));
}
