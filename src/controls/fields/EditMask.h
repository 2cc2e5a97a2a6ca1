// The input mask of edit fields as plain code: the matcher that fits a whole
// text to a mask, and the filter that decides what a typed key (or a new mask)
// does to a masked field's text and caret. Texts and masks are UTF-8, matched
// a character (code point) at a time; the locale's separators and the case
// conversions come in from the caller, so nothing here reads the locale or GTK.
#pragma once

#include <cstdint>
#include <string>

struct EditMaskEnvironment {
  // Only the first character of each separator is matched; the literal run
  // after the accepted text carries the whole separator.
  std::string thousands = ",";
  std::string decimal = ".";
  std::string date = "/";
  std::string time = ":";
  // One character converted; nil leaves ASCII letters to the built-in mapping.
  std::string (*upper)(const std::string& character) = nullptr;
  std::string (*lower)(const std::string& character) = nullptr;
};

struct EditMaskMatch {
  bool fits = true;          // the whole text fits
  bool reservedTilde = false;  // the text reached a '~' (the caller raises)
  std::string accepted;      // the part that fits, converted by the case switches
  std::string literals;      // the literal run the mask expects next (only when it fits)
};

EditMaskMatch MatchEditMask(const std::string& text, const std::string& mask, const EditMaskEnvironment& environment);

// One edit of a masked field, in characters: the length characters from start
// are replaced by insertion (empty for a deletion), inserted at position. A
// new mask re-applies itself as an edit with no length and no insertion,
// marked as such: a key that removes nothing (Backspace at the start, Delete
// at the end) looks the same but changes nothing.
struct EditMaskInput {
  std::string text;         // the field's whole text
  int32_t start = 0;
  int32_t length = 0;
  int32_t position = 0;     // where the insertion goes
  std::string insertion;
  int32_t paneSelectionLength = 0;
  bool selectInserted = false;
  bool newMask = false;
};

struct EditMaskOutcome {
  // False: the key is refused and text and caret stay as they were.
  bool applied = false;
  bool reservedTilde = false;
  std::string text;  // the new text when applied
  int32_t selectionStart = 0;
  int32_t selectionLength = 0;
  // When the candidate does not fit: it, and the 1-based position of its first misfit.
  bool misfit = false;
  std::string candidate;
  int32_t misfitPosition = 0;
};

// A typed key or deletion whose result does not fit is refused whole (so one
// wrong key never cuts good text away), and one that neither removes nor
// inserts anything is not applied; only a mask change re-matches the text as
// it stands and keeps the part that fits plus the literal run. The caret never
// lies past the end of the new text.
EditMaskOutcome FilterEditMaskInput(const EditMaskInput& input, const std::string& mask,
                                    const EditMaskEnvironment& environment);

// Characters (code points) of a UTF-8 text; a stray byte counts as one.
int32_t Utf8CharacterCount(const std::string& text);
// The byte offset of character index (clamped to the text).
size_t Utf8ByteOffset(const std::string& text, int32_t index);
