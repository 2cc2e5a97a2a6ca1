// The native pane of every editable text area (the edit field, the listbox's
// cell editor): what an edit pane can do, with positions and lengths counted
// in characters from 0, and the one delegate that hears what the user did.
// It is also a StyledTextDelegate, so a styled field's StyledText keeps its
// text in the pane. The operations a concrete pane serves answer nothing here
// (0, false, empty), so that test panes need override only what they use; the
// window's key handling reads IsMultiline, IsReadOnly and GetAcceptTabs.
#pragma once

#include <cstdint>

#include "graphics/context/RGBColor.h"
#include "graphics/context/TextStyle.h"
#include "runtime/styledtext/StyledTextDelegate.h"
#include "windows/edit/EditControlDelegate.h"
#include "windows/panes/DataAwareClass.h"
#include "windows/panes/SubPane.h"

class FolderItemImp;

class EditControl : public ContainerPane, public DataAwareClass, public StyledTextDelegate {
 public:
  EditControl(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight)
      : ContainerPane(parent, panelIndex, topLeft, bottomRight) {}

  virtual string GetText(uint32_t encoding) { return string(); }
  // Characters of the text in UTF-8.
  virtual int32_t TextLength();
  virtual string GetTextStyleData() { return string(); }
  virtual void SetText(const string& text) {}
  virtual void SetTextAndStyle(const string& text, const string& styleData) {}
  virtual void SetSelection(int32_t start, int32_t end) {}
  virtual bool HasSelection() { return false; }
  virtual void Cut() {}
  virtual void Copy() {}
  virtual void Paste() {}
  virtual void Clear() {}
  virtual int32_t GetSelStart() { return 0; }
  virtual void SetSelStart(int32_t position) {}
  virtual int32_t GetSelEnd() { return 0; }
  virtual int32_t GetSelLength() { return 0; }
  virtual bool IsMultiline() { return mMultiline; }
  virtual void SetSelLength(int32_t length) {}
  virtual string GetSelText(uint32_t encoding) { return string(); }
  virtual void SetSelText(const string& text) {}
  virtual void SetEditDelegate(EditControlDelegate* delegate) {}
  virtual EditControlDelegate* GetEditDelegate() { return nullptr; }
  virtual bool IsReadOnly() { return mReadOnly; }
  virtual void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }
  virtual void GetTextStyle(TextStyle* out) {}
  virtual void SetTextStyle(const TextStyle& style) {}
  // Stores the flag only; the widget is not rebuilt.
  virtual void SetMultilineFlag(bool multiline) { mMultiline = multiline; }
  virtual void SetPassword(bool password) {}
  virtual void SetLimitText(int32_t limit) {}
  virtual void SetAcceptTabs(bool accept) { mAcceptTabs = accept; }
  virtual void ReservedSetter() {}
  virtual bool ReservedQuery() { return false; }
  virtual void SetTextColor(const RGBColor& color) {}
  virtual void SetBackColor(const RGBColor& color) {}
  virtual void SetSelBold(bool on) {}
  virtual void SetSelUnderline(bool on) {}
  virtual void SetSelItalic(bool on) {}
  virtual void SetSelOutline(bool on) {}
  virtual void SetSelShadow(bool on) {}
  virtual void SetSelCondense(bool on) {}
  virtual void SetSelExtend(bool on) {}
  virtual void SetSelPlain() {}
  virtual void SetSelTextFont(const string& name) {}
  virtual void SetSelTextSize(int32_t size) {}
  virtual void SetSelTextColor(const RGBColor& color) {}
  virtual int32_t GetScrollPosition() { return 0; }
  virtual void SetScrollPosition(int32_t line) {}
  virtual int32_t GetScrollPositionX() { return 0; }
  virtual void SetScrollPositionX(int32_t pixels) {}
  virtual int32_t LineNumAtCharPos(int32_t position) { return 0; }
  virtual int32_t CharPosAtLineNum(int32_t line) { return 0; }
  virtual int32_t CharPosAtXY(int32_t x, int32_t y) { return 0; }
  virtual int32_t InsertionPosAtXY(int32_t x, int32_t y) { return 0; }
  virtual bool GetSelBold() { return false; }
  virtual bool GetSelUnderline() { return false; }
  virtual bool GetSelItalic() { return false; }
  virtual bool GetSelOutline() { return false; }
  virtual bool GetSelShadow() { return false; }
  virtual bool GetSelCondense() { return false; }
  virtual bool GetSelExtend() { return false; }
  virtual bool GetSelPlain() { return false; }
  virtual string GetSelTextFont() { return string(); }
  virtual int32_t GetSelTextSize() { return 0; }
  virtual void GetSelTextColor(RGBColor* out) { *out = RGBColor{}; }
  virtual void ToggleSelBold() {}
  virtual void ToggleSelUnderline() {}
  virtual void ToggleSelItalic() {}
  virtual void ToggleSelShadow() {}
  virtual void ToggleSelOutline() {}
  virtual void ToggleSelCondense() {}
  virtual void ToggleSelExtend() {}
  virtual void SetAlignment(int32_t kind) {}
  virtual void SetSelAlignment(int32_t kind) {}
  virtual int32_t GetSelAlignment() { return 0; }
  // The range operations, run operations and paragraph alignment are the
  // StyledTextDelegate's (nothing, 0 or nil there).
  // False when the file cannot be opened or read whole (the text stays as it
  // was), or cannot be created or written whole, flushed and closed.
  virtual bool LoadFromFile(FolderItemImp* item) { return false; }
  virtual bool SaveToFile(FolderItemImp* item) { return false; }
  // No printer object: styled text is not printed on this platform.
  virtual int32_t PrintStyledText() { return 0; }
  virtual bool GetAcceptTabs() { return mAcceptTabs; }

  // Binding works on the control's language object, which the control's
  // library knows: it installs the two operations (SetEditControlBinding).
  void Bind() override;
  void Unbind() override;
  // After the pane's text was replaced without a change report (a file read
  // into it): the control keeps what it stores of the text in step.
  void TextReplaced();

  // Detaches the control's StyledText from the pane, unbinds, then closes.
  void Close() override;

  // The language control the pane belongs to, or nil; not counted.
  void SetControl(RuntimeObject* control) { mControl = control; }
  RuntimeObject* Control() const { return mControl; }

 protected:
  ~EditControl() override;
  // Tells StyledText and the paragraph table that the text changed.
  void BumpTextStamp() { StyledTextDelegate::TextChanged(); }

  bool mMultiline = false;
  bool mAcceptTabs = false;

 private:
  RuntimeObject* mControl = nullptr;
  bool mReadOnly = false;  // only for panes without an editable widget
};

// The StyledText object of a control (nil when none): the edit field's
// library installs the lookup, since the control's layout is its own.
using EditControlStyledTextLookup = RuntimeObject* (*)(RuntimeObject* control);
EditControlStyledTextLookup SetEditControlStyledTextLookup(EditControlStyledTextLookup lookup);

// The data binding of edit panes and the control's side of a replaced text:
// the edit field's library installs them.
struct EditControlBinding {
  void (*bind)(EditControl* pane);
  void (*unbind)(EditControl* pane);
  void (*textReplaced)(EditControl* pane);
};
void SetEditControlBinding(const EditControlBinding& binding);
