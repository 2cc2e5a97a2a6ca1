// The run store. Reads normalise first, but only when something changed since
// the last normalisation; normalising is one compacting pass that builds each
// merged text once, and clearing a store removes from the end, so no sequence
// of operations costs more than linear time in the runs and their text. The
// records sit in blocks: a style change's split moves the records of one block
// and renumbers the later blocks, never every later record.
#include "runtime/styledtext/StyledTextBaseImp.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/text/Substrings.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

constexpr const char* kSource = "../Common/StyledTextBaseImp";

int32_t CharacterCount(const stringStorage* text) { return StringDBCSLen(const_cast<stringStorage*>(text)); }

void ReplaceText(StyleRunObject* run, stringStorage* text) {
  stringStorage* old = run->text;
  run->text = text;
  stringStorage::RemoveReference(old);
}

bool FlagOf(const StyleRunObject* run, int32_t kind) {
  const uint8_t flags[] = {run->bold, run->italic, run->underline};
  return flags[kind] != 0;
}

uint32_t WordOf(const StyleRunObject* run, int32_t kind) {
  return kind == StyledTextBaseImp::kColor ? run->textColor : uint32_t(run->size);
}

stringStorage* StringOf(const StyleRunObject* run, int32_t kind) {
  return kind == StyledTextBaseImp::kFont ? run->font : run->text;
}

bool SameText(stringStorage* a, stringStorage* b) { return a == b || string(a).Compare(string(b)) == 0; }

}  // namespace

RuntimeObject* CopyStyleRun(const RuntimeObject* sourceObject, RunCopyMode mode, int32_t n) {
  const StyleRunObject* source = reinterpret_cast<const StyleRunObject*>(sourceObject);
  RuntimeObject* copyObject = NewStyleRun();
  if (!copyObject) {
    ReportFailedAssertion(kSource, mode == RunCopyMode::kRight ? 118 : 104,
                          mode == RunCopyMode::kRight ? "rightSrd" : mode == RunCopyMode::kLeft ? "leftSrd" : "newSrd");
    return nullptr;
  }
  StyleRunObject* copy = AsStyleRun(copyObject);
  copy->bold = source->bold;
  copy->italic = source->italic;
  copy->underline = source->underline;
  copy->textColor = source->textColor;
  copy->size = source->size;
  copy->font = source->font;
  stringStorage::AddReference(copy->font);
  switch (mode) {
    case RunCopyMode::kWhole:
      copy->text = source->text;
      stringStorage::AddReference(copy->text);
      break;
    case RunCopyMode::kLeft:
      copy->text = StringDBCSLeft(source->text, n);
      break;
    case RunCopyMode::kRight:
      copy->text = StringDBCSRight(source->text, n);
      break;
  }
  if (copy->text && source->text) copy->text->encoding = source->text->encoding;
  return copyObject;
}

bool SameStyle(const RuntimeObject* aObject, const RuntimeObject* bObject) {
  const StyleRunObject* a = reinterpret_cast<const StyleRunObject*>(aObject);
  const StyleRunObject* b = reinterpret_cast<const StyleRunObject*>(bObject);
  return (a->bold != 0) == (b->bold != 0) && (a->italic != 0) == (b->italic != 0) &&
         (a->underline != 0) == (b->underline != 0) && a->size == b->size && a->textColor == b->textColor &&
         SameText(a->font, b->font);
}

StyledTextBaseImp::StyledTextBaseImp() {
  RuntimeObject* run = NewStyleRun();
  if (!run) {
    ReportFailedAssertion(kSource, 61, "newSrd");
    return;
  }
  mRecords.Append({run, 0, 0, 0});
  mNormal = true;
}

StyledTextBaseImp::~StyledTextBaseImp() {
  for (uint32_t i = mRecords.size(); i-- > 0;) RuntimeUnlockObject(mRecords[i].run);
}

void StyledTextBaseImp::Changed(bool text) {
  mNormal = false;
  if (text) TextChanged();
}

int32_t StyledTextBaseImp::TextLength() const {
  uint32_t count = mRecords.size();
  return count ? mRecords[count - 1].start + mRecords[count - 1].length : 0;
}

void StyledTextBaseImp::RestartFrom(int32_t index, int32_t start) {
  mRecords.VisitFrom(uint32_t(index), [&start](RunRecord& record) {
    record.start = start;
    start += record.length;
  });
}

