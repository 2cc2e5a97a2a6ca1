// The interface's own operations: a store that does not implement one answers
// 0, false or nil and changes nothing.
#include "runtime/styledtext/StyledTextDelegate.h"

// Gives each virtual operation of the store interface a harmless body, so that a store overrides
// just what it supports. RemoveAllRuns is the one with real work, and it is built on GetRunCount
// and RemoveRun, so it follows a store's overrides of those two.
StyledTextDelegate::~StyledTextDelegate() = default;
void StyledTextDelegate::SetStyleBold(int32_t, int32_t, uint8_t) {}
void StyledTextDelegate::SetStyleItalic(int32_t, int32_t, uint8_t) {}
void StyledTextDelegate::SetStyleUnderline(int32_t, int32_t, uint8_t) {}
void StyledTextDelegate::SetStyleFont(int32_t, int32_t, const string&) {}
void StyledTextDelegate::SetStyleSize(int32_t, int32_t, int32_t) {}
void StyledTextDelegate::SetStyleColor(int32_t, int32_t, uint32_t) {}
// The mixed flag is not written here or in the getters below, so a caller that passes one must set
// it beforehand.
bool StyledTextDelegate::GetStyleBold(int32_t, int32_t, uint8_t*) { return false; }
bool StyledTextDelegate::GetStyleItalic(int32_t, int32_t, uint8_t*) { return false; }
bool StyledTextDelegate::GetStyleUnderline(int32_t, int32_t, uint8_t*) { return false; }
string StyledTextDelegate::GetStyleFont(int32_t, int32_t, uint8_t*) { return string(); }
int32_t StyledTextDelegate::GetStyleSize(int32_t, int32_t, uint8_t*) { return 0; }
uint32_t StyledTextDelegate::GetStyleColor(int32_t, int32_t, uint8_t*) { return 0; }
int32_t StyledTextDelegate::GetRunCount() { return 0; }
RuntimeObject* StyledTextDelegate::GetRun(int32_t) { return nullptr; }
void StyledTextDelegate::InsertRun(RuntimeObject*, int32_t) {}
void StyledTextDelegate::AppendRun(RuntimeObject*) {}
void StyledTextDelegate::RemoveRun(int32_t) {}
RuntimeObject* StyledTextDelegate::GetRunRange(int32_t) { return nullptr; }
int32_t StyledTextDelegate::GetParagraphAlignment(int32_t, int32_t) { return 0; }
void StyledTextDelegate::SetParagraphAlignment(int32_t, int32_t, int32_t) {}
void StyledTextDelegate::RunsChanged() {}
void StyledTextDelegate::RemoveAllRuns() {
  // The count is read once. Going downwards keeps the indexes still to come valid: with 3 runs it
  // removes 2, 1, 0, and with none the body is not entered.
  for (int32_t i = GetRunCount(); i-- > 0;) RemoveRun(i);
}
