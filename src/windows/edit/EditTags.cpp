// Styles of the GTK edit pane as text tags of its buffer: flag tags ("bold",
// "italic", "underline"), value tags named by prefix and value ("fontName"
// + family, "fontSize" + GTK size, "foregroundColor" + 12 hex digits), and
// the three alignment tags. Value tags are made on first use and never
// deleted. Only a styled multi-line pane takes character styles.

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "graphics/UIFont.h"
#include "runtime/strings/UStr.h"
#include "windows/edit/EditInternals.h"

namespace {

// Writes character styles and paragraph alignment into the buffer as tags, and reads them back
// from the tags' names rather than from their GTK properties. The setters turn a selection or a
// character range into two iterators and pass these to SetFlagTag, PutValueTag or
// ApplyAlignmentTag; the getters take the same way to TagCoversRange or CommonTagValue.
// ForEachStyleSegment instead walks the whole text and hands its caller one stretch of equal tags
// after another. Whatever changes tags here also sets mStylesDirty, which makes RebuildRuns drop
// its cached runs before they are next used.
constexpr const char* kFontPrefix = "fontName";
constexpr const char* kSizePrefix = "fontSize";
constexpr const char* kColorPrefix = "foregroundColor";
constexpr const char* kBlack = "000000000000";

// A tag made without a name has a null one and matches no prefix. Only the prefix's own length is
// compared, so any value may follow it.
bool HasPrefix(const char* name, const char* prefix) {
  return name && ustrncasecmpASCII(name, prefix, strlen(prefix)) == 0;
}

const char* TagName(GtkTextTag* tag) { return tag->name; }

// Four hex digits a channel keep all 16 bits: red 65535, green 32896, blue 0 gives "FFFF80800000".
// That is 12 characters and a terminator, which fit the array.
std::string ColorValue(const RGBColor& c) {
  char text[16];
  snprintf(text, sizeof text, "%04X%04X%04X", unsigned(c.red), unsigned(c.green), unsigned(c.blue));
  return text;
}

// The reverse of ColorValue: "FFFF80800000" is cut at 0, 4 and 8 into 65535, 32896 and 0. The
// length test comes first because substr throws when asked to start past the end of the value.
RGBColor ParseColorValue(const std::string& value) {
  auto channel = [&](size_t at) {
    return uint16_t(strtoul(value.substr(at, 4).c_str(), nullptr, 16));
  };
  if (value.size() < 12) return RGBColor{};
  return RGBColor{channel(0), channel(4), channel(8)};
}

// Brings 16-bit channels down to 8 bits: 65535 / 257 is 255 and 32896 / 257 is 128, so the colour
// "FFFF80800000" packs to 0xFF8000.
uint32_t PackColor(const RGBColor& c) { return uint32_t(c.red / 257) << 16 | uint32_t(c.green / 257) << 8 | (c.blue / 257); }

// Called by GTK for each tag of the table. The untyped data must be exactly the nested pair that
// RemoveTagsWithPrefixes builds: the vector to fill, then the prefixes and their count. Returning
// at the first match keeps a tag from being collected twice.
void CollectWithPrefixes(GtkTextTag* tag, gpointer data) {
  auto* found = static_cast<std::pair<std::vector<GtkTextTag*>*, std::pair<const char* const*, int>>*>(data);
  const char* name = TagName(tag);
  for (int i = 0; i < found->second.second; ++i)
    if (HasPrefix(name, found->second.first[i])) {
      found->first->push_back(tag);
      return;
    }
}

// The value of the first tag at the iterator whose name has the prefix; false when none.
bool ValueAt(const GtkTextIter* at, const char* prefix, std::string* value) {
  GSList* tags = gtk_text_iter_get_tags(at);
  bool found = false;
  for (GSList* t = tags; t; t = t->next) {
    const char* name = TagName(GTK_TEXT_TAG(t->data));
    if (HasPrefix(name, prefix)) {
      *value = name + strlen(prefix);
      found = true;
      break;
    }
  }
  // The list's cells belong to the caller, the tags in it do not: only the cells are freed.
  g_slist_free(tags);
  return found;
}

}  // namespace

