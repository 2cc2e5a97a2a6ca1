// The styles of a styled edit pane as a whole: the style record string, the
// cached list of StyleRun objects with its run editing, and loading and
// saving the text. Both the string and the run list come from one walk over
// the buffer's tag toggles, so they cost time linear in the text.
#include <climits>
#include <exception>
#include <string>

#include "files/items/FolderItemImp.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "runtime/support/RandomAccessMechanism.h"
#include "runtime/text/TextEntryPoints.h"
#include "windows/edit/EditInternals.h"
#include "windows/edit/Utf8Sanitiser.h"

namespace {

void SetRunString(stringStorage** field, const std::string& value) {
  string text(value.data(), uint32_t(value.size()), kEncodingUTF8);
  stringStorage* old = *field;
  *field = text.ExtractStringStorage();
  stringStorage::RemoveReference(old);
}

bool SameRunStyle(const CharStyle& a, const CharStyle& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && SameFontName(a.font, b.font) &&
         a.size == b.size && a.red / 257 == b.red / 257 && a.green / 257 == b.green / 257 && a.blue / 257 == b.blue / 257;
}

// A run of characters with one value of one attribute, opened at a position.
template <typename T>
struct OpenRun {
  int32_t start = -1;
  T value{};
  bool IsOpen() const { return start >= 0; }
};

}  // namespace

string EditControlGTK::GetTextStyleData() {
  StyleRecordWriter writer;
  ForEachStyleSegment([&](int32_t start, int32_t end, const CharStyle& style, const GtkTextIter*, const GtkTextIter*) {
    writer.AppendRepeated(style, end - start);
  });
  const std::string& bytes = writer.Bytes();
  return string(bytes.data(), uint32_t(bytes.size()), kEncodingUnknown);
}

void EditControlGTK::SetTextAndStyle(const string& text, const string& styleData) {
  mStylesDirty = true;
  SetText(text);
  if (!IsStyled()) return;
  const int32_t count = TextLength();
  StyleRecordReader reader(styleData.CString(), size_t(styleData.Length()));
  OpenRun<bool> flags[3];
  GtkTextTag* flagTags[3] = {mBoldTag, mItalicTag, mUnderlineTag};
  OpenRun<std::string> font;
  OpenRun<RGBColor> color;
  OpenRun<int32_t> size;
  GtkTextIter s, e;
  auto range = [&](int32_t start, int32_t end) { GetRangeIters(start, end - start, &s, &e); };
  auto closeFont = [&](int32_t c) {
    if (!font.IsOpen()) return;
    range(font.start, c);
    SetFontOver(string(font.value.c_str(), uint32_t(font.value.size()), kEncodingUTF8), &s, &e);
    font.start = -1;
  };
  auto closeColor = [&](int32_t c) {
    if (!color.IsOpen()) return;
    range(color.start, c);
    SetColorOver(color.value, &s, &e);
    color.start = -1;
  };
  auto closeSize = [&](int32_t c) {
    if (!size.IsOpen()) return;
    range(size.start, c);
    SetSizeOver(size.value, &s, &e);
    size.start = -1;
  };
  int32_t c = 0;
  StyleRecord record;
  for (; c < count && reader.Next(&record); ++c) {
    for (int i = 0; i < 3; ++i) {
      const bool on = record.flags & (1 << i);
      if (on && !flags[i].IsOpen()) flags[i].start = c;
      if (!on && flags[i].IsOpen()) {
        range(flags[i].start, c);
        SetFlagTag(flagTags[i], true, &s, &e);
        flags[i].start = -1;
      }
    }
    if (record.flags & kRecordFont) {
      closeFont(c);
      // GTK takes family names in UTF-8 only.
      font.value = SanitiseUTF8(record.font.data(), record.font.size());
      font.start = c;
    }
    if (record.hasColor) {
      RGBColor value{record.red, record.green, record.blue};
      if (!color.IsOpen() || color.value != value) {
        closeColor(c);
        color.value = value;
        color.start = c;
      }
    } else {
      closeColor(c);
    }
    if (!size.IsOpen() || size.value != record.size) {
      closeSize(c);
      size.value = record.size;
      size.start = c;
    }
  }
  for (int i = 0; i < 3; ++i)
    if (flags[i].IsOpen()) {
      range(flags[i].start, c);
      SetFlagTag(flagTags[i], true, &s, &e);
    }
  closeFont(c);
  closeColor(c);
  closeSize(c);
  SetSelStart(c);
}

