// The pane interface of the popup menu and combo box controls: what their
// entry points ask of a pane (rows with tags, the selection, the entry's text
// and selection, the text style), the data binding to a data control of the
// window (binding kind 3), and the firing of the controls' events, which the
// pane does itself (the classes have no router).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/context/TextStyle.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "windows/panes/DataAwareClass.h"

class ComboBox : public DataAwareClass {
 public:
  ComboBox(RuntimeObject* object, const TextStyle& style) : mObject(object), mStyle(style) {}

  void Bind() override;
  void Unbind() override;
  // Change, unless one is running for the object, then the data receivers.
  virtual void FireChange();

  virtual bool IsPopup() = 0;
  // The tag gets one reference of the pane's own.
  virtual void AddRow(const string& text, RuntimeObject* tag) = 0;
  virtual void AddRows(const std::vector<string>& rows) = 0;
  virtual int32_t GetListIndex() = 0;
  // Fires Change afterwards when asked, whether or not the selection moved.
  virtual void SetListIndex(int32_t index, bool notify) = 0;
  // No reference added; nil for a row that does not exist.
  virtual RuntimeObject* GetRowTag(int32_t row) = 0;
  virtual void SetRowTag(int32_t row, RuntimeObject* tag) = 0;
  virtual string GetRowText(int32_t row) = 0;
  virtual void AddSeparator() = 0;
  virtual void SetRowText(int32_t row, const string& text) = 0;
  virtual void DeleteAllRows() = 0;
  virtual void RemoveRow(int32_t row) = 0;
  virtual void InsertRow(int32_t row, const string& text, RuntimeObject* tag) = 0;
  virtual int32_t GetRowCount() = 0;
  virtual int32_t FindRowTag(RuntimeObject* tag) = 0;
  virtual void FireGotFocus();
  virtual void FireLostFocus();
  virtual void TextStyleChanged() = 0;
  virtual string GetText() = 0;
  virtual void SetText(const string& text) = 0;
  virtual void FireTextChanged();
  // An editable box's key to the ComboBox's own KeyDown event; true when its
  // handler took it. False for a popup and without a handler.
  virtual bool FireKeyDown(int character);
  virtual int32_t GetSelStart() = 0;
  virtual int32_t GetSelLength() = 0;
  virtual void SetSelStart(int32_t position) = 0;
  virtual void SetSelLength(int32_t length) = 0;
  virtual void SetAutoComplete(bool) {}

  RuntimeObject* Object() const { return mObject; }
  // The object dies before its pane: it clears the link.
  void ClearObject() { mObject = nullptr; }
  TextStyle& Style() { return mStyle; }

 protected:
  ~ComboBox() override;

  RuntimeObject* mObject;  // the PopupMenu or ComboBox, not counted
  TextStyle mStyle;
};

// The ComboBox's own KeyDown handler of the object, or nil.
void* ComboBoxKeyDownHandler(RuntimeObject* object);
