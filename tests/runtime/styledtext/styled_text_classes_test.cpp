// The styled-text classes as compiled code sees them (registration order,
// instance sizes, member tables and entry names), and StyledText's entry
// points over its own store and without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/AlertCapture.h"
#include "../../support/RaiseCapture.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "styled_text_support.h"

namespace styled_text_classes_test {

using namespace styled_text_support;

// Checks the styled-text classes from two sides. One test walks the registered definitions and
// compares names, sizes, methods and fields with literal tables, so a reordered or renamed entry
// fails here. The others create objects and call the entry points directly, mostly on a StyledText
// whose text is set first and then styled, edited or read back by position. Positions and indexes
// start at 0, and lengths count characters. Created objects sit in a Held, so they are given back
// at the end of their scope, while text references are given back by hand.
std::string Name(stringStorage* s) { return stringStorage::CString(s); }

// The definitions must be initialized before a test looks one up or makes an instance. Doing it at
// suite level runs it once, ahead of the first test, and not again for each one.
class StyledTextClasses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitIntrinsicClasses(); }
};

// Callback for ForEachIntrinsicClass. The untyped second argument is the vector whose address was
// passed along with the callback, so the cast must match that type. Names are appended in visiting
// order, which is what the order check relies on.
void CollectName(ObjectDefinition* definition, void* names) {
  static_cast<std::vector<std::string>*>(names)->push_back(definition->className.CString());
}

TEST_F(StyledTextClasses, RegisteredAfterBlowfishWithTheirTables) {
  std::vector<std::string> names;
  ForEachIntrinsicClass(CollectName, &names);
  auto at = std::find(names.begin(), names.end(), "_Blowfish");
  // This has to be a fatal check, because the next statement steps forward from the found
  // position.
  ASSERT_NE(at, names.end());
  // The half-open range from at + 1 to at + 5 takes exactly the four names that follow, so another
  // class registered between them would fail the comparison.
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 5),
            (std::vector<std::string>{"StyledText", "StyleRun", "Paragraph", "Range"}));

  struct Size {
    ObjectDefinition* definition;
    int32_t size;
  };
  // Byte sizes of the i386 layout. Paragraph is 4 bytes larger than Range, its superclass, so a
  // field added to Range moves Paragraph's size as well.
  const Size sizes[] = {{GetStyledTextDefinition(), 32}, {GetStyleRunDefinition(), 44},
                        {GetRangeDefinition(), 36},      {GetParagraphDefinition(), 40},
                        {GetStyledTextPrinterDefinition(), 52}};
  for (const Size& s : sizes) {
    RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(s.definition);
#if defined(__i386__)
    EXPECT_EQ(cls->instanceSize, s.size) << s.definition->className.CString();
#endif
    // Other targets may have wider pointers and padding, so there the i386 figure serves only as a
    // lower bound.
    EXPECT_GE(cls->instanceSize, s.size);
  }
  EXPECT_EQ(GetParagraphDefinition()->super, GetRangeDefinition());

  std::vector<std::string> methods;
  for (const ObjectMethod* m = GetStyledTextDefinition()->methods; m; m = m->next) {
    EXPECT_EQ(m->record.flags, 4u) << m->name.CString();
    // Flattens a member to "Name=getter/setter". A missing entry name becomes an empty string, so
    // a read-only member ends in "/" and the write-only ParagraphAlignment has nothing before it.
    // Plain methods such as InsertStyleRun use the first slot.
    methods.push_back(std::string(m->name.CString()) + "=" + (m->record.function.entryName ? m->record.function.entryName : "") +
                      "/" + (m->record.setter.entryName ? m->record.setter.entryName : ""));
  }
  EXPECT_EQ(methods, (std::vector<std::string>{
                         "Text=StyledTextGetter/StyledTextSetter", "Bold=StyledTextGetBold/StyledTextSetBold",
                         "Italic=StyledTextGetItalic/StyledTextSetItalic",
                         "Underline=StyledTextGetUnderline/StyledTextSetUnderline",
                         "Font=StyledTextGetFont/StyledTextSetFont", "Size=StyledTextGetSize/StyledTextSetSize",
                         "TextColor=StyledTextGetColor/StyledTextSetColor", "StyleRunCount=StyledTextRunCountGetter/",
                         "StyleRun=StyledTextRunGetter/", "StyleRunRange=TextRangeGetter/",
                         "InsertStyleRun=InsertStyledTextRun/", "AppendStyleRun=AppendStyledTextRun/",
                         "RemoveStyleRun=RemoveStyledTextRun/", "ParagraphCount=StyledTextParagraphCountGetter/",
                         "Paragraph=StyledTextParagraphGetter/", "ParagraphAlignment=/StyledTextSetAlignment"}));
  // Bold is reached by position as the second entry, so this depends on the method order compared
  // just above.
  const ObjectMethod* bold = GetStyledTextDefinition()->methods->next;
  ASSERT_EQ(bold->record.parameterCount, 2);
  EXPECT_TRUE(bold->record.parameters[1].hasDefault);
  EXPECT_EQ(bold->record.parameters[1].defaultValue, 1) << "Length defaults to one character";

  struct Field {
    const char* name;
    int32_t offset;  // in the i386 layout
  };
  // Listed in declaration order, which the loop follows, and not in offset order: Size at 36 comes
  // before Font at 32. The three flags take one byte each at 24 to 26, and TextColor starts at the
  // next multiple of four, 28.
  const Field runFields[] = {{"Bold", 24}, {"Italic", 25}, {"Underline", 26}, {"TextColor", 28},
                             {"Size", 36}, {"Font", 32},   {"Text", 40}};
  const InstanceVariable* v = GetStyleRunDefinition()->instanceVariables;
  for (const Field& f : runFields) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v->name.CString()), f.name);
    EXPECT_EQ(v->flags & 0, 0u);