string EditControlGTK::CharText(int32_t start, int32_t length) {
  if (!IsStyled()) return string();
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  gchar* text = gtk_text_buffer_get_text(mTextBuffer, &s, &e, FALSE);
  string out(text, uint32_t(strlen(text)), kEncodingUTF8);
  g_free(text);
  return out;
}

void EditControlGTK::ReplaceRange(int32_t start, int32_t length, const string& text) {
  if (!IsStyled()) return;
  mStylesDirty = true;
  ProgrammaticChange change(this);
  GtkTextIter s, e;
  GetRangeIters(start, length, &s, &e);
  gtk_text_buffer_delete(mTextBuffer, &s, &e);
  std::string utf8 = ToolkitText(text);
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, &s, start);
  gtk_text_buffer_insert(mTextBuffer, &s, utf8.data(), int(utf8.size()));
}

void EditControlGTK::ReleaseRuns() {
  for (stringStorage* font : mRunFonts) stringStorage::RemoveReference(font);
  mRunFonts.clear();
  mRuns.clear();
}

void EditControlGTK::RebuildRuns() {
  if (!mStylesDirty) return;
  ReleaseRuns();
  mStylesDirty = false;
  if (!IsStyled()) {
    // Without styles the whole text is one run that reads as no text.
    mRuns.push_back(CachedRun{});
    return;
  }
  CharStyle current;
  int32_t runStart = 0, runEnd = 0;
  auto close = [&] {
    CachedRun run;
    run.start = runStart;
    run.length = runEnd - runStart;
    run.bold = current.bold, run.italic = current.italic, run.underline = current.underline;
    run.textColor = uint32_t(current.red / 257) << 16 | uint32_t(current.green / 257) << 8 | (current.blue / 257);
    run.size = current.size;
    // Neighbouring runs mostly share a font: they share its string too.
    if (mRunFonts.empty() || !mRunFonts.back() || current.font != stringStorage::CString(mRunFonts.back())) {
      stringStorage* font = nullptr;
      SetRunString(&font, current.font);
      mRunFonts.push_back(font);
    }
    run.font = uint32_t(mRunFonts.size() - 1);
    mRuns.push_back(run);
  };
  bool open = false;
  ForEachStyleSegment([&](int32_t start, int32_t end, const CharStyle& style, const GtkTextIter*, const GtkTextIter*) {
    if (open && !SameRunStyle(style, current)) {
      close();
      open = false;
    }
    if (!open) current = style, open = true, runStart = start;
    runEnd = end;
  });
  close();
}

int32_t EditControlGTK::RunStart(int32_t index) {
  if (index <= 0 || mRuns.empty()) return 0;
  if (uint32_t(index) >= mRuns.size()) return mRuns.back().start + mRuns.back().length;
  return mRuns[uint32_t(index)].start;
}

bool EditControlGTK::CheckRunIndex(int32_t index) {
  if (index >= 0 && uint32_t(index) < mRuns.size()) return true;
  RaiseOutOfBoundsException();
  return false;
}

int32_t EditControlGTK::GetRunCount() {
  RebuildRuns();
  return int32_t(mRuns.size());
}

// A new object each time, so that changing the run handed out leaves the
// cache (and with it every later run position) as the text is.
RuntimeObject* EditControlGTK::GetRun(int32_t index) {
  RebuildRuns();
  if (!CheckRunIndex(index)) return nullptr;
  RuntimeObject* object = NewStyleRun();
  if (!object || !IsStyled()) return object;
  const CachedRun& source = mRuns[uint32_t(index)];
  StyleRunObject* run = AsStyleRun(object);
  run->bold = source.bold, run->italic = source.italic, run->underline = source.underline;
  run->textColor = source.textColor;
  run->size = source.size;
  stringStorage::RemoveReference(run->font);
  run->font = mRunFonts[source.font];
  stringStorage::AddReference(run->font);
  // The buffer is as it was at the rebuild: every change to it marks the list stale.
  GtkTextIter s, e;
  GetRangeIters(source.start, source.length, &s, &e);
  gchar* text = gtk_text_buffer_get_text(mTextBuffer, &s, &e, FALSE);
  if (*text) SetRunString(&run->text, text);
  g_free(text);
  return object;
}

