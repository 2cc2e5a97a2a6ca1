// The GTK edit pane, the only concrete EditControl: one line over a GtkEntry,
// several over a GtkTextView inside a GtkScrolledWindow, whose buffer's text
// tags carry the styles of a styled pane. Four kinds: single-line,
// multi-line, and their styled forms (a styled single-line pane behaves as a
// single-line one: every style needs a multi-line pane).
//
// Positions and lengths are characters; GTK gets UTF-8. The delegate hears
// only the changes the user made, not the program's; every change, typing
// included, moves the text's change stamp. The files: EditControlGTK.cpp
// (construction, text and field properties), EditSelection.cpp (selection,
// positions, scrolling), EditInput.cpp (keys, clipboard, focus, mouse),
// EditWords.cpp (what a word deletion removes),
// EditTags.cpp (styles as text tags), EditRuns.cpp (style record string,
// runs, files), EditDrawing.cpp (drawing into a Graphics).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "windows/edit/EditControl.h"
#include "windows/edit/StyleRecords.h"

class EditControlGTK : public EditControl {
 public:
  EditControlGTK(EditControlDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                 VQ::Point bottomRight, bool border, const TextStyle& style, bool multiline, bool styled,
                 bool verticalScrollBar, bool horizontalScrollBar);

  // Text and field properties.
  string GetText(uint32_t encoding) override;
  // The same count as the base's, read from GTK without copying the text.
  int32_t TextLength() override;
  void SetText(const string& text) override;
  void GetTextStyle(TextStyle* out) override { *out = mTextStyle; }
  void SetTextStyle(const TextStyle& style) override;
  void SetTextColor(const RGBColor& color) override;
  void SetBackColor(const RGBColor& color) override;
  bool IsReadOnly() override;
  void SetReadOnly(bool readOnly) override;
  void SetPassword(bool password) override;
  void SetLimitText(int32_t limit) override;
  void SetAlignment(int32_t kind) override;
  void SetEditDelegate(EditControlDelegate* delegate) override { mEditDelegate = delegate; }
  EditControlDelegate* GetEditDelegate() override { return mEditDelegate; }

  // Selection, positions and scrolling.
  void SetSelection(int32_t start, int32_t end) override;
  bool HasSelection() override;
  int32_t GetSelStart() override;
  void SetSelStart(int32_t position) override;
  int32_t GetSelEnd() override;
  int32_t GetSelLength() override;
  void SetSelLength(int32_t length) override;
  string GetSelText(uint32_t encoding) override;
  void SetSelText(const string& text) override;
  int32_t GetScrollPosition() override;
  void SetScrollPosition(int32_t line) override;
  int32_t GetScrollPositionX() override;
  void SetScrollPositionX(int32_t pixels) override;
  int32_t LineNumAtCharPos(int32_t position) override;
  int32_t CharPosAtLineNum(int32_t line) override;
  int32_t CharPosAtXY(int32_t x, int32_t y) override;
  int32_t InsertionPosAtXY(int32_t x, int32_t y) override;
  virtual bool IsScrolledToEnd();

  // Clipboard, keys, focus and mouse.
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void Clear() override;
  bool KeyDown(int character, int key, int modifiers) override;
  // Every character reaches the filter, those from 128 up included.
  bool KeyDownCodePoint(uint32_t codePoint, int key, int modifiers) override;
  // Visible, enabled and shown on its panel (the widget's focus flag aside).
  bool AcceptsFocus() override { return IsVisible() && IsEnabled() && IsPanelShown(); }
  void GotFocus() override;
  void LostFocus() override;
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseUp(int h, int v) override;
  void EnableMenuItems() override;
  bool MenuItemAction(RuntimeObject* menuItem) override;
  // Tells the delegate when the selection differs from the one last reported.
  virtual void CheckSelectionChanged();