// Offsets past the text stop at its end: start 3 and length 10 in a text of five characters give 3
// to 5. Callers make sure first that there is a buffer.
void EditControlGTK::GetRangeIters(int32_t start, int32_t length, GtkTextIter* s, GtkTextIter* e) {
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, s, start);
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, e, start + length);
}

// False when nothing is selected; both iterators then stand at the caret. The selection setters
// take that as nothing to do.
bool EditControlGTK::GetSelIters(GtkTextIter* s, GtkTextIter* e) {
  return gtk_text_buffer_get_selection_bounds(mTextBuffer, s, e);
}

// With a bare caret the range grows to the one character after it, so the getters tell that
// character's style. At the end of the text there is none, and the range stays empty.
void EditControlGTK::GetterIters(GtkTextIter* s, GtkTextIter* e) {
  if (!gtk_text_buffer_get_selection_bounds(mTextBuffer, s, e)) gtk_text_iter_forward_char(e);
}

// Goes by the tag table, not by the text: a tag with a matching name is taken off the range
// whether or not it occurs there, so the range need not be searched first. The tags stay in the
// table, ready for PutValueTag to find again.
void EditControlGTK::RemoveTagsWithPrefixes(const char* const* prefixes, int count, GtkTextIter* s, GtkTextIter* e) {
  if (!mTextBuffer) {
    ReportFailedAssertion("Common/Linux/EditControlGTK", 1296, "IsMultiline()");
    return;
  }
  mStylesDirty = true;
  std::vector<GtkTextTag*> tags;
  auto data = std::make_pair(&tags, std::make_pair(prefixes, count));
  gtk_text_tag_table_foreach(gtk_text_buffer_get_tag_table(mTextBuffer), CollectWithPrefixes, &data);
  for (GtkTextTag* tag : tags) gtk_text_buffer_remove_tag(mTextBuffer, tag, s, e);
}

// Replaces whatever value of this kind the range had. Prefix "fontSize" with value "12" takes
// every "fontSize" tag off the range, then applies "fontSize12", made now if the table lacks it.
// Without the removal two sizes could lie on one character. Changing tags leaves the number of
// characters alone, so s and e still hold for the last step.
void EditControlGTK::PutValueTag(const char* prefix, const std::string& value, const char* property, GtkTextIter* s,
                                 GtkTextIter* e) {
  mStylesDirty = true;
  std::string name = prefix + value;
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(mTextBuffer);
  GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str());
  const char* prefixes[] = {prefix};
  RemoveTagsWithPrefixes(prefixes, 1, s, e);
  if (!tag) {
    // The prefix is compared by address, so callers must pass the constants above. An equal text
    // from elsewhere would end in the last branch, which hands GTK a string where the size
    // property needs an int.
    if (prefix == kSizePrefix) {
      // The size property counts in Pango units: 12 becomes 12 * 1024 = 12288.
      tag = gtk_text_buffer_create_tag(mTextBuffer, name.c_str(), property, atoi(value.c_str()) * PANGO_SCALE, nullptr);
    } else if (prefix == kColorPrefix) {
      RGBColor c = ParseColorValue(value);
      // The leading 0 is the pixel field; the colour is in the other three. GObject copies the
      // structure into the tag, so a local one will do.
      GdkColor color = {0, c.red, c.green, c.blue};
      tag = gtk_text_buffer_create_tag(mTextBuffer, name.c_str(), property, &color, nullptr);
    } else {
      tag = gtk_text_buffer_create_tag(mTextBuffer, name.c_str(), property, value.c_str(), nullptr);
    }
  }
  gtk_text_buffer_apply_tag(mTextBuffer, tag, s, e);
}

