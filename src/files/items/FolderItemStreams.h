// The stream objects a FolderItem hands out around its byte streams. Each
// wrapper takes the byte stream over; nil gives nil.
#pragma once

#include "runtime/objects/RuntimeObject.h"

class RandomAccessMechanism;

RuntimeObject* WrapTextInputStream(RandomAccessMechanism* stream);
RuntimeObject* WrapTextOutputStream(RandomAccessMechanism* stream);
RuntimeObject* WrapBinaryStream(RandomAccessMechanism* stream);
// Moves the stream's position to its end (for appending); false when it could not.
bool PositionAtEnd(RandomAccessMechanism* stream);
