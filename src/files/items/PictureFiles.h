// Pictures read from and written to files: the choice of reader by a file's name
// and first bytes, and the hooks through which the graphics layer, which owns the
// Picture class and its pixels, decodes and encodes them for this layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RuntimeObject;

// The reader of a picture file (PictureKindForFile).
enum PictureKind : int32_t {
  kPictureKindNone = 0,
  kPictureKindPNG = 150,
  kPictureKindJPEG = 151,
  kPictureKindPICT = 200,
  kPictureKindBMP = 350,
  kPictureKindXPM = 400,
  kPictureKindXBM = 401,
  kPictureKindGIF = 402,
  kPictureKindTIFF = 403,
};

// The kind by the path's ending (compared without regard to case); else BMP when
// the file starts with "BM"; else none (also when the file cannot be opened).
int32_t PictureKindForFile(const std::string& path);

// Each answers a new Picture object with one reference, or nil; encodeBMP answers
// false for a picture without pixels. Until the graphics layer registers, every
// picture file reads as nil and none is written.
struct PictureFileHooks {
  RuntimeObject* (*loadWithPixbuf)(const char* path);  // PNG, JPEG, XBM, GIF, TIFF
  RuntimeObject* (*loadXPM)(const char* path);
  RuntimeObject* (*decodeBMP)(const uint8_t* file, size_t size);
  // The whole 24-bit BMP file of the picture's pixels.
  bool (*encodeBMP)(RuntimeObject* picture, std::vector<uint8_t>* file);
  int64_t maxBMPFileSize;  // larger files are refused before they are read
};
void SetPictureFileHooks(const PictureFileHooks& hooks);
const PictureFileHooks& GetPictureFileHooks();
