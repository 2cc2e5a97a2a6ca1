// The controls bound to a DataControl: loading them from the current row,
// finding out whether the user changed them, writing them back, building new
// records from them and emptying them. Every walk goes over a snapshot of the
// list that holds its controls, with the pane locked: a control's setter may
// run the application's handlers, which may unbind controls or close the window
// (its panes, this one too while the walk holds it, then count as closed and
// the walk ends).
// A write the engine refuses is told to the user in a message alert and changes
// nothing else: no event as if it succeeded, no move, the controls keep their
// values, and the program goes on.
#include <string>
#include <vector>

#include "controls/buttons/CheckBoxObject.h"
#include "controls/display/StaticTextObject.h"
#include "controls/fields/EditFieldObject.h"
#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/ListboxObject.h"
#include "controls/popups/PopupMenuObject.h"
#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/DatabaseRecord.h"
#include "database/interface/EngineInterface.h"
#include "databinding/datacontrol/DataControlObject.h"
#include "databinding/datacontrol/DataControlPane.h"
#include "databinding/datacontrol/TypedNumbers.h"
#include "runtime/messagedialog/MessageDialog.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UStr.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "windows/controls/ControlClasses.h"

namespace {

// The entries of a list, newest first, each control held for the walk.
class BoundSnapshot {
 public:
  explicit BoundSnapshot(RuntimeObject* dataControl) {
    for (BoundControlEntry* e = dataControl ? AsDataControl(dataControl)->bound : nullptr; e; e = e->next) {
      RuntimeLockObject(e->control);
      mEntries.push_back({e->control, e->kind, nullptr});
    }
  }
  ~BoundSnapshot() {
    for (const BoundControlEntry& e : mEntries) RuntimeUnlockObject(e.control);
  }
  BoundSnapshot(const BoundSnapshot&) = delete;
  BoundSnapshot& operator=(const BoundSnapshot&) = delete;
  const std::vector<BoundControlEntry>& Entries() const { return mEntries; }

