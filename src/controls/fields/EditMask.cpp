// The mask matcher and the masked input filter (see EditMask.h).
#include "controls/fields/EditMask.h"

#include <algorithm>

namespace {

// Bytes of the character at i: a lead byte and the continuation bytes that
// actually follow it; anything else is one byte.
size_t CharacterBytes(const std::string& s, size_t i) {
  unsigned char lead = static_cast<unsigned char>(s[i]);
  size_t want = lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Bytes from 0xF8 up miss the four-byte range but pass the 0xE0 test, which would give them
  // three; they lead no valid sequence, so they count alone.
  if (lead >= 0xF8) want = 1;
  size_t n = 1;
  while (n < want && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

std::string CharacterAt(const std::string& s, size_t i) { return s.substr(i, CharacterBytes(s, i)); }

bool IsDigit(const std::string& ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }
bool IsLetter(const std::string& ch) {
  return ch.size() == 1 && ((ch[0] >= 'A' && ch[0] <= 'Z') || (ch[0] >= 'a' && ch[0] <= 'z'));
}
// ch must not be empty. The unsigned cast keeps bytes above 127 from comparing as negative, and so
// as control characters, where char is signed.
bool IsControl(const std::string& ch) {
  unsigned char c = static_cast<unsigned char>(ch[0]);
  return c < 32 || c == 127;
}
// The mask characters that end a literal run. Separators and the backslash are left out, since the
// run can spell those out.
bool IsPlaceholderOrSwitch(const std::string& ch) {
  return ch.size() == 1 && std::string("#&9<>?ACa~").find(ch[0]) != std::string::npos;
}

std::string AsciiCase(const std::string& ch, bool upper) {
  if (ch.size() != 1) return ch;
  char c = ch[0];
  if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return std::string(1, c);
}

enum class CaseMode { kNone, kUpper, kLower };

std::string Convert(const std::string& ch, CaseMode mode, const EditMaskEnvironment& env) {
  if (mode == CaseMode::kUpper) return env.upper ? env.upper(ch) : AsciiCase(ch, true);
  if (mode == CaseMode::kLower) return env.lower ? env.lower(ch) : AsciiCase(ch, false);
  return ch;
}

// The separator a mask character stands for, or nil.
const std::string* SeparatorOf(const std::string& maskChar, const EditMaskEnvironment& env) {
  if (maskChar == ",") return &env.thousands;
  if (maskChar == ".") return &env.decimal;
  if (maskChar == "/") return &env.date;
  if (maskChar == ":") return &env.time;
  return nullptr;
}

// An empty separator gives an empty string, which equals no text character.
std::string FirstCharacter(const std::string& s) { return s.empty() ? std::string() : CharacterAt(s, 0); }

}  // namespace

int32_t Utf8CharacterCount(const std::string& text) {
  int32_t count = 0;
  for (size_t i = 0; i < text.size(); i += CharacterBytes(text, i)) ++count;
  return count;
}

// A negative index gives 0 and one past the end gives the text's size, so the result can go
// straight to substr.
size_t Utf8ByteOffset(const std::string& text, int32_t index) {
  size_t i = 0;
  for (int32_t n = 0; n < index && i < text.size(); ++n) i += CharacterBytes(text, i);
  return i;
}

// Walks text and mask with two cursors. Each pass uses up one mask character, but a text character
// only when take is set, so an optional placeholder can be skipped. With mask "99/99" and text
// "1/2", the second 9 is passed over and the slash is then tried against "/".
EditMaskMatch MatchEditMask(const std::string& text, const std::string& mask, const EditMaskEnvironment& env) {
  EditMaskMatch result;
  size_t ti = 0, mi = 0;
  bool ok = true, take = true;
  CaseMode mode = CaseMode::kNone;
  while (ti < text.size()) {
    ok = mode != CaseMode::kNone;
    take = true;
    const std::string original = CharacterAt(text, ti);
    std::string ch = Convert(original, mode, env);
    if (mi < mask.size()) {
      std::string m = CharacterAt(mask, mi);
      bool literal = false;
      if (m == "\\") {
        if (mi + 1 >= mask.size()) {
          ok = false;
        } else {
          // mi now rests on the escaped character, so the common step at the end of the pass moves
          // beyond it.
          mi += 1;
          m = CharacterAt(mask, mi);
          literal = true;
        }
      }
      if (literal || m.size() != 1 || std::string("#9?Aa&C<>,./:\\~").find(m[0]) == std::string::npos) {
        if (original == m) ok = true;
      } else if (m == "#") {
        ok = IsDigit(ch);
      } else if (m == "9") {
        ok = true;
        take = IsDigit(ch);
      } else if (m == "?") {
        ok = IsLetter(ch);
      } else if (m == "A") {
        if (IsLetter(ch) || IsDigit(ch)) ok = true;
      } else if (m == "a") {
        ok = true;
        take = IsLetter(ch) || IsDigit(ch);
      } else if (m == "&" || m == "C") {
        ok = true;
        take = !IsControl(ch);
      } else if (m == "<" || m == ">") {
        // A switch consumes no text: the same character comes round again and is converted under
        // the new mode, so ">A" turns "b" into "B".
        mode = m == "<" ? CaseMode::kLower : CaseMode::kUpper;
        ok = true;
        take = false;
      } else if (m == "~") {
        result.fits = false;
        result.reservedTilde = true;
        return result;
      } else if (const std::string* separator = SeparatorOf(m, env)) {
        if (original == FirstCharacter(*separator)) {
          ok = true;
          ch = original;
        }
      }
    }
    if (!ok) {
      result.fits = false;
      return result;
    }
    if (mi < mask.size()) mi += CharacterBytes(mask, mi);
    if (take) {
      result.accepted += ch;
      // Steps by the original's bytes, because a converted character may have another length.
      ti += CharacterBytes(text, ti);
    }
  }
  // Empty text skips the loop with both flags still true, so a mask's leading literals are offered
  // at once. For "##/##" and "12" the run is the date separator.
  if (ok && take) {
    while (mi < mask.size()) {
      std::string m = CharacterAt(mask, mi);
      if (IsPlaceholderOrSwitch(m)) break;
      if (const std::string* separator = SeparatorOf(m, env)) {
        result.literals += *separator;
      } else if (m == "\\") {
        if (mi + 1 >= mask.size()) break;
        mi += 1;
        result.literals += CharacterAt(mask, mi);
      } else {
        result.literals += m;
      }
      mi += CharacterBytes(mask, mi);
    }
  }
  result.fits = ok;
  return result;
}

EditMaskOutcome FilterEditMaskInput(const EditMaskInput& input, const std::string& mask,
                                    const EditMaskEnvironment& env) {
  EditMaskOutcome out;
  const int32_t count = Utf8CharacterCount(input.text);
  const int32_t start = std::clamp(input.start, 0, count);
  const int32_t length = std::clamp(input.length, 0, count - start);
  // pos is 1-based from here on; the byte offset and the caret take pos - 1.
  int32_t pos = std::clamp(input.position, 0, count) + 1;
  std::string candidate = input.text;
  if (length != 0) {
    candidate = input.text.substr(0, Utf8ByteOffset(input.text, start)) +
                input.text.substr(Utf8ByteOffset(input.text, start + length));
    if (input.paneSelectionLength == 0) pos = start + 1;
  }
  if (length == 0 && input.insertion.empty() && !input.newMask) return out;
  // A removal may have left the candidate shorter than pos; one past its last character means
  // append.
  pos = std::min(pos, Utf8CharacterCount(candidate) + 1);
  if (!input.insertion.empty()) {
    size_t at = Utf8ByteOffset(candidate, pos - 1);
    candidate = candidate.substr(0, at) + input.insertion + candidate.substr(at);
  }
  // The whole candidate is matched again, since an edit in the middle shifts later characters onto
  // other mask positions.
  EditMaskMatch match = MatchEditMask(candidate, mask, env);
  if (match.reservedTilde) {
    out.reservedTilde = true;
    return out;
  }
  const bool maskChange = input.newMask;
  if (!match.fits) {
    out.misfit = true;
    out.candidate = candidate;
    // With mask "##" and candidate "1x", "1" is accepted and the misfit position is 2.
    out.misfitPosition = Utf8CharacterCount(match.accepted) + 1;
    if (!maskChange) return out;
  }
  int32_t caret = pos - 1;
  int32_t advance = 0;
  std::string text = match.accepted;
  // A pure deletion gets no literal run; otherwise deleting the slash of "12/" under "##/##" would
  // put it straight back.
  if (!(length > 0 && input.insertion.empty())) {
    text += match.literals;
    // Typing "2" after "1" under "##/##" gives "12/": caret 1 plus an advance of 2 lands behind
    // the slash.
    advance = Utf8CharacterCount(match.literals) + Utf8CharacterCount(input.insertion);
  }
  const int32_t newCount = Utf8CharacterCount(text);
  out.applied = true;
  out.text = text;
  if (input.selectInserted) {
    out.selectionStart = std::min(caret, newCount);
    out.selectionLength = std::min(advance, newCount - out.selectionStart);
  } else {
    out.selectionStart = std::min(caret + advance, newCount);
  }
  return out;
}