// One pass: each record is compared with the last one kept. An empty kept
// record is dropped when another follows it; a record of the same style as the
// kept one joins it (the kept one's alignment stays), its text collected once.
void StyledTextBaseImp::Normalize() {
  if (mNormal) return;
  BlockVector<RunRecord> kept;
  string merged;
  bool merging = false;
  auto finishMerge = [&]() {
    if (merging) ReplaceText(AsStyleRun(kept.Last().run), merged.ExtractStringStorage());
    merged = string();
    merging = false;
  };
  mRecords.VisitFrom(0, [&](RunRecord& item) {
    RunRecord record = item;
    item = RunRecord();
    if (kept.size() > 0 && kept.Last().length == 0) {
      merging = false;
      merged = string();
      RuntimeUnlockObject(kept.Last().run);
      kept.RemoveAt(kept.size() - 1);
    }
    if (kept.size() > 0 && SameStyle(kept.Last().run, record.run)) {
      RunRecord& into = kept.Last();
      if (!merging) {
        merged = string(AsStyleRun(into.run)->text);
        merging = true;
      }
      merged += string(AsStyleRun(record.run)->text);
      into.length += record.length;
      RuntimeUnlockObject(record.run);
      return;
    }
    finishMerge();
    kept.Append(record);
  });
  finishMerge();
  mRecords = std::move(kept);
  RestartFrom(0, 0);
  mNormal = true;
}

// A start on the boundary between two runs selects the later one unless the
// whole range ends there; a range past the last run answers the record count.
// As a walk from the first record: the start's record is the last one with
// s <= start <= s + l met before the walk stops, the end's the first one with
// s <= end <= s + l, and the walk stops at the end's. The records are ordered
// and contiguous, so both are found by binary search.
StyledTextBaseImp::RunRange StyledTextBaseImp::FindRunRange(int32_t start, int32_t length) const {
  if (start < 0 || length < 0) return {0, -1};
  int64_t end = int64_t(start) + length;
  int32_t count = int32_t(mRecords.size());
  // endIndex: the first record ending at or after the end (count when none).
  int32_t endIndex = int32_t(
      mRecords.PartitionPoint([end](const RunRecord& r) { return int64_t(r.start) + r.length < end; }));
  if (count == 0 || start > TextLength()) return {0, endIndex};
  // startIndex: the last record starting at or before the start.
  int32_t startIndex = int32_t(mRecords.PartitionPoint([start](const RunRecord& r) { return r.start <= start; })) - 1;
  return {endIndex < count && endIndex < startIndex ? endIndex : startIndex, endIndex};
}

// The range is clamped to the text first: a change never makes a run whose
// length differs from its text's, and one that covers no character of the text
// changes nothing. Only an empty range asked for as such marks a position.
void StyledTextBaseImp::SetAttribute(AttributeKind kind, int32_t start, int32_t length, const Value& value) {
  if (kind < kBold || kind > kSize) {
    ReportFailedAssertion(kSource, 236, "0", "Trying to set a range with an unknown attribute.");
    return;
  }
  if (start < 0 || length < 0) return;
  int32_t total = TextLength();
  if (start > total) return;
  if (length > total - start) {
    length = total - start;
    if (length == 0) return;  // nothing of the text was asked for
  }
  RunRange range = FindRunRange(start, length);
  int32_t end = start + length;
  for (int32_t i = range.first; i <= range.last && i < int32_t(mRecords.size()); ++i) {
    RunRecord record = mRecords[uint32_t(i)];
    StyleRunObject* run = AsStyleRun(record.run);
    bool has = false;
    switch (kind) {
      case kBold:
      case kItalic:
      case kUnderline: has = FlagOf(run, kind) == value.flag; break;
      case kColor:
      case kSize: has = WordOf(run, kind) == value.word; break;
      default: has = SameText(run->font, value.text.Storage()); break;
    }
    if (has) continue;
    int32_t cutLeft = record.start < start ? start - record.start : 0;
    int32_t cutRight = end < record.start + record.length ? record.start + record.length - end : 0;
    if (cutLeft || cutRight) {
      // Both pieces copy the run as it was, alignment included.
      RuntimeObject* left = cutLeft ? CopyStyleRun(record.run, RunCopyMode::kLeft, cutLeft) : nullptr;
      RuntimeObject* right = cutRight ? CopyStyleRun(record.run, RunCopyMode::kRight, cutRight) : nullptr;
      int32_t middle = record.length - cutLeft - cutRight;
      stringStorage* text = middle > 0 ? StringDBCSMid3(run->text, cutLeft + 1, middle) : nullptr;
      if (text && run->text) text->encoding = run->text->encoding;
      ReplaceText(run, text);
      mRecords[uint32_t(i)].start = record.start + cutLeft;
      mRecords[uint32_t(i)].length = middle;
      if (left) {
        mRecords.InsertAt(uint32_t(i), {left, record.start, cutLeft, record.alignment});
        ++i;
        ++range.last;
      }
      if (right) {
        mRecords.InsertAt(uint32_t(i) + 1, {right, end, cutRight, record.alignment});
        ++range.last;
        ++i;  // the right piece lies past the range
      }
    }
    switch (kind) {
      case kBold: run->bold = value.flag; break;
      case kItalic: run->italic = value.flag; break;
      case kUnderline: run->underline = value.flag; break;
      case kColor: run->textColor = value.word; break;
      case kSize: run->size = int32_t(value.word); break;
      default: {
        stringStorage* old = run->font;
        run->font = value.text.ExtractStringStorage();
        stringStorage::RemoveReference(old);
      }
    }
    mNormal = false;
  }
}