  // Styles as text tags.
  void SetSelBold(bool on) override;
  void SetSelUnderline(bool on) override;
  void SetSelItalic(bool on) override;
  void SetSelPlain() override;
  void SetSelTextFont(const string& name) override;
  void SetSelTextSize(int32_t size) override;
  void SetSelTextColor(const RGBColor& color) override;
  bool GetSelBold() override;
  bool GetSelUnderline() override;
  bool GetSelItalic() override;
  string GetSelTextFont() override;
  int32_t GetSelTextSize() override;
  void GetSelTextColor(RGBColor* out) override;
  void ToggleSelBold() override { SetSelBold(!GetSelBold()); }
  void ToggleSelUnderline() override { SetSelUnderline(!GetSelUnderline()); }
  void ToggleSelItalic() override { SetSelItalic(!GetSelItalic()); }
  void SetSelAlignment(int32_t kind) override;
  int32_t GetSelAlignment() override;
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
  int32_t GetParagraphAlignment(int32_t start, int32_t length) override;
  void SetParagraphAlignment(int32_t start, int32_t length, int32_t kind) override;

  // Style record string, runs and files.
  string GetTextStyleData() override;
  void SetTextAndStyle(const string& text, const string& styleData) override;
  int32_t GetRunCount() override;
  RuntimeObject* GetRun(int32_t index) override;
  void InsertRun(RuntimeObject* run, int32_t index) override;
  void AppendRun(RuntimeObject* run) override;
  void RemoveRun(int32_t index) override;
  void RemoveAllRuns() override;
  RuntimeObject* GetRunRange(int32_t index) override;
  bool LoadFromFile(FolderItemImp* item) override;
  bool SaveToFile(FolderItemImp* item) override;

  void DrawAll(Graphics* g) override;

  // The text of a range in UTF-8; empty on a pane that is not styled.
  string CharText(int32_t start, int32_t length);
  // Styled panes only: replaces length characters from start with the text.
  void ReplaceRange(int32_t start, int32_t length, const string& text);
  // Scrolls the selection's start (the caret when nothing is selected) into view.
  void ScrollToInsertion();

  bool IsStyled() const { return mStyled && mMultiline; }
  bool StylesDirty() const { return mStylesDirty; }
  bool Wraps() const { return mWraps; }
  int32_t Alignment() const { return mAlignment; }
  GtkWidget* TextView() const { return mTextView; }
  GtkTextBuffer* TextBuffer() const { return mTextBuffer; }
  // The entry (single line) or the text view: the widget that takes the focus and input.
  GtkWidget* InputWidget() { return mTextView ? mTextView : GetWidget(); }

 protected:
  ~EditControlGTK() override;

 private:
  friend class ProgrammaticChange;
  static void OnChanged(gpointer widget, gpointer pane);
  static gboolean OnCaretScroll(gpointer pane);
  static void OnFocusGrabbed(GtkWidget* widget, gpointer pane);
  static gboolean OnButtonReleased(GtkWidget* widget, GdkEventButton* event, gpointer pane);
  static gboolean OnKeyReleased(GtkWidget* widget, GdkEventKey* event, gpointer pane);
  static void OnPasteRequested(GtkWidget* widget, gpointer pane);
  void PasteClipboardText();