// True only if every character from s to e has the tag. With bold on 2 to 8, the next toggle after
// 3 is at 8: the range 3 to 6 is covered, 3 to 9 is not. The walk uses a copy, so the caller's
// iterator stays put.
bool EditControlGTK::TagCoversRange(GtkTextTag* tag, const GtkTextIter* s, const GtkTextIter* e) {
  if (!tag || !gtk_text_iter_has_tag(s, tag)) return false;
  GtkTextIter toggle = *s;
  gtk_text_iter_forward_to_tag_toggle(&toggle, tag);
  return gtk_text_iter_compare(&toggle, e) >= 0;
}

// Walks the range from one tag toggle to the next: each stretch between two
// toggles carries the same tags, so one look per stretch tells all its characters.
std::string EditControlGTK::CommonTagValue(const char* prefix, const std::string& fallback, GtkTextIter* s,
                                           GtkTextIter* e) {
  // Three answers are possible: the one value the range shares, the fallback when the range is
  // empty or bears no such tag, and an empty string for differing values. Callers test for the
  // last with empty(), so no real value may be empty.
  if (!mTextBuffer || gtk_text_iter_compare(s, e) >= 0) return fallback;
  bool remembered = false;
  std::string value, answer = fallback;
  GtkTextIter at = *s;
  while (gtk_text_iter_compare(&at, e) < 0) {
    std::string here;
    if (ValueAt(&at, prefix, &here)) {
      if (!remembered) remembered = true, value = answer = here;
      else if (!SameFontName(here, value)) return std::string();
    } else {
      // A stretch without a tag counts as having the fallback. With black as fallback, red
      // followed by untagged text is mixed, while a black tag followed by untagged text is still
      // black.
      if (remembered && !SameFontName(value, fallback)) return std::string();
      remembered = true;
      value = fallback;
    }
    // A null tag stops at toggles of every tag, so a stop may be no more than bold ending; the
    // value then compares equal and the walk goes on.
    if (!gtk_text_iter_forward_to_tag_toggle(&at, nullptr)) break;
  }
  return answer;
}

// Given in the form used in tag names, as is DefaultSizeValue, because CommonTagValue compares it
// directly with values cut from those names.
std::string EditControlGTK::DefaultFontValue() {
  string name = mTextStyle.fontName;
  return ResolveFontName(name, true).CString();
}

std::string EditControlGTK::DefaultSizeValue() { return std::to_string(ConvertFontSize(mTextStyle.size, true)); }

void EditControlGTK::SetFlagTag(GtkTextTag* tag, bool on, GtkTextIter* s, GtkTextIter* e) {
  mStylesDirty = true;
  if (on) gtk_text_buffer_apply_tag(mTextBuffer, tag, s, e);
  else gtk_text_buffer_remove_tag(mTextBuffer, tag, s, e);
}

void EditControlGTK::SetFontOver(const string& name, GtkTextIter* s, GtkTextIter* e) {
  string family = name;
  // GTK takes family names in UTF-8 only.
  PutValueTag(kFontPrefix, ToolkitText(ResolveFontName(family, true)), "family", s, e);
}

// The tag is named by the converted size, so sizes that convert to the same GTK size share one
// tag.
void EditControlGTK::SetSizeOver(int32_t size, GtkTextIter* s, GtkTextIter* e) {
  PutValueTag(kSizePrefix, std::to_string(ConvertFontSize(size, true)), "size", s, e);
}

void EditControlGTK::SetColorOver(const RGBColor& color, GtkTextIter* s, GtkTextIter* e) {
  PutValueTag(kColorPrefix, ColorValue(color), "foreground-gdk", s, e);
}

// An empty name means that the range has more than one font. Otherwise the value is converted back
// from the form SetFontOver stored.
string EditControlGTK::FontOver(GtkTextIter* s, GtkTextIter* e) {
  std::string value = CommonTagValue(kFontPrefix, DefaultFontValue(), s, e);
  if (value.empty()) return string();
  string name(value.c_str(), uint32_t(value.size()), kEncodingUTF8);
  return ResolveFontName(name, false);
}