void StyledTextBaseImp::SetStyleBold(int32_t start, int32_t length, uint8_t flag) {
  SetAttribute(kBold, start, length, {flag != 0, 0, string()});
}
void StyledTextBaseImp::SetStyleItalic(int32_t start, int32_t length, uint8_t flag) {
  SetAttribute(kItalic, start, length, {flag != 0, 0, string()});
}
void StyledTextBaseImp::SetStyleUnderline(int32_t start, int32_t length, uint8_t flag) {
  SetAttribute(kUnderline, start, length, {flag != 0, 0, string()});
}
void StyledTextBaseImp::SetStyleFont(int32_t start, int32_t length, const string& name) {
  SetAttribute(kFont, start, length, {false, 0, name});
}
void StyledTextBaseImp::SetStyleSize(int32_t start, int32_t length, int32_t size) {
  SetAttribute(kSize, start, length, {false, uint32_t(size), string()});
}
void StyledTextBaseImp::SetStyleColor(int32_t start, int32_t length, uint32_t color) {
  SetAttribute(kColor, start, length, {false, color, string()});
}

StyledTextBaseImp::RunRange StyledTextBaseImp::ReadRange(int32_t start, int32_t length) {
  Normalize();
  RunRange range = FindRunRange(start, length);
  if (range.last >= int32_t(mRecords.size())) range.last = int32_t(mRecords.size()) - 1;
  return range;
}

bool StyledTextBaseImp::ReadBoolean(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = 1;
  if (kind > kUnderline) {
    ReportFailedAssertion(kSource, 301, "0", "Trying to get a boolean range on a non-boolean attribute");
    return false;
  }
  RunRange range = ReadRange(start, length);
  bool value = false;
  for (int32_t i = range.first; i <= range.last; ++i) {
    bool v = FlagOf(AsStyleRun(mRecords[uint32_t(i)].run), kind);
    if (i > range.first && v != value) return true;
    value = v;
  }
  if (mixed) *mixed = 0;
  return value;
}

uint32_t StyledTextBaseImp::ReadWord(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = 1;
  if (kind != kColor && kind != kSize) {
    ReportFailedAssertion(kSource, 331, "0", "Trying to get a UInt32 range on a non-UInt32 attribute");
    return 0;
  }
  RunRange range = ReadRange(start, length);
  uint32_t value = 0;
  for (int32_t i = range.first; i <= range.last; ++i) {
    uint32_t v = WordOf(AsStyleRun(mRecords[uint32_t(i)].run), kind);
    if (i > range.first && v != value) return 0xFFFFFFFFu;
    value = v;
  }
  if (mixed) *mixed = 0;
  return value;
}