 private:
  std::vector<BoundControlEntry> mEntries;
};

stringStorage* DataFieldOf(const BoundControlEntry& e) {
  switch (e.kind) {
    case kBoundEditField: return reinterpret_cast<EditFieldObject*>(e.control)->dataField;
    case kBoundStaticText: return AsStaticText(e.control)->dataField;
    case kBoundListbox: return reinterpret_cast<ListboxObject*>(e.control)->dataField;
    case kBoundPopupMenu: return reinterpret_cast<PopupMenuObject*>(e.control)->dataField;
    default: return AsCheckBox(e.control)->dataField;
  }
}

// The text a control shows (an edit field's as typed, not its display
// format); for lists and popups nil when no row is selected.
string DisplayedText(const BoundControlEntry& e) {
  switch (e.kind) {
    case kBoundEditField: return string::Adopt(EditFieldBoundText(e.control));
    case kBoundStaticText: return string(AsStaticText(e.control)->text);
    case kBoundListbox: return string::Adopt(listTextGetter(e.control, 0));
    case kBoundPopupMenu: return string::Adopt(RuntimeComboBoxTextGetter(e.control, 0));
    default: return string();
  }
}

// Whether the text begins with an integer (blanks, an optional sign, a digit).
bool BeginsWithInteger(const string& v) {
  const char* p = v.CString();
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  return *p >= '0' && *p <= '9';
}

// The truth value a check box writes: 1 or 0 into a number column, "true" or
// "false" into a Boolean column (which takes no other text for True), and
// elsewhere in the form the field already holds its own.
string TruthInFieldForm(int32_t type, const string& field, bool value) {
  if (IsNumberColumn(type) || (type != kColumnBoolean && BeginsWithInteger(field))) return string(value ? "1" : "0");
  if (type != kColumnBoolean && field.Length() == 1) return string(value ? "t" : "f");
  return string(value ? "true" : "false");
}

// Queues a check box's truth for its field: a form the field already holds
// its own ("1"/"0", "t"/"f") stays that form; otherwise (the words true and
// false, or NULL) it goes as a truth, which a number column takes as 1 or 0
// whatever type the column was read as.
void QueueBoxTruth(RuntimeObject* field, int32_t type, const string& current, bool value) {
  if (type != kColumnBoolean && (BeginsWithInteger(current) || current.Length() == 1))
    cursorFieldStringValueSetter(field, 0, TruthInFieldForm(type, current, value).Storage());
  else
    CursorFieldBooleanValueSetter(field, 0, value ? 1 : 0);
}

string InEncoding(const string& text, uint32_t encoding) {
  return encoding == kEncodingUnknown || text.IsEmpty() ? text : ConvertEncoding(text, encoding);
}

uint32_t EncodingOf(RuntimeObject* dataControl) {
  RuntimeObject* encoding = dataControl ? AsDataControl(dataControl)->encoding : nullptr;
  return encoding ? GetEncodingFromTEObject(encoding) : kEncodingUnknown;
}

bool DiffersWithCase(const string& a, const string& b) { return a.CompareWithCase(b) != 0; }

// Whether the control's value differs from the field's v.
bool ControlDiffers(const BoundControlEntry& e, const string& v) {
  if (e.kind == kBoundCheckBox) return (checkBoxGetBoolean(e.control) != 0) != FieldIsTrue(v);
  string shown = DisplayedText(e);
  if (e.kind == kBoundListbox || e.kind == kBoundPopupMenu) return !shown.IsEmpty() && DiffersWithCase(shown, v);
  return DiffersWithCase(shown, v);
}

void SelectMatchingRow(const BoundControlEntry& e, const string& v) {
  int32_t match = -1;
  if (!v.IsEmpty()) {
    int32_t count = e.kind == kBoundListbox ? listCountGetter(e.control, 0) : RuntimeComboBoxCountGetter(e.control, 0);
    for (int32_t i = 0; i < count && match < 0; ++i) {
      string cell = string::Adopt(e.kind == kBoundListbox ? listGetCell(e.control, i, 0)
                                                          : RuntimeComboBoxGetRow(e.control, i));
      if (cell.Compare(v) == 0) match = i;
    }
  }
  if (e.kind == kBoundListbox) listSelectionSetter(e.control, 0, match);
  else RuntimeComboBoxSelectionSetter(e.control, 0, match);
}

void FollowLock(const BoundControlEntry& e, bool locked) {
  if (e.kind == kBoundEditField) {
    if ((editReadOnlyGetter(e.control, 0) != 0) != locked) editReadOnlySetter(e.control, 0, locked);
  } else if (e.kind != kBoundStaticText) {
    if ((controlEnabledGetter(e.control, 0) != 0) == locked) controlEnabledSetter(e.control, 0, !locked);
  }
}

void ShowValue(const BoundControlEntry& e, const string& v) {
  switch (e.kind) {
    case kBoundEditField: editSetString(e.control, v.Storage()); break;
    case kBoundStaticText: staticCaptionSetter(e.control, 0, v.Storage()); break;
    case kBoundListbox:
    case kBoundPopupMenu: SelectMatchingRow(e, v); break;
    default: checkBoxValueSetter(e.control, 0, FieldIsTrue(v)); break;
  }
}

}  // namespace

// The field's value as text and whether the record set has the field.
static string FieldValue(RuntimeObject* cursor, RuntimeObject* dataControl, stringStorage* name, bool* missing) {
  RuntimeObject* field = cursor ? cursorGetFieldByName(cursor, name) : nullptr;
  *missing = field == nullptr;
  if (!field) return string();
  string v = string::Adopt(cursorFieldStringValueGetter(field, 0));
  uint32_t encoding = EncodingOf(dataControl);
  if (v.Encoding() == kEncodingUnknown && encoding != kEncodingUnknown) {
    v = string(v.CString(), uint32_t(v.Length()), encoding);
  }
  RuntimeUnlockObject(field);
  return v;
}

bool DataControl::LoadBoundControls() {
  if (!mCursor) return true;
  mFieldsShowRow = !cursorEOFGetter(mCursor, 0);
  BoundSnapshot snapshot(mControlObject);
  mShownValues.clear();
  mShownTexts.clear();
  TakeShownIdentity();
  if (!LockForCallback()) return false;
  // The controls' handlers may write the row as each is loaded (an Update on
  // a text change): those not loaded yet still show the row left, and none
  // holds anything typed, so such an Update writes nothing.
  const uint8_t wasLoading = mLoadingControls;
  mLoadingControls = 1;
  for (const BoundControlEntry& e : snapshot.Entries()) {
    if (CountsAsClosed()) break;
    bool locked = RecordLocked() || ReadOnly();
    FollowLock(e, locked);
    bool missing = false;
    string v = FieldValue(mCursor, mControlObject, DataFieldOf(e), &missing);
    mShownValues.push_back(v);
    ShowValue(e, v);
    mShownTexts.push_back(CountsAsClosed() ? string() : DisplayedText(e));
  }
  mLoadingControls = wasLoading;
  return !UnlockAfterCallback();
}