// Answers 0 for a range of differing sizes.
int32_t EditControlGTK::SizeOver(GtkTextIter* s, GtkTextIter* e) {
  std::string value = CommonTagValue(kSizePrefix, DefaultSizeValue(), s, e);
  return value.empty() ? 0 : ConvertFontSize(int32_t(strtoul(value.c_str(), nullptr, 10)), false);
}

// Differing colours give the default RGBColor, so only mixed can tell them from a range that
// really has that colour. Pass null where the difference does not matter.
RGBColor EditControlGTK::ColorOver(GtkTextIter* s, GtkTextIter* e, bool* mixed) {
  std::string value = CommonTagValue(kColorPrefix, kBlack, s, e);
  if (mixed) *mixed = value.empty();
  return value.empty() ? RGBColor{} : ParseColorValue(value);
}

// The selection setters.
#define VQ_SELECTION_FLAG_SETTER(Name, tag)                   \
  void EditControlGTK::Name(bool on) {                         \
    GtkTextIter s, e;                                          \
    if (!IsStyled() || !GetSelIters(&s, &e)) return;           \
    SetFlagTag(tag, on, &s, &e);                               \
  }
// Only selected characters are changed: at a bare caret GetSelIters answers false and nothing is
// kept for text typed later.
VQ_SELECTION_FLAG_SETTER(SetSelBold, mBoldTag)
VQ_SELECTION_FLAG_SETTER(SetSelItalic, mItalicTag)
VQ_SELECTION_FLAG_SETTER(SetSelUnderline, mUnderlineTag)
#undef VQ_SELECTION_FLAG_SETTER

void EditControlGTK::SetSelPlain() {
  GtkTextIter s, e;
  if (!mTextBuffer || !GetSelIters(&s, &e)) return;
  // Whole tag names serve as prefixes here. Font, size and colour tags do not match and stay on
  // the text.
  static const char* const kFlags[] = {"bold", "italic", "underline"};
  RemoveTagsWithPrefixes(kFlags, 3, &s, &e);
}

void EditControlGTK::SetSelTextFont(const string& name) {
  GtkTextIter s, e;
  // The order of the tests matters: GetSelIters uses the buffer, which a one-line pane does not
  // have.
  if (IsStyled() && GetSelIters(&s, &e)) SetFontOver(name, &s, &e);
}

void EditControlGTK::SetSelTextSize(int32_t size) {
  GtkTextIter s, e;
  if (IsStyled() && GetSelIters(&s, &e)) SetSizeOver(size, &s, &e);
}

void EditControlGTK::SetSelTextColor(const RGBColor& color) {
  GtkTextIter s, e;
  if (IsStyled() && GetSelIters(&s, &e)) SetColorOver(color, &s, &e);
}

// A selection that is only partly bold answers false, just as one with no bold at all.
#define VQ_SELECTION_FLAG_GETTER(Name, tag)     \
  bool EditControlGTK::Name() {                  \
    if (!IsStyled()) return false;               \
    GtkTextIter s, e;                            \
    GetterIters(&s, &e);                         \
    return TagCoversRange(tag, &s, &e);          \
  }
VQ_SELECTION_FLAG_GETTER(GetSelBold, mBoldTag)
VQ_SELECTION_FLAG_GETTER(GetSelItalic, mItalicTag)
VQ_SELECTION_FLAG_GETTER(GetSelUnderline, mUnderlineTag)
#undef VQ_SELECTION_FLAG_GETTER

string EditControlGTK::GetSelTextFont() {
  if (!mTextBuffer) {
    string name = DefaultFontValue().c_str();
    return ResolveFontName(name, false);
  }
  GtkTextIter s, e;
  GetterIters(&s, &e);
  return FontOver(&s, &e);
}