string StyledTextBaseImp::ReadString(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed) {
  if (mixed) *mixed = 1;
  if (kind != kFont && kind != kText) {
    ReportFailedAssertion(kSource, 361, "0", "Trying to get a string range on a non-string attribute");
    return string();
  }
  RunRange range = ReadRange(start, length);
  if (range.first > range.last) {
    if (mixed) *mixed = 0;
    return string();
  }
  stringStorage* first = StringOf(AsStyleRun(mRecords[uint32_t(range.first)].run), kind);
  for (int32_t i = range.first + 1; i <= range.last; ++i) {
    if (!SameText(first, StringOf(AsStyleRun(mRecords[uint32_t(i)].run), kind))) return string();
  }
  if (mixed) *mixed = 0;
  return string(first);
}

bool StyledTextBaseImp::GetStyleBold(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadBoolean(kBold, start, length, mixed);
}
bool StyledTextBaseImp::GetStyleItalic(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadBoolean(kItalic, start, length, mixed);
}
bool StyledTextBaseImp::GetStyleUnderline(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadBoolean(kUnderline, start, length, mixed);
}
string StyledTextBaseImp::GetStyleFont(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadString(kFont, start, length, mixed);
}
int32_t StyledTextBaseImp::GetStyleSize(int32_t start, int32_t length, uint8_t* mixed) {
  return int32_t(ReadWord(kSize, start, length, mixed));
}
uint32_t StyledTextBaseImp::GetStyleColor(int32_t start, int32_t length, uint8_t* mixed) {
  return ReadWord(kColor, start, length, mixed);
}

int32_t StyledTextBaseImp::GetRunCount() {
  Normalize();
  return int32_t(mRecords.size());
}

RuntimeObject* StyledTextBaseImp::GetRun(int32_t index) {
  Normalize();
  if (index < 0 || index >= int32_t(mRecords.size())) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  return CopyStyleRun(mRecords[uint32_t(index)].run, RunCopyMode::kWhole);
}

// An index below 0 inserts first, one past the records appends.
void StyledTextBaseImp::InsertRun(RuntimeObject* run, int32_t index) {
  if (!run) {
    ReportFailedAssertion(kSource, 512, "sr");
    return;
  }
  int32_t count = int32_t(mRecords.size());
  if (index < 0) index = 0;
  if (index > count) index = count;
  RuntimeObject* copy = CopyStyleRun(run, RunCopyMode::kWhole);
  if (!copy) return;
  int32_t start = index < count ? mRecords[uint32_t(index)].start : TextLength();
  int32_t length = CharacterCount(AsStyleRun(copy)->text);
  mRecords.InsertAt(uint32_t(index), {copy, start, length, 0});
  RestartFrom(index + 1, start + length);
  Changed(true);
}

void StyledTextBaseImp::AppendRun(RuntimeObject* run) {
  if (!run) {
    ReportFailedAssertion(kSource, 540, "sr");
    return;
  }
  RuntimeObject* copy = CopyStyleRun(run, RunCopyMode::kWhole);
  if (!copy) return;
  mRecords.Append({copy, TextLength(), CharacterCount(AsStyleRun(copy)->text), 0});
  Changed(true);
}

void StyledTextBaseImp::RemoveRun(int32_t index) {
  if (index < 0 || index >= int32_t(mRecords.size())) {
    RaiseOutOfBoundsException();
    return;
  }
  RunRecord record = mRecords[uint32_t(index)];
  mRecords.RemoveAt(uint32_t(index));
  RuntimeUnlockObject(record.run);
  RestartFrom(index, record.start);
  Changed(true);
}

RuntimeObject* StyledTextBaseImp::GetRunRange(int32_t index) {
  if (index < 0 || index >= int32_t(mRecords.size())) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  const RunRecord& record = mRecords[uint32_t(index)];
  RuntimeObject* range = NewRange(record.start, record.length);
  if (!range) ReportFailedAssertion(kSource, 601, "td");
  return range;
}

int32_t StyledTextBaseImp::GetParagraphAlignment(int32_t start, int32_t length) {
  Normalize();
  if (mRecords.size() == 0) return 0;
  return mRecords[uint32_t(FindRunRange(start, length).first)].alignment;
}

void StyledTextBaseImp::SetParagraphAlignment(int32_t start, int32_t length, int32_t alignment) {
  RunRange range = ReadRange(start, length);
  for (int32_t i = range.first; i <= range.last; ++i) mRecords[uint32_t(i)].alignment = alignment;
}