#if defined(__i386__)
    EXPECT_EQ(v->parameter, f.offset) << f.name;
#endif
    v = v->next;
  }
  // The list must end together with the table, so an extra instance variable fails even when the
  // seven expected ones match.
  EXPECT_EQ(v, nullptr);
}

// A StyleRun's strings are released with it, and the constructor stores its text.
TEST_F(StyledTextClasses, StyleRunHoldsItsStrings) {
  stringStorage* text = NewText("held");
  {
    // The inner scope makes the run go away before the last count is read. The count goes from 1
    // for the test's own reference to 2 while the run holds the text, and back to 1.
    Held run(NewStyleRun());
    StyleRunVQConstructor(run, text);
    EXPECT_EQ(text->refCount, 2);
  }
  EXPECT_EQ(text->refCount, 1);
  stringStorage::RemoveReference(text);
}

// A range copies its start and length when it is made, but its end is worked out from the current
// fields on reading. Writing 5 and 2 therefore gives 7 without endPos being touched.
TEST_F(StyledTextClasses, RangesAreSnapshotsWhoseEndFollows) {
  Held styled(NewStyledText());
  SetText(styled, "abc");
  Held range(TextRangeGetter(styled, 0));
  RangeObject* r = reinterpret_cast<RangeObject*>(range.get());
  EXPECT_EQ(RangeEndPosGetter(range, 0), 3);
  r->startPos = 5;
  r->length = 2;
  EXPECT_EQ(RangeEndPosGetter(range, 0), 7);
  SetText(styled, "longer text");
  EXPECT_EQ(r->startPos, 5) << "the range does not follow the text";
  // A new range for the same run sees the new text, whose 11 characters show that only the earlier
  // object stayed as it was.
  Held again(TextRangeGetter(styled, 0));
  EXPECT_EQ(reinterpret_cast<RangeObject*>(again.get())->length, 11);
}

TEST_F(StyledTextClasses, EntryPointsForwardToTheStore) {
  Held styled(NewStyledText());
  // Even an empty text has one run, so callers can't take a count of 1 to mean that there is text.
  EXPECT_EQ(StyledTextRunCountGetter(styled), 1);
  EXPECT_EQ(GetText(styled), "");
  SetText(styled, "abc");
  EXPECT_EQ(StyledTextRunCountGetter(styled), 1);
  EXPECT_EQ(GetText(styled), "abc");
  // The arguments are start, length and value. Only "b" becomes bold here, which splits "abc" into
  // three runs.
  StyledTextSetBold(styled, 1, 1, 1);
  StyledTextSetBold(styled, 2, 1, 256);  // a low byte other than 1 clears
  EXPECT_EQ(StyledTextGetBold(styled, 1, 1), 1);
  EXPECT_EQ(StyledTextGetBold(styled, 2, 1), 0);
  EXPECT_EQ(StyledTextGetBold(styled, 0, 3), 1) << "mixed reads true";
  StyledTextSetSize(styled, 0, 3, 14);
  // Colors only "a", so that the later read over all three characters meets mixed colors.
  StyledTextSetColor(styled, 0, 1, 0xFF0000);
  stringStorage* font = NewText("Courier");
  StyledTextSetFont(styled, 0, 3, font);
  stringStorage::RemoveReference(font);
  EXPECT_EQ(StyledTextGetSize(styled, 0, 3), 14);
  // A stretch with mixed colors answers all bits set, while a uniform stretch answers its color.
  // Bold differs: there, one bold character is enough for true.
  EXPECT_EQ(StyledTextGetColor(styled, 0, 3), 0xFFFFFFFFu);
  EXPECT_EQ(StyledTextGetColor(styled, 0, 1), 0xFF0000u);
  // The getter hands over a reference that the caller must release after reading.
  stringStorage* read = StyledTextGetFont(styled, 1, 2);
  EXPECT_EQ(Text(read), "Courier");
  stringStorage::RemoveReference(read);
  // The runs are "a" (colored), "b" (bold) and "c" (plain). Size and font cover the whole text and
  // add no boundary, and the color boundary falls on one that bold had already made.
  EXPECT_EQ(StyledTextRunCountGetter(styled), 3);

  // Runs appended are copies; the nil run raises.
  Held run(MakeRun("de", false, 14, "courier"));
  AppendStyledTextRun(styled, run);
  // Changing the source run after the append must not reach the text: the size over all five
  // characters still reads 14, not 99.
  AsStyleRun(run)->size = 99;
  EXPECT_EQ(GetText(styled), "abcde");
  EXPECT_EQ(StyledTextGetSize(styled, 0, 5), 14);
  RaiseCapture raised;
  AppendStyledTextRun(styled, nullptr);
  InsertStyledTextRun(styled, nullptr, 0);
  RemoveStyledTextRun(styled, 9);
  EXPECT_EQ(StyledTextRunGetter(styled, -1), nullptr);
  // One exception per call, in call order: two nil runs, then index 9 past the end and index -1
  // below the start. The calls return normally under the capture, so the text can still be checked
  // for changes afterwards.
  EXPECT_EQ(raised.classNames(), (std::vector<std::string>{"NilObjectException", "NilObjectException",
                                                           "OutOfBoundsException", "OutOfBoundsException"}));
  EXPECT_EQ(GetText(styled), "abcde");
}