int32_t EditControlGTK::GetSelTextSize() {
  // Converting there and back gives the size the same rounding as one read from a tag, so both
  // kinds of pane answer alike.
  if (!mTextBuffer) return ConvertFontSize(ConvertFontSize(mTextStyle.size, true), false);
  GtkTextIter s, e;
  GetterIters(&s, &e);
  return SizeOver(&s, &e);
}

void EditControlGTK::GetSelTextColor(RGBColor* out) {
  *out = RGBColor{};
  if (!mTextBuffer) return;
  GtkTextIter s, e;
  GetterIters(&s, &e);
  *out = ColorOver(&s, &e, nullptr);
}

// The range setters and getters of the styled-text interface. A negative
// start or length names no character: setters change nothing and getters
// answer as over no character, as the run store does (GTK would otherwise
// take the two ends in either order).
namespace {
bool NamesCharacters(int32_t start, int32_t length) { return start >= 0 && length >= 0; }
}  // namespace

// Any flag other than 0 turns the style on. A length of 0 is let through, but then the range is
// empty and the setter tags nothing.
#define VQ_RANGE_FLAG(Setter, Getter, tag)                                             \
  void EditControlGTK::Setter(int32_t start, int32_t length, uint8_t flag) {           \
    if (!IsStyled() || !NamesCharacters(start, length)) return;                        \
    GtkTextIter s, e;                                                                  \
    GetRangeIters(start, length, &s, &e);                                              \
    SetFlagTag(tag, flag != 0, &s, &e);                                                \
  }                                                                                    \
  bool EditControlGTK::Getter(int32_t start, int32_t length, uint8_t* mixed) {         \
    if (mixed) *mixed = false;                                                         \
    if (!IsStyled() || !NamesCharacters(start, length)) return false;                  \
    GtkTextIter s, e;                                                                  \
    GetRangeIters(start, length, &s, &e);                                              \
    return TagCoversRange(tag, &s, &e);                                                \
  }
VQ_RANGE_FLAG(SetStyleBold, GetStyleBold, mBoldTag)
VQ_RANGE_FLAG(SetStyleItalic, GetStyleItalic, mItalicTag)
VQ_RANGE_FLAG(SetStyleUnderline, GetStyleUnderline, mUnderlineTag)
#undef VQ_RANGE_FLAG

void EditControlGTK::SetStyleFont(int32_t start, int32_t length, const string& name) {
  if (!IsStyled() || !NamesCharacters(start, length)) return;
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  SetFontOver(name, &s, &e);
}

void EditControlGTK::SetStyleSize(int32_t start, int32_t length, int32_t size) {
  if (!IsStyled() || !NamesCharacters(start, length)) return;
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  SetSizeOver(size, &s, &e);
}

void EditControlGTK::SetStyleColor(int32_t start, int32_t length, uint32_t color) {
  if (!IsStyled() || !NamesCharacters(start, length)) return;
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  SetColorOver(RGBFromColor(color), &s, &e);
}

string EditControlGTK::GetStyleFont(int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = false;
  if (!IsStyled() || !NamesCharacters(start, length)) return string();
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  // A start at or past the end of the text leaves an empty range, for which the pane's default
  // font is the answer; GetStyleSize answers with the default size in the same way.
  return FontOver(&s, &e);
}

int32_t EditControlGTK::GetStyleSize(int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = false;
  if (!IsStyled() || !NamesCharacters(start, length)) return 0;
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  return SizeOver(&s, &e);
}

uint32_t EditControlGTK::GetStyleColor(int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = false;
  if (!IsStyled() || !NamesCharacters(start, length)) return 0;
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  bool isMixed = false;
  RGBColor c = ColorOver(&s, &e, &isMixed);
  // Differing colours answer 0, which is also what black packs to.
  return isMixed ? 0 : PackColor(c);
}