void EditControlGTK::PutRun(RuntimeObject* object, int32_t point) {
  StyleRunObject* run = AsStyleRun(object);
  // The run styles the characters its text became in the buffer, however
  // its own encoding counts them.
  const int32_t before = TextLength();
  ReplaceRange(point, 0, string(run->text));
  const int32_t length = TextLength() - before;
  SetStyleBold(point, length, run->bold);
  SetStyleItalic(point, length, run->italic);
  SetStyleUnderline(point, length, run->underline);
  SetStyleFont(point, length, string(run->font));
  SetStyleSize(point, length, run->size);
  SetStyleColor(point, length, run->textColor);
}

void EditControlGTK::InsertRun(RuntimeObject* run, int32_t index) {
  if (!run) {
    RaiseNilObjectException();
    return;
  }
  RebuildRuns();
  mStylesDirty = true;
  PutRun(run, RunStart(index));
}

void EditControlGTK::AppendRun(RuntimeObject* run) {
  if (!run) {
    RaiseNilObjectException();
    return;
  }
  mStylesDirty = true;
  PutRun(run, TextLength());
}

void EditControlGTK::RemoveRun(int32_t index) {
  RebuildRuns();
  if (!CheckRunIndex(index)) return;
  int32_t start = RunStart(index), length = mRuns[uint32_t(index)].length;
  mStylesDirty = true;
  ReplaceRange(start, length, string());
}

// The whole text goes in one deletion: run by run, each removal would walk
// the text again to find where the next run starts.
void EditControlGTK::RemoveAllRuns() {
  mStylesDirty = true;
  ReplaceRange(0, TextLength(), string());
}

RuntimeObject* EditControlGTK::GetRunRange(int32_t index) {
  RebuildRuns();
  if (!CheckRunIndex(index)) return nullptr;
  RuntimeObject* range = NewRange(RunStart(index), mRuns[uint32_t(index)].length);
  if (!range) ReportFailedAssertion("Common/Linux/EditControlGTK", 2768, "td");
  return range;
}

namespace {

bool TakeRoom(std::string* bytes, size_t length) {
  try {
    bytes->resize(length);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool EditControlGTK::LoadFromFile(FolderItemImp* item) {
  if (!item) return false;
  RandomAccessMechanism* stream = item->OpenDataFile(kDataFork, false);
  if (!stream) return false;
  bool loaded = false;
  int64_t length = stream->Length();
  std::string bytes;
  // A folder opened as a file may answer a length of 2 GiB (ext4 to 32-bit
  // processes): no room for it is a file that cannot be read, not an exception.
  if (length >= 0 && length <= INT32_MAX && TakeRoom(&bytes, size_t(length))) {
    int32_t got = 0;
    // A short read leaves the text as it was: half a file is not the file.
    if (stream->Read(&bytes[0], int32_t(length), &got) && got == int32_t(length)) {
      std::string text = SanitiseUTF8(bytes.data(), size_t(got));
      mStylesDirty = true;
      ProgrammaticChange change(this);
      if (mTextBuffer) gtk_text_buffer_set_text(mTextBuffer, text.data(), int(text.size()));
      else gtk_entry_set_text(GTK_ENTRY(GetWidget()), text.c_str());
      loaded = true;
    }
  }
  stream->Close();
  delete stream;
  return loaded;
}

bool EditControlGTK::SaveToFile(FolderItemImp* item) {
  if (!item) return false;
  RandomAccessMechanism* stream = item->CreateDataFile(string("text"));
  if (!stream) return false;
  string text = GetText(kEncodingUTF8);
  bool written = text.Length() == 0 || stream->Write(text.CString(), text.Length());
  // A full disk may only show when the buffered bytes go out at the close.
  bool closed = stream->Close();
  delete stream;
  return written && closed;
}
