// The choice of a picture file's reader and the graphics layer's hooks.
#include "files/items/PictureFiles.h"

#include <cstdio>

#include "runtime/strings/UStr.h"

namespace {

// Chooses a picture reader from a path, by its ending and failing that by the file's first two
// bytes, and separately holds the one set of graphics hooks. The hooks start out null.
PictureFileHooks gHooks = {};

struct Ending {
  const char* text;
  int32_t kind;
};
// In the order they are tried.
constexpr Ending kEndings[] = {
    {".xpm", kPictureKindXPM},  {".xbm", kPictureKindXBM},   {".jpg", kPictureKindJPEG},
    {".jpeg", kPictureKindJPEG}, {".png", kPictureKindPNG},  {".tif", kPictureKindTIFF},
    {".tiff", kPictureKindTIFF}, {".gif", kPictureKindGIF},  {".pict", kPictureKindPICT},
    {".pct", kPictureKindPICT},
};

bool EndsWith(const std::string& path, const char* ending) {
  size_t n = std::char_traits<char>::length(ending);
  // The size test must come first, or the subtraction would point before the path's start.
  return path.size() >= n && ustrcasecmpASCII(path.c_str() + path.size() - n, ending) == 0;
}

bool StartsWithBM(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char head[2] = {};
  // A file shorter than two bytes fails the count.
  bool bm = fread(head, 1, 2, f) == 2 && head[0] == 'B' && head[1] == 'M';
  fclose(f);
  return bm;
}

}  // namespace

int32_t PictureKindForFile(const std::string& path) {
  // A known ending decides without the file being opened.
  for (const Ending& e : kEndings)
    if (EndsWith(path, e.text)) return e.kind;
  return StartsWithBM(path) ? kPictureKindBMP : kPictureKindNone;
}

void SetPictureFileHooks(const PictureFileHooks& hooks) { gHooks = hooks; }
const PictureFileHooks& GetPictureFileHooks() { return gHooks; }