// Alignment of paragraphs: one of the three tags, applied over the range
// after the other two were taken off it (otherwise the tag made later wins).
void EditControlGTK::ApplyAlignmentTag(int32_t kind, GtkTextIter* s, GtkTextIter* e) {
  // Kinds 0 and 1 both choose left. Any other number outside 2 and 3 finds no tag, and the method
  // returns before it touches the text or the cached runs.
  GtkTextTag* tag = kind == 2 ? mCenterTag : kind == 3 ? mRightTag : kind == 0 || kind == 1 ? mLeftTag : nullptr;
  if (!tag) return;
  mStylesDirty = true;
  for (GtkTextTag* other : {mLeftTag, mCenterTag, mRightTag})
    if (other != tag) gtk_text_buffer_remove_tag(mTextBuffer, other, s, e);
  gtk_text_buffer_apply_tag(mTextBuffer, tag, s, e);
}

void EditControlGTK::SetParagraphAlignment(int32_t start, int32_t length, int32_t kind) {
  if (!mTextBuffer || !NamesCharacters(start, length)) return;
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  ApplyAlignmentTag(kind, &s, &e);
}

// Looks only at the character at start, whatever the length. Kind 0 is stored as the left tag and
// so reads back as 1; an answer of 0 means that no alignment tag is there.
int32_t EditControlGTK::GetParagraphAlignment(int32_t start, int32_t length) {
  if (!mTextBuffer) return 0;
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, &at, start);
  if (gtk_text_iter_has_tag(&at, mCenterTag)) return 2;
  if (gtk_text_iter_has_tag(&at, mRightTag)) return 3;
  if (gtk_text_iter_has_tag(&at, mLeftTag)) return 1;
  return 0;
}

void EditControlGTK::SetSelAlignment(int32_t kind) {
  mStylesDirty = true;
  if (!mTextBuffer) {
    // The entry's way does not pass through ApplyAlignmentTag, so the kind is checked here.
    if (kind >= 0 && kind <= 3) SetEntryAlignment(kind);
    return;
  }
  // With a bare caret the length is 0 and no character gets the tag.
  SetParagraphAlignment(GetSelStart(), GetSelLength(), kind);
}

// Goes by the first selected character, or the one after a bare caret. Untagged text answers 1
// here, where GetParagraphAlignment answers 0.
int32_t EditControlGTK::GetSelAlignment() {
  if (!mTextBuffer) return 1;
  GtkTextIter s, e;
  gtk_text_buffer_get_selection_bounds(mTextBuffer, &s, &e);
  if (gtk_text_iter_has_tag(&s, mCenterTag)) return 2;
  if (gtk_text_iter_has_tag(&s, mRightTag)) return 3;
  return 1;
}

namespace {

// What one tag says of a character's style, read from its name once per walk.
struct TagMeaning {
  // kNone is left for tags that say nothing of a character's style, such as those for alignment;
  // the walk passes over them. Only the field that belongs to the kind is filled.
  enum Kind : uint8_t { kNone, kBold, kItalic, kUnderline, kFont, kSize, kColor } kind = kNone;
  std::string font;
  int32_t size = 0;
  RGBColor color{};
};

}  // namespace