void DataControl::TakeShownValues() {
  BoundSnapshot snapshot(mControlObject);
  mShownValues.clear();
  mShownTexts.clear();
  for (const BoundControlEntry& e : snapshot.Entries()) {
    bool missing = false;
    mShownValues.push_back(FieldValue(mCursor, mControlObject, DataFieldOf(e), &missing));
    mShownTexts.push_back(DisplayedText(e));
  }
}

void DataControl::TakeShownIdentity() { mShownHasIdentity = SQLResultRowIdentity(mCursor, &mShownIdentity); }

void DataControl::TakeShownTexts() {
  BoundSnapshot snapshot(mControlObject);
  if (snapshot.Entries().size() != mShownValues.size()) return;
  mShownTexts.clear();
  for (size_t i = 0; i < mShownValues.size(); ++i) {
    const BoundControlEntry& e = snapshot.Entries()[i];
    mShownTexts.push_back(DisplayedText(e));
    if (e.kind == kBoundCheckBox) mShownValues[i] = string(checkBoxGetBoolean(e.control) ? "true" : "false");
  }
}

bool DataControl::HoldsShownValues(RuntimeObject* set) { return HoldsValues(set, mShownValues); }

bool DataControl::HoldsValues(RuntimeObject* set, const std::vector<string>& values) {
  BoundSnapshot snapshot(mControlObject);
  if (snapshot.Entries().size() != values.size()) return true;
  for (size_t i = 0; i < values.size(); ++i) {
    bool missing = false;
    const string v = FieldValue(set, mControlObject, DataFieldOf(snapshot.Entries()[i]), &missing);
    if (DiffersWithCase(v, values[i])) return false;
  }
  return true;
}

std::vector<string> DataControl::BoundValuesOf(RuntimeObject* set) {
  BoundSnapshot snapshot(mControlObject);
  std::vector<string> values;
  for (const BoundControlEntry& e : snapshot.Entries()) {
    bool missing = false;
    values.push_back(FieldValue(set, mControlObject, DataFieldOf(e), &missing));
  }
  return values;
}

// The user changed a control when it differs from what it was loaded with (or,
// after a write, from what was written): the row itself may have changed since
// (another control or statement wrote it, the engine stores a text in its own
// form), which is no reason to write it back.
const string* DataControl::ShownValueOf(size_t entries, size_t i) const {
  return entries == mShownValues.size() ? &mShownValues[i] : nullptr;
}

// Against the text the control showed, not the field's value: what the
// control made of the value (cut to its length limit, not found in its list)
// is nothing the user typed.
bool DataControl::ChangedSinceShown(const BoundControlEntry& e, size_t entries, size_t i) const {
  const string* was = ShownValueOf(entries, i);
  if (!was) return false;
  if (e.kind == kBoundCheckBox || mShownTexts.size() != mShownValues.size()) return ControlDiffers(e, *was);
  const string shown = DisplayedText(e);
  if (e.kind == kBoundListbox || e.kind == kBoundPopupMenu)
    return !shown.IsEmpty() && DiffersWithCase(shown, mShownTexts[i]);
  return DiffersWithCase(shown, mShownTexts[i]);
}

bool DataControl::BoundControlsChanged() {
  BoundSnapshot snapshot(mControlObject);
  if (snapshot.Entries().size() != mShownValues.size()) return ControlsDifferFromCursor();
  for (size_t i = 0; i < mShownValues.size(); ++i) {
    const BoundControlEntry& e = snapshot.Entries()[i];
    bool missing = false;
    FieldValue(mCursor, mControlObject, DataFieldOf(e), &missing);
    if (!missing && ChangedSinceShown(e, mShownValues.size(), i)) return true;
  }
  return false;
}

bool DataControl::ControlsDifferFromCursor() {
  BoundSnapshot snapshot(mControlObject);
  for (const BoundControlEntry& e : snapshot.Entries()) {
    bool missing = false;
    string v = FieldValue(mCursor, mControlObject, DataFieldOf(e), &missing);
    if (!missing && ControlDiffers(e, v)) return true;
  }
  return false;
}

