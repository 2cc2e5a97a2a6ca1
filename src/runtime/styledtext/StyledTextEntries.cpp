// The entry points of StyledText, StyleRun and Range. A StyledText holds no
// text: each entry point forwards to its store, and an object whose store is
// gone answers 0, false or nil and ignores changes.
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/styledtext/StyledTextBaseImp.h"
#include "runtime/styledtext/StyledTextObjects.h"

namespace {

// Connects compiled code to the stores: an entry point fetches the object's store, tests it for
// null and calls the matching virtual operation. Whole-text reads gather the runs, and a
// whole-text assignment replaces them with one. Paragraph calls first turn an index into a
// character range through a table kept in the store and keyed to its text stamp. Runs, ranges and
// paragraphs handed out are separate objects, so changing one does not change the StyledText.
constexpr const char* kSource = "../Common/VQStyledText";

// The store of a StyledText; a nil object is reported (compiled code never passes one).
StyledTextDelegate* StoreOf(RuntimeObject* object, int line) {
  if (!object) {
    ReportFailedAssertion(kSource, line, "std");
    return nullptr;
  }
  // This is null once the finalizer has run, so callers test the result before using it.
  return AsStyledText(object)->store;
}

// Booleans from compiled code are 0 or 1; only a low byte of 1 sets.
uint8_t FlagOf(int32_t value) { return (value & 0xFF) == 1 ? 1 : 0; }

// The runs' texts in order, collected in one growing record. The run store
// joins its pieces itself, without framing each as it would alone.
string TextOf(StyledTextDelegate* store) {
  if (auto* runStore = dynamic_cast<StyledTextBaseImp*>(store)) return runStore->Text();
  string text;
  int32_t count = store->GetRunCount();
  for (int32_t i = 0; i < count; ++i) {
    RuntimeObject* run = store->GetRun(i);
    if (!run) {
      // A missing run is reported and skipped; the texts of the remaining runs are still
      // collected.
      ReportFailedAssertion(kSource, 131, "data");
      continue;
    }
    text += string(AsStyleRun(run)->text);
    // GetRun gave a reference to this caller, so without the release each read of the text would
    // leak one object per run.
    RuntimeUnlockObject(run);
  }
  return text;
}

// The store's paragraph table, rebuilt only when its text changed.
const ParagraphTable& ParagraphsOf(StyledTextDelegate* store) {
  // The reference is to the table inside the store, which a later call may rebuild in place after
  // a text change. Callers use it at once and do not keep it.
  ParagraphTable& table = store->Paragraphs();
  if (!table.IsFor(store->TextStamp())) table.Build(TextOf(store), store->TextStamp());
  return table;
}

// The new value is counted before the old one is released. If both are the same string with a
// count of 1, the count goes 1, 2, 1; the other order would drop it to 0 and free a string the
// field still needs. A null value clears the field.
void SetField(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage* old = *field;
  *field = value;
  stringStorage::RemoveReference(old);
}

}  // namespace

RuntimeObject* NewStyleRun() { return ObjectDefinition::NewInstance(GetStyleRunDefinition()); }

// Answers null when no instance can be made; otherwise the caller owns the reference. Start 5 and
// length 3 give an end of 8, the position just after the last character.
RuntimeObject* NewRange(int32_t start, int32_t length) {
  RuntimeObject* object = ObjectDefinition::NewInstance(GetRangeDefinition());
  if (!object) return nullptr;
  RangeObject* range = reinterpret_cast<RangeObject*>(object);
  range->startPos = start;
  range->endPos = start + length;
  range->length = length;
  return object;
}

// The fields are a snapshot. Assigning to the Alignment of this object does not reach the store;
// StyledTextSetAlignment does that.
RuntimeObject* NewParagraph(int32_t start, int32_t length, int32_t alignment) {
  RuntimeObject* object = ObjectDefinition::NewInstance(GetParagraphDefinition());
  if (!object) return nullptr;
  ParagraphObject* paragraph = reinterpret_cast<ParagraphObject*>(object);
  paragraph->range.startPos = start;
  paragraph->range.endPos = start + length;
  paragraph->range.length = length;
  paragraph->alignment = alignment;
  return object;
}

extern "C" void StyledTextClassInitializer(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, 52, "obj");
    return;
  }
  // The run store begins with one empty run. The ownership mark on the next line is what lets the
  // finalizer delete it.
  AsStyledText(object)->store = new StyledTextBaseImp();
  AsStyledText(object)->ownsStore = 1;
}