// Calls visit for stretches that follow one another without gaps, are never empty and together
// make up the text; an empty text gives no call. Bold on 2 to 4 of six characters gives 0 to 2, 2
// to 4 and 4 to 6. Neighbours may have equal styles, since an alignment tag's toggle also ends a
// stretch: a caller that wants whole runs must join them, as RebuildRuns does. The iterators are
// null for a one-line pane.
void EditControlGTK::ForEachStyleSegment(const std::function<void(int32_t start, int32_t end, const CharStyle& style,
                                                                  const GtkTextIter* from, const GtkTextIter* to)>& visit) {
  // The style of a character without tags. Font and size go to GTK's form and back, as tagged
  // values do, so that untagged text and text tagged with the defaults can compare equal.
  CharStyle base;
  {
    string name = DefaultFontValue().c_str();
    base.font = ResolveFontName(name, false).CString();
    base.size = ConvertFontSize(ConvertFontSize(mTextStyle.size, true), false);
  }
  if (!mTextBuffer) {
    int32_t n = TextLength();
    if (n > 0) visit(0, n, base, nullptr, nullptr);
    return;
  }
  // Without styles the text is still cut at toggles, but each stretch reports the base style.
  const bool styled = IsStyled();
  // The buffer has few tags and every stretch carries some of them: each
  // tag's name is read once, at its first meeting.
  std::unordered_map<GtkTextTag*, TagMeaning> meanings;
  auto meaningOf = [&](GtkTextTag* tag) -> const TagMeaning& {
    auto found = meanings.find(tag);
    if (found != meanings.end()) return found->second;
    TagMeaning m;
    const char* name = tag->name;
    if (tag == mBoldTag) {
      m.kind = TagMeaning::kBold;
    } else if (tag == mItalicTag) {
      m.kind = TagMeaning::kItalic;
    } else if (tag == mUnderlineTag) {
      m.kind = TagMeaning::kUnderline;
    } else if (HasPrefix(name, kFontPrefix)) {
      m.kind = TagMeaning::kFont;
      const char* family = name + strlen(kFontPrefix);
      string text(family, uint32_t(strlen(family)), kEncodingUTF8);
      m.font = ResolveFontName(text, false).CString();
    } else if (HasPrefix(name, kSizePrefix)) {
      m.kind = TagMeaning::kSize;
      m.size = ConvertFontSize(int32_t(strtoul(name + strlen(kSizePrefix), nullptr, 10)), false);
    } else if (HasPrefix(name, kColorPrefix)) {
      m.kind = TagMeaning::kColor;
      m.color = ParseColorValue(name + strlen(kColorPrefix));
    }
    // The caller may keep the reference while more tags are added: an unordered_map does not move
    // its elements when it grows.
    return meanings.emplace(tag, std::move(m)).first->second;
  };
  GtkTextIter at;
  gtk_text_buffer_get_start_iter(mTextBuffer, &at);
  int32_t start = 0;
  CharStyle style;
  while (!gtk_text_iter_is_end(&at)) {
    // Starting again from the base keeps the last stretch's attributes from carrying over into
    // this one.
    style = base;
    // One look at the stretch's tags tells every attribute; the first tag of
    // each kind, in the order GTK gives them, wins.
    bool font = false, size = false, color = false;
    GSList* tags = styled ? gtk_text_iter_get_tags(&at) : nullptr;
    for (GSList* t = tags; t; t = t->next) {
      const TagMeaning& m = meaningOf(static_cast<GtkTextTag*>(t->data));
      switch (m.kind) {
        // The flags need no first-one test like that of the values below: setting them twice
        // changes nothing.
        case TagMeaning::kBold: style.bold = true; break;
        case TagMeaning::kItalic: style.italic = true; break;
        case TagMeaning::kUnderline: style.underline = true; break;
        case TagMeaning::kFont:
          if (!font) font = true, style.font = m.font;
          break;
        case TagMeaning::kSize:
          if (!size) size = true, style.size = m.size;
          break;
        case TagMeaning::kColor:
          if (!color) color = true, style.red = m.color.red, style.green = m.color.green, style.blue = m.color.blue;
          break;
        case TagMeaning::kNone: break;
      }
    }
    g_slist_free(tags);
    // The next toggle of any tag, or the end: it always lies ahead.
    GtkTextIter from = at;
    gtk_text_iter_forward_to_tag_toggle(&at, nullptr);
    const int32_t end = gtk_text_iter_get_offset(&at);
    // The walk goes on from this iterator, so visit must not insert or delete text: that would
    // make it invalid.
    visit(start, end, style, &from, &at);
    start = end;
  }
}