// Whether a person types the control's text: an edit field's, a combo box's.
static bool IsTyped(const BoundControlEntry& e) { return e.kind == kBoundEditField || e.kind == kBoundPopupMenu; }

bool DataControl::ReadTypedNumber(const BoundControlEntry& e, const string& typed, string& text) {
  text = typed;
  // A truth shown by any control is read as a check box reads it: a Boolean
  // column takes only "true" for True.
  const int32_t type = ColumnType(DataFieldOf(e));
  if (type == kColumnBoolean) return TypedTruthText(typed, text);
  if (!IsTyped(e)) return true;
  return !IsNumberColumn(type) || TypedNumberText(typed, text, IsFloatingColumn(type));
}

// A refusal is no program error: a message alert with one OK button tells the
// engine's message and code, and the program goes on. The code and message
// are taken before editing resumes, since the engine's edit answers anew.
bool DataControl::ReportRefusedWrite(const char* what, bool unknown) {
  int32_t code = mDatabase ? databaseErrorCodeGetter(mDatabase, 0) : 0;
  string text = mDatabase ? string::Adopt(databaseErrorStringGetter(mDatabase, 0)) : string();
  // Editing resumes without asking about a lock: the error stays for the program to read.
  if (mCursor && !ReadOnly()) cursorEdit(mCursor);
  std::string explanation = "Error " + std::to_string(code);
  if (!text.IsEmpty()) explanation += std::string(": ") + text.GetUTF8String().CString();
  if (unknown)
    explanation += ". The database answered with the error it gave before, which does not tell whether it made the " +
                   std::string(what) + ": look before making it again.";
  explanation += ". The controls keep their values.";
  MessageDialog alert;
  alert.mUseGtkDialog = 1;
  alert.mIcon = kMessageIconCaution;
  alert.mTitle = string("Database Error");
  alert.mMessage = string(((unknown ? std::string("The database may have refused the ") + what + ", or made it"
                                    : std::string("The database refused the ") + what) +
                           ".")
                              .c_str());
  alert.mExplanation = string(explanation.c_str(), uint32_t(explanation.size()), kEncodingUTF8);
  // The alert turns the main loop while it waits for the user.
  if (!LockForCallback()) return false;
  alert.Run();
  return !UnlockAfterCallback();
}

// A field bound to a number column whose text is no number, in the database's
// form or the user's: refused as a write the engine refuses, with its error.
bool DataControl::RefuseTypedNumber(const BoundControlEntry& e, const string& typed, const char* what) {
  if (mDatabase) {
    const char* kind = ColumnType(DataFieldOf(e)) == kColumnBoolean ? "Invalid truth value: " : "Invalid number format: ";
    const std::string message = kind + std::string(typed.GetUTF8String().CString());
    VORNDatabaseSetError(mDatabase, kInvalidNumberError, message.c_str());
  }
  return ReportRefusedWrite(what);
}