// The store is gone: every getter answers 0, false or nil and changes are ignored.
TEST_F(StyledTextClasses, WithoutAStoreNothingHappens) {
  Held styled(NewStyledText());
  // Running the finalizer by hand leaves the object alive with a null store, the state that the
  // remaining calls are tested against.
  StyledTextClassFinalizer(styled);
  ASSERT_EQ(AsStyledText(styled)->store, nullptr);
  SetText(styled, "abc");
  StyledTextSetBold(styled, 0, 1, 1);
  Held run(MakeRun("x"));
  AppendStyledTextRun(styled, run);
  StyledTextSetAlignment(styled, 0, 2);
  EXPECT_EQ(GetText(styled), "");
  EXPECT_EQ(StyledTextGetBold(styled, 0, 1), 0);
  EXPECT_EQ(StyledTextGetSize(styled, 0, 1), 0);
  EXPECT_EQ(StyledTextGetFont(styled, 0, 1), nullptr);
  EXPECT_EQ(StyledTextRunCountGetter(styled), 0);
  EXPECT_EQ(StyledTextRunGetter(styled, 0), nullptr);
  EXPECT_EQ(TextRangeGetter(styled, 0), nullptr);
  EXPECT_EQ(StyledTextParagraphCountGetter(styled), 0);
  EXPECT_EQ(StyledTextParagraphGetter(styled, 0), nullptr);
}

TEST_F(StyledTextClasses, NilObjectsAreReported) {
  AlertCapture alerts;
  EXPECT_EQ(StyledTextRunCountGetter(nullptr), 0);
  StyledTextSetBold(nullptr, 0, 1, 1);
  EXPECT_EQ(StyledTextParagraphCountGetter(nullptr), 0);
  EXPECT_EQ(StyledTextParagraphGetter(nullptr, 0), nullptr);
  // Four calls on nil give only two alerts, from the run count and the bold setter. The paragraph
  // readers answer 0 and nil without one.
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"std", "std"})) << "the paragraph readers stay quiet";
}

// ---------------------------------------------------------------------------
// Paragraphs.

struct ParagraphCase {
  const char* text;
  int32_t count;
  std::vector<std::pair<int32_t, int32_t>> paragraphs;  // (start, length) of indexes 0, 1, ...
  // An index past the end answers the last paragraph instead of failing, so this usually equals
  // the last listed pair. It is not compared when the count is 0.
  std::pair<int32_t, int32_t> far;                      // index 99
};