  // Calls into the delegate with the pane locked; false when the pane was
  // closing or closed by the call (nothing of it may be touched then).
  template <typename Call>
  bool CallDelegate(Call call);
  // Key handling shared by the one-byte and code-point roads.
  bool HandleKey(uint32_t character, int modifiers);
  // The characters a word deletion forward (Control with Delete) or backward
  // (with Backspace) removes, as the widget finds them; false when none.
  bool WordDeletionRange(bool forward, int32_t* start, int32_t* length);
  bool InsertTyped(const char* utf8);
  void ReleaseRuns();
  void RebuildRuns();
  int32_t RunStart(int32_t index);
  bool CheckRunIndex(int32_t index);
  // Inserts the run's text at the point, in the run's style.
  void PutRun(RuntimeObject* run, int32_t point);
  void GetRangeIters(int32_t start, int32_t length, GtkTextIter* s, GtkTextIter* e);
  bool GetSelIters(GtkTextIter* s, GtkTextIter* e);
  // Style helpers over iterator ranges (EditTags.cpp).
  void PutValueTag(const char* prefix, const std::string& value, const char* property, GtkTextIter* s,
                   GtkTextIter* e);
  void RemoveTagsWithPrefixes(const char* const* prefixes, int count, GtkTextIter* s, GtkTextIter* e);
  bool TagCoversRange(GtkTextTag* tag, const GtkTextIter* s, const GtkTextIter* e);
  std::string CommonTagValue(const char* prefix, const std::string& fallback, GtkTextIter* s, GtkTextIter* e);
  void SetFlagTag(GtkTextTag* tag, bool on, GtkTextIter* s, GtkTextIter* e);
  void SetFontOver(const string& name, GtkTextIter* s, GtkTextIter* e);
  void SetSizeOver(int32_t size, GtkTextIter* s, GtkTextIter* e);
  void SetColorOver(const RGBColor& color, GtkTextIter* s, GtkTextIter* e);
  string FontOver(GtkTextIter* s, GtkTextIter* e);
  int32_t SizeOver(GtkTextIter* s, GtkTextIter* e);
  RGBColor ColorOver(GtkTextIter* s, GtkTextIter* e, bool* mixed);
  // The getters' range: the selection, or the character after the caret.
  void GetterIters(GtkTextIter* s, GtkTextIter* e);
  void ApplyAlignmentTag(int32_t kind, GtkTextIter* s, GtkTextIter* e);
  void InsertAtCursor(const char* utf8, int bytes);
  // The scroll to the caret after the program inserted text, asked of GTK at
  // the start of the loop's next turn; FlushCaretScroll asks for it at once.
  void ScrollToCaretSoon();
  void FlushCaretScroll();
  void SetEntryAlignment(int32_t kind);
  // Walks the text once, from tag toggle to tag toggle, telling each stretch
  // of characters [start, end) with one style, as the selection getters would
  // answer it for each of its characters.
  // The iterators are the stretch's bounds on a multi-line pane, nil otherwise.
  void ForEachStyleSegment(const std::function<void(int32_t start, int32_t end, const CharStyle& style,
                                                    const GtkTextIter* from, const GtkTextIter* to)>& visit);
  std::string DefaultFontValue();
  std::string DefaultSizeValue();

  RGBColor mBackColor;
  GtkTextBuffer* mTextBuffer = nullptr;
  TextStyle mTextStyle;
  bool mHasBackColor = false;
  bool mBorder;
  bool mHorizontalScrollBar;
  bool mVerticalScrollBar;
  int32_t mLastSelLength = 0;
  int32_t mLastSelStart = 0;
  bool mStyled;
  bool mStylesDirty = true;
  bool mWraps = false;
  GtkTextTag* mBoldTag = nullptr;
  GtkTextTag* mItalicTag = nullptr;
  GtkTextTag* mUnderlineTag = nullptr;
  GtkTextTag* mLeftTag = nullptr;
  GtkTextTag* mCenterTag = nullptr;
  GtkTextTag* mRightTag = nullptr;
  GtkWidget* mTextView = nullptr;
  // The cached run list: where each run starts, its length and its style as
  // a StyleRun carries it. GetRun makes the object and reads the run's text
  // when asked, so a rebuild makes no object and copies no text.
  struct CachedRun {
    int32_t start;
    int32_t length;
    bool bold, italic, underline;
    uint32_t textColor;  // 0x00RRGGBB
    int32_t size;
    uint32_t font;  // index into mRunFonts
  };
  std::vector<CachedRun> mRuns;
  // The runs' font names, one reference each; neighbouring runs of one font share one.
  std::vector<stringStorage*> mRunFonts;
  EditControlDelegate* mEditDelegate;
  int32_t mAlignment = 0;
  bool mEntryAlignmentLooked = false;
  void* mEntrySetAlignment = nullptr;
  GObject* mChangedSource = nullptr;
  // Open ProgrammaticChange scopes.
  int mProgrammaticChanges = 0;
  guint mCaretScrollSource = 0;
};

// A single-line, unstyled pane without scroll bars (the listbox's cell editor).
EditControlGTK* NewEditControlGTK(EditControlDelegate* delegate, SubPane* parent, int32_t panelIndex,
                                  VQ::Point topLeft, VQ::Point bottomRight, bool border, const TextStyle& style);