// Fields that never showed a row (the query found none) hold nothing to write
// back: the record set may stand on a row since (one another statement
// inserted, found by counting the rows anew), which their empty values would
// overwrite. Fields the program emptied (ClearBoundControls) over a row shown
// write back as any change does.
// The row is written as the table holds it now, found again by its identity
// (where the record set gives one): only what the user typed goes, beside what
// other writers changed since it was shown. A row the table no longer holds
// takes no write: told once, the next move leaves it. A row another user holds
// is not written: the edit before the write answers the lock, which refuses
// the write as the engine would.
bool DataControl::UpdateRecord(bool* written, bool leave) {
  if (written) *written = true;
  if (!mCursor || ReadOnly() || !mFieldsShowRow || mLoadingControls) return true;
  if (!BoundControlsChanged()) return true;
  if (FindShownRow() == Place::kGone) return RefuseGoneRow(written);
  bool refused = false;
  if (!Notify([](DataControlDelegate* d, RuntimeObject* o) { return d->Validate(o, kValidateUpdate); }, &refused))
    return false;
  if (refused || !mCursor || !mFieldsShowRow) return true;
  // The Validate handler may have written the table or moved the control.
  const Place place = FindShownRow();
  if (place == Place::kGone) return RefuseGoneRow(written);
  uint32_t encoding = EncodingOf(mControlObject);
  if (ProbeEdit()) {
    if (written) *written = false;
    return ReportRefusedWrite("changed row");
  }
  bool changed = false;
  BoundSnapshot snapshot(mControlObject);
  // The row as it is before the write, where the engine's answer may not tell.
  const std::vector<string> rowBefore = AnswersEachOperation() ? std::vector<string>() : BoundValuesOf(mCursor);
  const std::string identityBefore = mShownIdentity;
  const std::vector<string> shownBefore = mShownValues, textsBefore = mShownTexts;
  for (size_t i = 0; i < snapshot.Entries().size(); ++i) {
    const BoundControlEntry& e = snapshot.Entries()[i];
    RuntimeObject* field = cursorGetFieldByName(mCursor, DataFieldOf(e));
    if (!field) continue;
    string v = string::Adopt(cursorFieldStringValueGetter(field, 0));
    if (v.Encoding() == kEncodingUnknown && encoding != kEncodingUnknown)
      v = string(v.CString(), uint32_t(v.Length()), encoding);
    // Only what the user changed is written: the row's other values stay as
    // the row holds them now.
    const string* shown = ShownValueOf(snapshot.Entries().size(), i);
    const string& was = shown ? *shown : v;
    if (e.kind == kBoundCheckBox) {
      bool box = checkBoxGetBoolean(e.control) != 0;
      if (box != FieldIsTrue(was)) {
        QueueBoxTruth(field, ColumnType(DataFieldOf(e)), v, box);
        changed = true;
      }
    } else if (shown ? ChangedSinceShown(e, snapshot.Entries().size(), i) : ControlDiffers(e, was)) {
      const string typed = InEncoding(DisplayedText(e), encoding);
      string text;
      if (!ReadTypedNumber(e, typed, text)) {
        RuntimeUnlockObject(field);
        if (written) *written = false;
        DiscardEdits(AsRecordSet(mCursor));
        return RefuseTypedNumber(e, typed, "changed row");
      }
      cursorFieldStringValueSetter(field, 0, text.Storage());
      changed = true;
    }
    RuntimeUnlockObject(field);
  }
  // The place and the count as they stood before the write.
  const int32_t known = KnownRow();
  const bool countExact = mRowCount > 0 && !CountStale();
  const int32_t before = EngineErrorBefore();
  cursorUpdate(mCursor);
  Answer answer = changed ? WriteAnswer(before) : Answer::kMade;
  // The row shown holds what was written: the values sent, read before they go.
  if (changed && answer != Answer::kRefused) TakeShownValues();
  // The record set keeps the values it sent until its next move: an edit of
  // the row after (a lock's probe) would have a later flush send them again,
  // to whatever row the record set stands on by then.
  DiscardEdits(AsRecordSet(mCursor));
  // An answer that cannot tell (the engine's last error standing) is settled
  // by looking at the row: it holds the values sent, or (an engine that stores
  // a value in its own form) values other than before, when the write was made.
  if (answer == Answer::kUnknown)
    answer = HoldsShownValues(mCursor) || !HoldsValues(mCursor, rowBefore) ? Answer::kMade : Answer::kRefused;
  bool left = false;
  if (changed && answer == Answer::kMade && place != Place::kUncounted) {
    // Where the row stands now: a changed key goes in at once, and is refused
    // there when the table cannot take it.
    TakeShownIdentity();
    ClearWriteError();
    const Place now = FindShownRow();
    const bool keyChanged = !mShownHasIdentity || mShownIdentity != identityBefore;
    if (!mShownHasIdentity || (mDatabase && databaseErrorCodeGetter(mDatabase, 0) != 0)) {
      answer = Answer::kRefused;
      mShownIdentity = identityBefore;
      mShownHasIdentity = 1;
      FindShownRow();
    } else if (now == Place::kOnQuery && !keyChanged && place == Place::kOnQuery) {
      // Nothing moved: Row and the count stay exact.
      if (known >= 0) SetRow(known);
      if (countExact) StampCount();
    } else {
      if (now == Place::kOnQuery) {
        // The row went to another place of the query, and the control with it.
        mRowStamped = 0;
      } else {
        // The row left the query. Changed in its key, it is left: the control
        // goes on from where it stood; else it stays, written, until the next move.
        left = keyChanged;
        if (left) {
          mShownIdentity = identityBefore;
          FindShownRow();
        }
        if (known >= 0) SetRow(known);
      }
      // The buttons offer what the place has now, also when no move follows.
      OfferMoves(Row());
    }
  }
  if (answer != Answer::kMade) {
    // Refused: the controls keep what the user typed, for the next move or
    // Update to write anew; no Update, no move.
    if (changed) {
      mShownValues = shownBefore;
      mShownTexts = textsBefore;
    }
    if (written) *written = false;
    return ReportRefusedWrite("changed row");
  }
  // The Validate handler may have put the row back as it was: nothing written.
  if (!changed) return true;
  if (mControlObject && AsDataControl(mControlObject)->commit && mDatabase) {
    // A commit the engine refuses (a key change that cannot go in by then) is
    // told, with no Update: the controls keep what the user typed, which
    // counts as not written yet, for the next move or Update to write again.
    // One that cannot be told from a refusal is told so, with no Update; the
    // row holds what was written, and the control goes on from it.
    const int32_t errorBefore = EngineErrorBefore();
    databaseCommit(mDatabase);
    const Answer committed = CommitAnswer(errorBefore);
    if (committed == Answer::kUnknown) return ReportRefusedWrite("commit of the changed row", true);
    if (committed == Answer::kRefused) {
      mShownValues = shownBefore;
      mShownTexts = textsBefore;
      mShownIdentity = identityBefore;
      if (written) *written = false;
      return ReportRefusedWrite("commit of the changed row");
    }
  }
  if (left && leave && !LeaveShownRow(KnownRow())) return false;
  return Notify([](DataControlDelegate* d, RuntimeObject* o) {
    d->Update(o);
    return false;
  });
}

