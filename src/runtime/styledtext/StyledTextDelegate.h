// The store behind a StyledText object: the interface that the run store and a
// styled edit pane both implement, so that one StyledText serves either. The
// slot order below is the interface's contract; do not reorder or insert.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/styledtext/ParagraphTable.h"

class StyledTextDelegate {
 public:
  StyledTextDelegate() = default;
  StyledTextDelegate(const StyledTextDelegate&) = delete;
  StyledTextDelegate& operator=(const StyledTextDelegate&) = delete;

  // Every operation of the interface itself does nothing and answers 0, false or nil.
  virtual ~StyledTextDelegate();
  virtual void SetStyleBold(int32_t start, int32_t length, uint8_t flag);
  virtual void SetStyleItalic(int32_t start, int32_t length, uint8_t flag);
  virtual void SetStyleUnderline(int32_t start, int32_t length, uint8_t flag);
  virtual void SetStyleFont(int32_t start, int32_t length, const string& name);
  virtual void SetStyleSize(int32_t start, int32_t length, int32_t size);
  virtual void SetStyleColor(int32_t start, int32_t length, uint32_t color);
  // The mixed flag may be nil.
  virtual bool GetStyleBold(int32_t start, int32_t length, uint8_t* mixed);
  virtual bool GetStyleItalic(int32_t start, int32_t length, uint8_t* mixed);
  virtual bool GetStyleUnderline(int32_t start, int32_t length, uint8_t* mixed);
  virtual string GetStyleFont(int32_t start, int32_t length, uint8_t* mixed);
  virtual int32_t GetStyleSize(int32_t start, int32_t length, uint8_t* mixed);
  virtual uint32_t GetStyleColor(int32_t start, int32_t length, uint8_t* mixed);
  virtual int32_t GetRunCount();
  // A new StyleRun copying the run, one reference for the caller.
  virtual RuntimeObject* GetRun(int32_t index);
  // Both store a copy of the run.
  virtual void InsertRun(RuntimeObject* run, int32_t index);
  virtual void AppendRun(RuntimeObject* run);
  virtual void RemoveRun(int32_t index);
  // A new Range, one reference for the caller.
  virtual RuntimeObject* GetRunRange(int32_t index);
  virtual int32_t GetParagraphAlignment(int32_t start, int32_t length);
  virtual void SetParagraphAlignment(int32_t start, int32_t length, int32_t alignment);
  // Told after a run was inserted, appended or removed.
  virtual void RunsChanged();
  // Removes every run, the text with them; the interface's own removes them
  // one by one, the last first.
  virtual void RemoveAllRuns();

  // The text's change stamp. Every store calls TextChanged on each change of
  // its text (a styled edit pane on the user's typing too), so that anything
  // derived from the text and keyed to the stamp never answers for an older text.
  uint32_t TextStamp() const { return mTextStamp; }
  // The paragraphs of the text, kept here and rebuilt when the stamp moved.
  ParagraphTable& Paragraphs() { return mParagraphs; }

 protected:
  void TextChanged() { ++mTextStamp; }

 private:
  uint32_t mTextStamp = 0;
  ParagraphTable mParagraphs;
};
