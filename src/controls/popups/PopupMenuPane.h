// The one pane of popup menus and combo boxes. Decided once per process: a
// text GtkComboBox (popup) or a GtkComboBoxEntry over a one-column
// GtkListStore (editable) when the newer combo box functions are found by
// name, else the older GtkCombo for both (its entry read-only for a popup).
// The pane keeps its own copy of every row and tag, and blocks its own
// "changed" handler while the program changes rows or the selection, so that
// only the user's choices (and the explicit notifications) fire Change.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "controls/popups/ComboBox.h"
#include "windows/panes/SubPane.h"

class PopupMenu : public ComboBox, public ContainerPane {
 public:
  PopupMenu(RuntimeObject* object, const TextStyle& style, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
            VQ::Point bottomRight, bool editable);

  // Whether the newer combo box functions are used (looked up on first use).
  static bool UsesNewerWidgets();

  bool IsPopup() override { return !mEditable; }
  void AddRow(const string& text, RuntimeObject* tag) override;
  void AddRows(const std::vector<string>& rows) override;
  int32_t GetListIndex() override;
  void SetListIndex(int32_t index, bool notify) override;
  RuntimeObject* GetRowTag(int32_t row) override;
  void SetRowTag(int32_t row, RuntimeObject* tag) override;
  string GetRowText(int32_t row) override;
  void AddSeparator() override;
  void SetRowText(int32_t row, const string& text) override;
  void DeleteAllRows() override;
  void RemoveRow(int32_t row) override;
  void InsertRow(int32_t row, const string& text, RuntimeObject* tag) override;
  int32_t GetRowCount() override { return int32_t(mRowTexts.size()); }
  int32_t FindRowTag(RuntimeObject* tag) override;
  void TextStyleChanged() override;
  string GetText() override;
  void SetText(const string& text) override;
  int32_t GetSelStart() override;
  int32_t GetSelLength() override;
  void SetSelStart(int32_t position) override;
  void SetSelLength(int32_t length) override;
  void FireChange() override;

  string GetEntryText();
  void SetEntryText(const string& text);
  GtkWidget* Entry() const { return mEntry; }

  // Sub-pane behaviour.
  bool GetTextBaseline(int32_t* baseline) override;
  void Close() override;
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseUp(int h, int v) override;
  bool KeyDown(int character, int key, int modifiers) override;
  bool AcceptsFocus() override;
  void GotFocus() override;
  void LostFocus() override;
  // Code 2000 catches up with a selection changed unreported; others as the base.
  void ApplyStateChange(int32_t code) override;
  void DrawAll(Graphics* g) override;

 protected:
  ~PopupMenu() override;

 private:
  class Blocked;
  static void OnChanged(GtkWidget*, gpointer pane);
  void Changed();
  // The text as a row holds it: UTF-8, and without "&" marks in a popup.
  std::string RowForm(const string& text) const;
  void RefillOldCombo();
  void ApplyFontToOldComboItems();
  GtkWidget* ChangeCarrier() const { return mEntry ? mEntry : GetWidgetConst(); }
  GtkWidget* GetWidgetConst() const { return mWidget; }
  // Runs the call with the pane locked for a callback; false when the pane was
  // closing or was closed by the call.
  template <typename Call>
  bool Locked(Call call) {
    if (!LockForCallback()) return false;
    call();
    return !UnlockAfterCallback();
  }

  int32_t mLastReported = -1;
  bool mEditable;
  bool mNewer;                      // the newer combo box widgets
  GtkListStore* mStore = nullptr;   // the editable newer widget's model; one reference
  std::vector<std::string> mRowTexts;
  std::vector<RuntimeObject*> mRowTags;  // each non-nil tag holds one reference
  gulong mChangedId = 0;
  bool mCustomFont = false;
  GtkWidget* mWidget = nullptr;     // the combo (also the sub-pane's widget)
  GtkWidget* mEntry = nullptr;      // the text entry; nil for a newer popup
};