// The row shown is no longer in the table (deleted, or its key changed by
// another writer): what was typed has no row to go to. The user is told once;
// the controls keep the typing, which counts as shown from now on, so that
// the next move leaves the row.
bool DataControl::RefuseGoneRow(bool* written) {
  if (written) *written = false;
  if (mDatabase) VORNDatabaseSetError(mDatabase, kGoneRowError, "The row is no longer in the table");
  TakeShownTexts();
  return ReportRefusedWrite("changed row");
}

bool DataControl::InsertRecord() {
  bool refused = false;
  if (!Notify([](DataControlDelegate* d, RuntimeObject* o) { return d->Validate(o, kValidateInsert); }, &refused))
    return false;
  if (refused) return true;
  uint32_t encoding = EncodingOf(mControlObject);
  RuntimeObject* record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
  {
    // A text the control shows as its field holds it (a set is open) goes in
    // as it is; what was typed is read as a number where the column holds one.
    BoundSnapshot snapshot(mControlObject);
    for (const BoundControlEntry& e : snapshot.Entries()) {
      string value = e.kind == kBoundCheckBox
                         ? TruthInFieldForm(ColumnType(DataFieldOf(e)), string(), checkBoxGetBoolean(e.control) != 0)
                         : InEncoding(DisplayedText(e), encoding);
      string text = value;
      bool missing = true;
      const string field = mCursor && mFieldsShowRow && e.kind != kBoundCheckBox
                               ? FieldValue(mCursor, mControlObject, DataFieldOf(e), &missing)
                               : string();
      const bool unchanged = !missing && !ControlDiffers(e, field);
      if (!unchanged && !ReadTypedNumber(e, value, text)) {
        RuntimeUnlockObject(record);
        return RefuseTypedNumber(e, value, "new record");
      }
      // A box's value goes as a truth, which a number column takes as 1 or 0.
      if (e.kind == kBoundCheckBox)
        SetDatabaseRecordBooleanColumn(record, DataFieldOf(e), checkBoxGetBoolean(e.control) != 0);
      else
        setDatabaseRecordColumn(record, DataFieldOf(e), text.Storage());
    }
  }
  Answer answer = Answer::kMade;
  if (mDatabase) {
    const int32_t before = EngineErrorBefore();
    databaseInsertRecord(mDatabase, mTableName.Storage(), record);
    answer = WriteAnswer(before);
  }
  RuntimeUnlockObject(record);
  // A refused insert leaves the control on the row it showed, with its count,
  // for the Update or Delete pressed next; one that may be in leaves it
  // without a record set, as a made one does, the rows to be counted anew.
  if (answer != Answer::kRefused) {
    CloseCursor();
    mRowCount = 0;
  }
  // Refused, or not to be told (never told refused when it may be in: a second
  // Insert would add it twice): no Insert, and the controls keep the record.
  if (answer != Answer::kMade) return ReportRefusedWrite("new record", answer == Answer::kUnknown);
  bool keep = false;
  if (!Notify([](DataControlDelegate* d, RuntimeObject* o) { return d->Insert(o); }, &keep)) return false;
  return keep || ClearBoundControls();
}