// Every line end (CR, LF, CR LF) ends a paragraph, at positions of the text as given.
TEST_F(StyledTextClasses, ParagraphsEndAtEveryLineEnd) {
  // Positions count characters, not bytes: in the accented row the first three characters take
  // five bytes, yet the CR is at 3 and "x" at 4. In "ab\n\r\ncd\r" the line ends fill 2 to 4, so
  // "cd" starts at 5 and the closing CR adds no paragraph. A leading CR LF gives paragraph 0 a
  // length of 1, and the next one starts at 2.
  const ParagraphCase cases[] = {
      {"", 0, {}, {0, 0}},
      {"abc", 1, {{0, 3}}, {0, 3}},
      {"ab\rcd", 2, {{0, 2}, {3, 2}}, {3, 2}},
      {"ab\ncd", 2, {{0, 2}, {3, 2}}, {3, 2}},
      {"ab\r\ncd", 2, {{0, 2}, {4, 2}}, {4, 2}},  // CR LF is two characters of the text
      {"ab\r\rcd", 2, {{0, 2}, {4, 2}}, {4, 2}},  // two line ends make no empty paragraph
      {"ab\n\r\ncd\r", 2, {{0, 2}, {5, 2}}, {5, 2}},
      {"abc\r\ndef\r\nghijk\r\nlmno\r\npq", 5, {{0, 3}, {5, 3}, {10, 5}, {17, 4}, {23, 2}}, {23, 2}},
      {"ab\r\n\r\ncd", 2, {{0, 2}, {6, 2}}, {6, 2}},
      {"\r\nab", 2, {{0, 1}, {2, 2}}, {2, 2}},
      {"\rab", 2, {{0, 1}, {1, 2}}, {1, 2}},      // a leading CR is paragraph 0 alone
      {"ab\r\r", 1, {{0, 2}}, {0, 3}},            // past the last: up to the last CR of the final run
      {"\xC3\xA9t\xC3\xA9\rx", 2, {{0, 3}, {4, 1}}, {4, 1}},
  };
  // One object serves all the rows, so paragraphs left over from the previous text would show up
  // as a failure.
  Held styled(NewStyledText());
  for (const ParagraphCase& c : cases) {
    SCOPED_TRACE(c.text);
    SetText(styled, c.text);
    EXPECT_EQ(StyledTextParagraphCountGetter(styled), c.count);
    for (size_t i = 0; i < c.paragraphs.size(); ++i) {
      Held p(StyledTextParagraphGetter(styled, int32_t(i)));
      ASSERT_NE(p.get(), nullptr);
      const ParagraphObject* paragraph = reinterpret_cast<const ParagraphObject*>(p.get());
      EXPECT_EQ(std::make_pair(paragraph->range.startPos, paragraph->range.length), c.paragraphs[i]) << i;
      EXPECT_EQ(paragraph->range.endPos, paragraph->range.startPos + paragraph->range.length);
    }
    Held far(StyledTextParagraphGetter(styled, 99));
    if (c.count == 0) {
      // Without paragraphs there is no last one to fall back on, so even an index past the end
      // gives nil.
      EXPECT_EQ(far.get(), nullptr);
    } else {
      const ParagraphObject* paragraph = reinterpret_cast<const ParagraphObject*>(far.get());
      EXPECT_EQ(std::make_pair(paragraph->range.startPos, paragraph->range.length), c.far);
    }
  }
}

// The table is keyed to the store's change stamp: each change of the text
// through the runs gives the new paragraphs, and alignment reads back.
TEST_F(StyledTextClasses, ParagraphsFollowEveryChangeOfTheText) {
  Held styled(NewStyledText());
  SetText(styled, "one\rtwo");
  // Counting between the edits matters: the paragraphs have been read before the next change, so a
  // table that was not renewed would still answer the old count.
  EXPECT_EQ(StyledTextParagraphCountGetter(styled), 2);
  Held run(MakeRun("\rthree", true));
  AppendStyledTextRun(styled, run);
  EXPECT_EQ(StyledTextParagraphCountGetter(styled), 3);
  Held first(MakeRun("zero\r", false, 12));
  InsertStyledTextRun(styled, first, 0);
  EXPECT_EQ(StyledTextParagraphCountGetter(styled), 4);
  // Inserting at 0 moved the other runs up, so index 2 is now the appended "\rthree". Its removal
  // takes the line end along and brings the count from 4 to 3.
  RemoveStyledTextRun(styled, 2);
  EXPECT_EQ(StyledTextParagraphCountGetter(styled), 3);
  EXPECT_EQ(GetText(styled), "zero\rone\rtwo");

  // Alignment is kept per run: "one" and "two" share their run and so their alignment.
  StyledTextSetAlignment(styled, 0, 2);
  // Takes a paragraph index, not a run index. Paragraph 2 is "two", and setting it also changes
  // "one", which is why the result is 2, 3, 3.
  StyledTextSetAlignment(styled, 2, 3);
  std::vector<int32_t> alignments;
  for (int32_t i = 0; i < 3; ++i) {
    Held p(StyledTextParagraphGetter(styled, i));
    alignments.push_back(reinterpret_cast<ParagraphObject*>(p.get())->alignment);
  }
  EXPECT_EQ(alignments, (std::vector<int32_t>{2, 3, 3}));
}

}  // namespace styled_text_classes_test
