// The language objects of styled text: StyledText, StyleRun, Range and
// Paragraph, laid out as compiled code and the generic accessors address them,
// and the definition getters of their classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class StyledTextDelegate;

struct StyledTextObject {
  RuntimeObject header;
  StyledTextDelegate* store;  // nil once the store is gone
  uint8_t ownsStore;          // the object deletes the store when it goes
};

struct StyleRunObject {
  RuntimeObject header;
  uint8_t bold;
  uint8_t italic;
  uint8_t underline;
  uint32_t textColor;  // 0x00RRGGBB
  stringStorage* font;
  int32_t size;
  stringStorage* text;
};

struct RangeObject {
  RuntimeObject header;
  int32_t startPos;  // characters from 0
  int32_t endPos;    // written when the range is made; EndPos reads start + length
  int32_t length;
};

struct ParagraphObject {
  RangeObject range;
  int32_t alignment;  // 0 default, 1 left, 2 centre, 3 right
};

// The instance sizes compiled subclasses rely on (header included).
constexpr int32_t kStyledTextInstanceSize = 32;
constexpr int32_t kStyleRunInstanceSize = 44;
constexpr int32_t kRangeInstanceSize = 36;
constexpr int32_t kParagraphInstanceSize = 40;
constexpr int32_t kStyledTextPrinterInstanceSize = 52;

struct StyledTextPrinterObject {
  RuntimeObject header;
  int32_t width;  // the only field an accessor reads
  int32_t reserved[6];
};

#if defined(__i386__)
static_assert(sizeof(StyledTextObject) == kStyledTextInstanceSize && offsetof(StyledTextObject, store) == 24 &&
                  offsetof(StyledTextObject, ownsStore) == 28,
              "StyledText layout");
static_assert(sizeof(StyleRunObject) == kStyleRunInstanceSize && offsetof(StyleRunObject, bold) == 24 &&
                  offsetof(StyleRunObject, italic) == 25 && offsetof(StyleRunObject, underline) == 26 &&
                  offsetof(StyleRunObject, textColor) == 28 && offsetof(StyleRunObject, font) == 32 &&
                  offsetof(StyleRunObject, size) == 36 && offsetof(StyleRunObject, text) == 40,
              "StyleRun layout");
static_assert(sizeof(RangeObject) == kRangeInstanceSize && offsetof(RangeObject, startPos) == 24 &&
                  offsetof(RangeObject, endPos) == 28 && offsetof(RangeObject, length) == 32,
              "Range layout");
static_assert(sizeof(ParagraphObject) == kParagraphInstanceSize && offsetof(ParagraphObject, alignment) == 36,
              "Paragraph layout");
static_assert(sizeof(StyledTextPrinterObject) == kStyledTextPrinterInstanceSize &&
                  offsetof(StyledTextPrinterObject, width) == 24,
              "StyledTextPrinter layout");
#endif

ObjectDefinition* GetStyledTextDefinition();
ObjectDefinition* GetStyleRunDefinition();
ObjectDefinition* GetRangeDefinition();
ObjectDefinition* GetParagraphDefinition();
ObjectDefinition* GetStyledTextPrinterDefinition();

// Registers StyledText, StyleRun, Paragraph and Range, in this order.
void RegisterStyledTextClasses();

inline StyleRunObject* AsStyleRun(RuntimeObject* o) { return reinterpret_cast<StyleRunObject*>(o); }
inline StyledTextObject* AsStyledText(RuntimeObject* o) { return reinterpret_cast<StyledTextObject*>(o); }

// A new StyleRun with every attribute at its default (false, 0, nil) and no
// text; nil when it cannot be made.
RuntimeObject* NewStyleRun();
// A new Range or Paragraph (alignment 0) over (start, length), one reference.
RuntimeObject* NewRange(int32_t start, int32_t length);
RuntimeObject* NewParagraph(int32_t start, int32_t length, int32_t alignment);

extern "C" {
void StyledTextClassInitializer(RuntimeObject* object);
void StyledTextClassFinalizer(RuntimeObject* object);
stringStorage* StyledTextGetter(RuntimeObject* object);
void StyledTextSetter(RuntimeObject* object, stringStorage* text);
int32_t StyledTextGetBold(RuntimeObject* object, int32_t start, int32_t length);
int32_t StyledTextGetItalic(RuntimeObject* object, int32_t start, int32_t length);
int32_t StyledTextGetUnderline(RuntimeObject* object, int32_t start, int32_t length);
void StyledTextSetBold(RuntimeObject* object, int32_t start, int32_t length, int32_t value);
void StyledTextSetItalic(RuntimeObject* object, int32_t start, int32_t length, int32_t value);
void StyledTextSetUnderline(RuntimeObject* object, int32_t start, int32_t length, int32_t value);
stringStorage* StyledTextGetFont(RuntimeObject* object, int32_t start, int32_t length);
int32_t StyledTextGetSize(RuntimeObject* object, int32_t start, int32_t length);
uint32_t StyledTextGetColor(RuntimeObject* object, int32_t start, int32_t length);
void StyledTextSetFont(RuntimeObject* object, int32_t start, int32_t length, stringStorage* value);
void StyledTextSetSize(RuntimeObject* object, int32_t start, int32_t length, int32_t value);
void StyledTextSetColor(RuntimeObject* object, int32_t start, int32_t length, uint32_t value);
int32_t StyledTextRunCountGetter(RuntimeObject* object);
RuntimeObject* StyledTextRunGetter(RuntimeObject* object, int32_t index);
RuntimeObject* TextRangeGetter(RuntimeObject* object, int32_t index);
void InsertStyledTextRun(RuntimeObject* object, RuntimeObject* run, int32_t index);
void AppendStyledTextRun(RuntimeObject* object, RuntimeObject* run);
void RemoveStyledTextRun(RuntimeObject* object, int32_t index);
int32_t StyledTextParagraphCountGetter(RuntimeObject* object);
RuntimeObject* StyledTextParagraphGetter(RuntimeObject* object, int32_t index);
void StyledTextSetAlignment(RuntimeObject* object, int32_t index, int32_t alignment);

void StyleRunVQConstructor(RuntimeObject* run, stringStorage* text);
void StyleRunFinalizer(RuntimeObject* run);
int32_t RangeEndPosGetter(RuntimeObject* range, int32_t parameter);

// StyledTextPrinter: declared, with nothing to do on this platform.
void StyledTextDestructor(RuntimeObject* printer);
int32_t styledPrinterEOF(RuntimeObject* printer, int32_t parameter);
void styledPrinterWidthSetter(RuntimeObject* printer, int32_t parameter, int32_t value);
void styledPrinterDrawBlock(RuntimeObject* printer, int32_t x, int32_t y, int32_t height);
}
