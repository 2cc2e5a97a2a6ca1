// The pixels of the twelve bitmap cursors, drawn as text and packed at compile
// time into their 96-byte records: '#' a black pixel, '.' a white one, ' ' a
// pixel outside the cursor.
#include <array>

#include "windows/cursors/CursorBitmaps.h"

namespace {

using Record = std::array<uint8_t, kCursorBitmapRecordSize>;
// Both the rows of a cursor and the pixels of a row. Pack relies on a row filling a uint16_t
// exactly, so another side would need other word types and other record offsets.
constexpr int kSide = 16;

// The art is 16 rows of 16 characters; any other character stops the build.
constexpr Record Pack(const char (&art)[kSide * kSide + 1], int16_t hotRow, int16_t hotColumn) {
  // Zeroed first because only bytes 0 to 67 are written below; the rest of the 96 must stay zero.
  Record record{};
  for (int row = 0; row < kSide; ++row) {
    uint16_t image = 0, mask = 0;
    for (int column = 0; column < kSide; ++column) {
      // The art is one flat string, its rows joined by the compiler: row 2, column 3 is character
      // 35.
      const char pixel = art[row * kSide + column];
      // The leftmost pixel takes the highest bit: column 0 gives 0x8000 and column 15 gives 1.
      const uint16_t bit = uint16_t(1u << (15 - column));
      // A black pixel needs both bits, a white one only the mask bit, and a space neither. The
      // second row of the first cursor, "   ## #..###    ", becomes image 0x1A70 and mask 0x1BF0,
      // which differ just in the two white pixels. A throw cannot be part of a constant
      // expression, and the constexpr table forces Pack to run at compile time, so a wrong
      // character is a compile error there.
      if (pixel == '#') image |= bit, mask |= bit;
      else if (pixel == '.') mask |= bit;
      else if (pixel != ' ') throw "a cursor pixel is '#', '.' or ' '";
    }
    // High byte first, as the reader in CursorBitmaps.cpp expects: 0x1A70 is stored as 1A 70.
    record[2 * row] = uint8_t(image >> 8);
    record[2 * row + 1] = uint8_t(image);
    // The mask rows start after the 32 image bytes, and the last of them ends at byte 63, just
    // before the hot spot.
    record[32 + 2 * row] = uint8_t(mask >> 8);
    record[33 + 2 * row] = uint8_t(mask);
  }
  // Low byte first, unlike the rows: a hot spot of row 9, column 8 is stored as 09 00 08 00. Going
  // through uint16_t keeps the sign out of the shift.
  record[64] = uint8_t(hotRow), record[65] = uint8_t(uint16_t(hotRow) >> 8);
  record[66] = uint8_t(hotColumn), record[67] = uint8_t(uint16_t(hotColumn) >> 8);
  return record;
}

// The order must be that of CursorBitmap, whose values index this table. A record too many does
// not compile, but one too few would leave a zeroed record at the end. Each art must total 256
// characters, or it does not bind to Pack's parameter; a short row made up for by a long one still
// compiles and shifts the pixels between them. The two numbers after the art are the hot spot's
// row, then its column. The last record has an empty mask, so its cursor shows nothing.
constexpr std::array<Record, kCursorBitmapCount> kRecords = {{
    Pack("       ##       "
         "   ## #..###    "
         "  #..##..#..#   "
         "  #..##..#..# # "
         "   #..#..#..##.#"
         "   #..#..#..#..#"
         " ## #........#.#"
         "#..##..........#"
         "#...#.........# "
         " #............# "
         "  #...........# "
         "  #..........#  "
         "   #.........#  "
         "    #.......#   "
         "     #......#   "
         "     #......#   ",
         9, 8),
    Pack("                "
         "                "
         "                "
         "    ## ## ##    "
         "   #..#..#..##  "
         "   #........#.# "
         "    #.........# "
         "   ##.........# "
         "  #...........# "
         "  #...........# "
         "   #.........#  "
         "    #........#  "
         "     #......#   "
         "     #......#   "
         "                "
         "                ",
         9, 8),
    Pack("                "
         "                "
         "                "
         "   ...    ...   "
         "  ..#.    .#..  "
         " ..##.    .##.. "
         "..###......###.."
         ".##############."
         "..###......###.."
         " ..##.    .##.. "
         "  ..#.    .#..  "
         "   ...    ...   "
         "                "
         "                "
         "                "
         "                ",
         7, 7),
    Pack("      ...       "
         "     ..#..      "
         "    ..###..     "
         "   ..#####..    "
         "   .#######.    "
         "   ....#....    "
         "      .#.       "
         "      .#.       "
         "      .#.       "
         "      .#.       "
         "   ....#....    "
         "   .#######.    "
         "   ..#####..    "
         "    ..###..     "
         "     ..#..      "
         "      ...       ",
         7, 7),
    Pack("        ....... "
         "        .#####. "
         "        ..####. "
         "         ..###. "
         "        ..#.##. "
         "       ..#...#. "
         "      ..#.. ... "
         "     ..#..      "
         "... ..#..       "
         ".#...#..        "
         ".##.#..         "
         ".###..          "
         ".####..         "
         ".#####.         "
         ".......         "
         "                ",
         7, 7),
    Pack(".......         "
         ".#####.         "
         ".####..         "
         ".###..          "
         ".##.#..         "
         ".#...#..        "
         "... ..#..       "
         "     ..#..      "
         "      ..#.. ... "
         "       ..#...#. "
         "        ..#.##. "
         "         ..###. "
         "        ..####. "
         "        .#####. "
         "        ....... "
         "                ",
         7, 7),
    Pack("      ....      "
         "      .##.      "
         "      .##.      "
         "      .##.      "
         "      .##.      "
         "  ... .##. ...  "
         " ..#. .##. .#.. "
         "..##...##...##.."
         ".##############."
         "..##...##...##.."
         " ..#. .##. .#.. "
         "  ... .##. ...  "
         "      .##.      "
         "      .##.      "
         "      .##.      "
         "      ....      ",
         8, 8),
    Pack("       ...      "
         "      ..#..     "
         "     ..###..    "
         "     .#####.    "
         "     ...#...    "
         "       .#.      "
         "........#......."
         ".##############."
         ".##############."
         "........#......."
         "       .#.      "
         "     ...#...    "
         "     .#####.    "
         "     ..###..    "
         "      ..#..     "
         "       ...      ",
         8, 8),
    Pack("      ##        "
         "     #..#       "
         "     #..#       "
         "     #..#       "
         "     #..###     "
         "     #..#..###  "
         "  ## #..#..#..# "
         " #..##........# "
         " #...#........# "
         "  #...........# "
         "  #...........# "
         "   #..........# "
         "   #.........#  "
         "    #........#  "
         "    #........#  "
         "    ##########  ",
         0, 7),
    Pack("  .......       "
         " ..#####..      "
         "..##...##..     "
         ".##..#..##.     "
         ".#...#...#.     "
         ".#.#####.#.     "
         ".#...#...#.     "
         ".##..#..##.     "
         "..##...##...    "
         " ..#####.##..   "
         "  .......###..  "
         "        ..###.. "
         "         ..###.."
         "          ..###."
         "           ..#.."
         "            ... ",
         5, 5),
    Pack("  .......       "
         " ..#####..      "
         "..##...##..     "
         ".##.....##.     "
         ".#.......#.     "
         ".#.#####.#.     "
         ".#.......#.     "
         ".##.....##.     "
         "..##...##...    "
         " ..#####.##..   "
         "  .......###..  "
         "        ..###.. "
         "         ..###.."
         "          ..###."
         "           ..#.."
         "            ... ",
         5, 5),
    Pack("                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                "
         "                ",
         0, 0),
}};
// Callers may step from record to record by adding 96 to a byte pointer, which holds only while
// the arrays have no padding: 12 records must take exactly 1152 bytes.
static_assert(sizeof(kRecords) == kCursorBitmapCount * kCursorBitmapRecordSize,
              "the records follow one another 96 bytes apart");

}  // namespace

// The pointer leads into constant static data, so it stays valid for the whole run and must not be
// freed or written through.
const uint8_t* CursorBitmapRecords() { return kRecords[0].data(); }

// The index is not checked, so the argument must be one of the enumerators. kMagnifyLarger, for
// example, is 9 and gives the record at byte 864.
const uint8_t* CursorBitmapRecord(CursorBitmap which) { return kRecords[size_t(which)].data(); }