extern "C" void StyledTextClassFinalizer(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, 64, "obj");
    return;
  }
  StyledTextObject* text = AsStyledText(object);
  // A store that the object does not own is left alone, since something else deletes it. The
  // pointer is cleared in both cases, so a later entry call finds no store.
  if (text->ownsStore && text->store) delete text->store;
  text->store = nullptr;
}

extern "C" stringStorage* StyledTextGetter(RuntimeObject* object) {
  StyledTextDelegate* store = StoreOf(object, 120);
  return store ? TextOf(store).ExtractStringStorage() : nullptr;
}

// Every run goes at once, then one run of the default style holds the text.
extern "C" void StyledTextSetter(RuntimeObject* object, stringStorage* text) {
  StyledTextDelegate* store = StoreOf(object, 145);
  if (!store) return;
  // The old runs go before the new one is made, so if that fails the object is left without its
  // former text.
  store->RemoveAllRuns();
  RuntimeObject* run = NewStyleRun();
  if (!run) {
    ReportFailedAssertion(kSource, 152, "first");
    return;
  }
  SetField(&AsStyleRun(run)->text, text);
  store->AppendRun(run);
  // AppendRun stores a copy, so the run made here is released once it has been handed over.
  RuntimeUnlockObject(run);
}

// Makes a getter and a setter for each boolean style. The getter passes null for the mixed flag,
// so compiled code is not told when a range has both values. The condition groups as (store &&
// value) ? 1 : 0, so a missing store gives 0. In the setter only the low byte counts: 257 sets the
// style, while 2 and 256 clear it.
#define VQ_STYLED_BOOLEAN(Name)                                                                   \
  extern "C" int32_t StyledTextGet##Name(RuntimeObject* object, int32_t start, int32_t length) { \
    StyledTextDelegate* store = StoreOf(object, 180);                                            \
    return store && store->GetStyle##Name(start, length, nullptr) ? 1 : 0;                       \
  }                                                                                               \
  extern "C" void StyledTextSet##Name(RuntimeObject* object, int32_t start, int32_t length, int32_t value) { \
    if (StyledTextDelegate* store = StoreOf(object, 190)) store->SetStyle##Name(start, length, FlagOf(value));  \
  }
VQ_STYLED_BOOLEAN(Bold)
VQ_STYLED_BOOLEAN(Italic)
VQ_STYLED_BOOLEAN(Underline)
#undef VQ_STYLED_BOOLEAN

extern "C" stringStorage* StyledTextGetFont(RuntimeObject* object, int32_t start, int32_t length) {
  StyledTextDelegate* store = StoreOf(object, 210);
  // The result is taken out of a temporary string that ends with this statement, so the storage
  // must be extracted and not merely pointed to.
  return store ? store->GetStyleFont(start, length, nullptr).ExtractStringStorage() : nullptr;
}

extern "C" int32_t StyledTextGetSize(RuntimeObject* object, int32_t start, int32_t length) {
  StyledTextDelegate* store = StoreOf(object, 220);
  return store ? store->GetStyleSize(start, length, nullptr) : 0;
}

extern "C" uint32_t StyledTextGetColor(RuntimeObject* object, int32_t start, int32_t length) {
  StyledTextDelegate* store = StoreOf(object, 230);
  return store ? store->GetStyleColor(start, length, nullptr) : 0;
}

extern "C" void StyledTextSetFont(RuntimeObject* object, int32_t start, int32_t length, stringStorage* value) {
  if (StyledTextDelegate* store = StoreOf(object, 240)) store->SetStyleFont(start, length, string(value));
}

extern "C" void StyledTextSetSize(RuntimeObject* object, int32_t start, int32_t length, int32_t value) {
  if (StyledTextDelegate* store = StoreOf(object, 250)) store->SetStyleSize(start, length, value);
}

extern "C" void StyledTextSetColor(RuntimeObject* object, int32_t start, int32_t length, uint32_t value) {
  if (StyledTextDelegate* store = StoreOf(object, 260)) store->SetStyleColor(start, length, value);
}

extern "C" int32_t StyledTextRunCountGetter(RuntimeObject* object) {
  StyledTextDelegate* store = StoreOf(object, 270);
  return store ? store->GetRunCount() : 0;
}

extern "C" RuntimeObject* StyledTextRunGetter(RuntimeObject* object, int32_t index) {
  StyledTextDelegate* store = StoreOf(object, 280);
  // The index goes to the store unchecked. The run that comes back is new and its reference passes
  // to compiled code, so an edited run has to be inserted again to take effect.
  return store ? store->GetRun(index) : nullptr;
}

extern "C" RuntimeObject* TextRangeGetter(RuntimeObject* object, int32_t index) {
  StyledTextDelegate* store = StoreOf(object, 290);
  return store ? store->GetRunRange(index) : nullptr;
}