// The row deleted is the row shown as the table holds it now (found again by
// its identity where the record set gives one); the control then shows the row
// after it, or the last row. The delete is judged by its own answer
// (WriteAnswer); a row another user holds is not deleted (the edit before
// answers the lock), and a refusal's code is learnt as a lock. A refused
// delete leaves the row, the count and the record set as they were, and fires
// no Delete. An answer that cannot tell (an engine's last error standing) is
// settled by looking for the row: made when the query finds one row fewer
// holding the values the row held as the Delete began.
bool DataControl::DeleteRecord() {
  // No row (none found, or every row gone): nothing to delete. A row shown
  // that went meanwhile is not to be deleted either: the control shows the
  // row now at its place, which the user has not seen yet.
  if (!mCursor || !mFieldsShowRow || cursorEOFGetter(mCursor, 0)) return true;
  if (FindShownRow() == Place::kGone) return LeaveShownRow(KnownRow());
  bool refused = false;
  if (!Notify([](DataControlDelegate* d, RuntimeObject* o) { return d->Validate(o, kValidateDelete); }, &refused))
    return false;
  if (refused || !mCursor || !mFieldsShowRow) return true;
  const Place place = FindShownRow();
  if (place == Place::kGone) return LeaveShownRow(KnownRow());
  if (ProbeEdit()) return ReportRefusedWrite("deletion of the row");
  // Row and the count as the table is now (others may have changed rows
  // before the row since): the row deleted leaves the rows after it one place
  // earlier.
  const int32_t row = Row();
  const int32_t counted = mRowCount > 0 && !CountStale() ? mRowCount : 0;
  // The row as the table holds it now: another user may have changed it
  // since it was shown.
  const bool judge = !AnswersEachOperation() && place == Place::kUncounted;
  const std::vector<string> values = judge ? BoundValuesOf(mCursor) : std::vector<string>();
  const int32_t alike = judge ? RowsHolding(values) : 0;
  const int32_t before = EngineErrorBefore();
  cursorDeleteRecord(mCursor);
  switch (WriteAnswer(before)) {
    case Answer::kMade: break;
    case Answer::kRefused:
      if (!AnswersEachOperation()) Learn(Learnt::kLock, databaseErrorCodeGetter(mDatabase, 0));
      return ReportRefusedWrite("deletion of the row");
    case Answer::kUnknown:
      if (judge && RowsHolding(values) < alike) break;
      return ReportRefusedWrite("deletion of the row");
  }
  const int32_t count = counted > 0 ? counted - (place == Place::kOutOfQuery ? 0 : 1) : 0;
  mRowCount = count > 0 ? count : 0;
  if (place != Place::kUncounted) {
    if (counted > 0) StampCount();
    if (!LeaveShownRow(row)) return false;
  } else {
    if (counted == 0) mRowCount = RowCount();
    const int32_t left = mRowCount;
    if (!UpdateAfterMove(SeekRow(row >= left ? (left > 0 ? left - 1 : 0) : row))) return false;
  }
  return Notify([](DataControlDelegate* d, RuntimeObject* o) {
    d->Delete(o);
    return false;
  });
}

void DataControl::NewRecord() {
  CloseCursor();
  mRowCount = 0;
  if (!ClearBoundControls()) return;
  mCanGoForward = mCanGoBack = 0;
  InvalidateRect(Bounds());
}

bool DataControl::ClearBoundControls() {
  BoundSnapshot snapshot(mControlObject);
  if (!LockForCallback()) return false;
  for (const BoundControlEntry& e : snapshot.Entries()) {
    if (CountsAsClosed()) break;
    switch (e.kind) {
      case kBoundEditField: editTextSetter(e.control, 0, nullptr); break;
      case kBoundStaticText: staticCaptionSetter(e.control, 0, nullptr); break;
      case kBoundListbox: listSelectionSetter(e.control, 0, -1); break;
      case kBoundPopupMenu: RuntimeComboBoxSelectionSetter(e.control, 0, -1); break;
      default: checkBoxValueSetter(e.control, 0, 0); break;
    }
  }
  return !UnlockAfterCallback();
}
