// The run store: the text of an application's StyledText kept as an ordered
// list of style runs, each a private StyleRun with its start, length and
// paragraph alignment. Style changes split runs at the range's edges; reads
// first merge equal neighbours and drop empty runs (except a last one).
//
// Invariants after every operation: the records are in text order, the first
// starts at 0 and each starts where the previous one ends, and each record's
// length is the character count of its text.
//
// A record's text is a stretch of bytes of a shared text record: a split cuts
// by byte offsets and copies nothing, and neighbouring pieces of one text
// merge back by widening the stretch. Texts are made whole only when a run is
// handed out or neighbours from different texts merge; neighbours whose texts
// differ in encoding join in UTF-8 and the joined run's length is counted again.
// A join never changes the text: neighbours of one style stay apart when one's
// text cannot be written in UTF-8 unchanged (bytes of no known encoding beyond
// ASCII, a conversion that fails or is not exact) and the other's encoding
// differs.
#pragma once

#include <cstdint>

#include "runtime/strings/CharacterBoundaries.h"
#include "runtime/styledtext/ChangedRecords.h"
#include "runtime/styledtext/StyledTextDelegate.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "runtime/support/BlockVector.h"

class StyledTextBaseImp : public StyledTextDelegate {
 public:
  struct RunRecord {
    // Counted; its style is the run's style (the pieces of a split share it
    // until one of them changes), its own text is unused.
    RuntimeObject* run = nullptr;
    int32_t start = -1;
    int32_t length = 0;
    int32_t alignment = 0;
    stringStorage* text = nullptr;  // counted; the run's text is bytes [offset, offset + bytes) of it
    int32_t offset = 0;
    int32_t bytes = 0;
    // Stateful (ISO-2022-JP) text: the byte of the text where the escape
    // sequence in force at offset starts; -1 for none (the initial shift).
    // Kept so that a stretch is read and cut without walking the text
    // before it.
    int32_t shift = -1;
  };

  // The attribute kinds of the setter and the readers.
  enum AttributeKind : int32_t { kBold, kItalic, kUnderline, kColor, kFont, kSize, kText };

  // One empty run.
  StyledTextBaseImp();
  ~StyledTextBaseImp() override;

  void SetStyleBold(int32_t start, int32_t length, uint8_t flag) override;
  void SetStyleItalic(int32_t start, int32_t length, uint8_t flag) override;
  void SetStyleUnderline(int32_t start, int32_t length, uint8_t flag) override;
  void SetStyleFont(int32_t start, int32_t length, const string& name) override;
  void SetStyleSize(int32_t start, int32_t length, int32_t size) override;
  void SetStyleColor(int32_t start, int32_t length, uint32_t color) override;
  bool GetStyleBold(int32_t start, int32_t length, uint8_t* mixed) override;
  bool GetStyleItalic(int32_t start, int32_t length, uint8_t* mixed) override;
  bool GetStyleUnderline(int32_t start, int32_t length, uint8_t* mixed) override;
  string GetStyleFont(int32_t start, int32_t length, uint8_t* mixed) override;
  int32_t GetStyleSize(int32_t start, int32_t length, uint8_t* mixed) override;
  uint32_t GetStyleColor(int32_t start, int32_t length, uint8_t* mixed) override;
  int32_t GetRunCount() override;
  RuntimeObject* GetRun(int32_t index) override;
  void InsertRun(RuntimeObject* run, int32_t index) override;
  void AppendRun(RuntimeObject* run) override;
  void RemoveRun(int32_t index) override;
  RuntimeObject* GetRunRange(int32_t index) override;
  int32_t GetParagraphAlignment(int32_t start, int32_t length) override;
  void SetParagraphAlignment(int32_t start, int32_t length, int32_t alignment) override;

  // Records are moved on every split: small blocks keep that short.
  using RecordList = BlockVector<RunRecord, 32>;

  // The whole text, as StyledText's Text reads it: the runs' texts in order,
  // stretches that follow each other in one text joined as the bytes they
  // are. A stretch of shifted text (ISO-2022-JP) is framed with its shifts
  // only where it is read alone or stands apart from the rest of its text,
  // so the text keeps the length that the runs' positions count.
  string Text();

  // Bytes that the cuts of multi-byte text have looked at since the process
  // started: what a style change costs beyond its records (tests read it).
  static uint64_t BytesWalked();
  // Records that reads have normalised since the process started.
  static uint64_t RecordsNormalised();

  // The records as they stand, without normalising (tests read the invariants).
  const RecordList& Records() const { return mRecords; }
  // The text of record index as a string of its own.
  string RecordText(uint32_t index) const;

 private:
  struct Value {
    bool flag;
    uint32_t word;
    string text;
  };
  struct RunRange {
    int32_t first;
    int32_t last;
  };

  void Normalize();
  // Normalises the records from *first to last (inclusive), reaching further
  // where the runs at its ends may now join their neighbours (*first then
  // names the record it reached back to); true when a joined text's count
  // changed a length, so that later starts move.
  bool NormalizeRecords(uint32_t* first, uint32_t last);
  // Gives each record of shifted text (ISO-2022-JP) that Text would frame
  // with shifts its framed stretch as a text of its own, counted again, so
  // that the whole text has the positions the runs count; answers the first
  // record whose length changed (the record count when none did).
  uint32_t FrameShiftedStretches();
  uint32_t FirstOfStyle(uint32_t index) const;
  RunRecord RecordOf(RuntimeObject* run, int32_t start);
  RunRange FindRunRange(int32_t start, int32_t length) const;
  int32_t TextLength() const;
  void SetAttribute(AttributeKind kind, int32_t start, int32_t length, const Value& value);
  bool ReadBoolean(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed);
  uint32_t ReadWord(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed);
  string ReadString(AttributeKind kind, int32_t start, int32_t length, uint8_t* mixed);
  // The records from first to last of the range, kept within the records.
  RunRange ReadRange(int32_t start, int32_t length);
  void RestartFrom(int32_t index, int32_t start);

  RecordList mRecords;
  ChangedRecords mChanged;  // none while normalising would change nothing
  bool mHadShiftedText = false;  // a run of shifted text was given to the store
  bool mFramesPending = false;   // runs or texts of records changed since shifted stretches were last framed
  mutable int32_t mHint = 0;  // where the last range began: the next one is tried there first
  // The character boundaries of multi-byte texts that cuts have found, per
  // text (a counted reference, so the record cannot be another text by then)
  // and the encoding it had, with the escape sequence in force at each (-1 for
  // none): a cut walks from the nearest one, however long the run it falls in,
  // so that changes made at any number of places in turn each find theirs.
  struct KnownCuts {
    stringStorage* text = nullptr;
    uint32_t encoding = 0;
    BoundaryTable table;
  };
  static constexpr int kKeptTexts = 4;
  KnownCuts mKnown[kKeptTexts];
  int mNextKnown = 0;  // the one the next text replaces
  // The table of the text's cuts, a new one when it has none.
  BoundaryTable& CutsOf(stringStorage* text, uint32_t encoding);
};

// A new StyleRun with the style of the source and no text; the failure named
// is reported when none can be made.
RuntimeObject* CopyRunStyle(const RuntimeObject* source, int line, const char* failure);
// Same bold, italic and underline, size, colour, and font names equal without
// regard to case; text and alignment are not compared.
bool SameStyle(const RuntimeObject* a, const RuntimeObject* b);