extern "C" void InsertStyledTextRun(RuntimeObject* object, RuntimeObject* run, int32_t index) {
  StyledTextDelegate* store = StoreOf(object, 300);
  if (!store) return;
  // Tested after the store, so an object without a store ignores a nil run, while one with a store
  // raises the exception.
  if (!run) {
    RaiseNilObjectException();
    return;
  }
  store->InsertRun(run, index);
  // Called after the insertion, so a store that reacts to it already sees the new list.
  store->RunsChanged();
}

extern "C" void AppendStyledTextRun(RuntimeObject* object, RuntimeObject* run) {
  StyledTextDelegate* store = StoreOf(object, 315);
  if (!store) return;
  if (!run) {
    RaiseNilObjectException();
    return;
  }
  store->AppendRun(run);
  store->RunsChanged();
}

extern "C" void RemoveStyledTextRun(RuntimeObject* object, int32_t index) {
  StyledTextDelegate* store = StoreOf(object, 330);
  if (!store) return;
  store->RemoveRun(index);
  // Sent whatever RemoveRun did with the index, so an implementation must not assume that a run
  // really went.
  store->RunsChanged();
}

extern "C" int32_t StyledTextParagraphCountGetter(RuntimeObject* object) {
  // Does not go through StoreOf, so a nil object gives 0 without a report.
  StyledTextDelegate* store = object ? AsStyledText(object)->store : nullptr;
  return store ? ParagraphsOf(store).Count() : 0;
}

namespace {

// Out of line: its locals would give the entry point a realigning prologue.
__attribute__((noinline)) RuntimeObject* ParagraphOf(StyledTextDelegate* store, int32_t index) {
  const ParagraphTable& table = ParagraphsOf(store);
  // An empty table has no bounds to look up, so this test has to come before At.
  if (table.Count() == 0) return nullptr;
  // The bounds are copied, so the alignment call that follows cannot disturb them.
  ParagraphBounds p = table.At(index);
  return NewParagraph(p.start, p.length, store->GetParagraphAlignment(p.start, p.length));
}

}  // namespace

extern "C" RuntimeObject* StyledTextParagraphGetter(RuntimeObject* object, int32_t index) {
  StyledTextDelegate* store = object ? AsStyledText(object)->store : nullptr;
  return store ? ParagraphOf(store, index) : nullptr;
}

extern "C" void StyledTextSetAlignment(RuntimeObject* object, int32_t index, int32_t alignment) {
  StyledTextDelegate* store = StoreOf(object, 380);
  if (!store) return;
  const ParagraphTable& table = ParagraphsOf(store);
  if (table.Count() == 0) return;
  // The alignment is stored on characters, not on paragraphs: one that starts at 6 with length 4
  // sets it for positions 6 to 9.
  ParagraphBounds p = table.At(index);
  store->SetParagraphAlignment(p.start, p.length, alignment);
}

extern "C" void StyleRunVQConstructor(RuntimeObject* run, stringStorage* text) {
  if (!run) {
    ReportFailedAssertion(kSource, 420, "srd");
    return;
  }
  // Only the text is replaced; the style fields keep what the new instance had.
  SetField(&AsStyleRun(run)->text, text);
}

// A StyleRun's strings go with it.
extern "C" void StyleRunFinalizer(RuntimeObject* object) {
  if (!object) return;
  StyleRunObject* run = AsStyleRun(object);
  // Setting null both releases the string and clears the field, so no dangling pointer stays
  // behind.
  SetField(&run->font, nullptr);
  SetField(&run->text, nullptr);
}

extern "C" int32_t RangeEndPosGetter(RuntimeObject* range, int32_t) {
  if (!range) {
    ReportFailedAssertion(kSource, 440, "data");
    return 0;
  }
  const RangeObject* r = reinterpret_cast<const RangeObject*>(range);
  // Added as unsigned numbers because signed overflow is undefined in C++. StartPos 2147483647
  // with Length 1 wraps to -2147483648.
  return int32_t(uint32_t(r->startPos) + uint32_t(r->length));
}

// The bodies of the printer's members are empty or answer 0, but the functions must exist because
// the class definition takes their addresses.
extern "C" void StyledTextDestructor(RuntimeObject*) {}
extern "C" int32_t styledPrinterEOF(RuntimeObject*, int32_t) { return 0; }
extern "C" void styledPrinterWidthSetter(RuntimeObject*, int32_t, int32_t) {}
extern "C" void styledPrinterDrawBlock(RuntimeObject*, int32_t, int32_t, int32_t) {}
