// The version record of the image ('VERS' id 0): six numbers and three strings,
// read once and kept for the life of the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct VersionRecord {
  // In property order: major, minor, bug, stage code, non-release, region.
  int32_t numbers[6];
  // Short version, long version, package information (UTF-8).
  string strings[3];
};

// Parses the bytes: six little-endian u32 w0..w5, then three counted strings s1..s3.
// The numbers map to {w0, w1, w2, w4, w3, w5}. False (and nothing set) when the
// bytes are shorter than the record says.
bool ParseVersionRecord(const void* data, size_t size, VersionRecord* out);

// The image's version record, or nil when it has none or a malformed one.
const VersionRecord* GetVersionResource();
