// The DataControl and DataControlAction classes: their tables, the delegate
// that fires the control's events, and the entry points. Without a pane the
// object only stores its properties; everything that needs the record set
// goes through the pane.
#include <algorithm>
#include <cstddef>

#include "databinding/datacontrol/DataControlObject.h"
#include "databinding/datacontrol/DataControlPane.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"
#include "windows/panes/DataAwareClass.h"

namespace {

// Publishes the DataControl and DataControlAction classes to the language runtime and carries
// calls between a language object and its native pane. CreatePaneWork joins the two: it makes the
// delegate and the pane, copies the stored properties across and then loads the records. After
// that a setter writes the object's field first and then passes the value to the pane, while the
// pane's events travel back through RunDataControlDelegate to the handlers found by way of
// gEvents. Entry points that need the pane get it from PaneOf and do nothing, or answer null or 0,
// when there is none. DestructorWork detaches the pane before it deletes the delegate.
enum DataControlEvent : int32_t {
  kEventMoveNext,
  kEventMovePrevious,
  kEventMoveFirst,
  kEventMoveLast,
  kEventReposition,
  kEventValidate,
  kEventInsert,
  kEventUpdate,
  kEventDelete,
  kDataControlEventCount
};

// Rows are picked by DataControlEvent value, so both lists must keep the same order:
// kEventReposition is 4 and must find the fifth row. A new event needs its enumerator and its row
// at the same position.
EventDescriptor gEvents[kDataControlEventCount] = {
    {0, "MoveNext", nullptr, "Boolean", nullptr, 0},
    {0, "MovePrevious", nullptr, "Boolean", nullptr, 0},
    {0, "MoveFirst", nullptr, "Boolean", nullptr, 0},
    {0, "MoveLast", nullptr, "Boolean", nullptr, 0},
    {0, "Reposition", "index as integer", nullptr, nullptr, 0},
    {0, "Validate", "action as integer", "Boolean", nullptr, 0},
    {0, "Insert", nullptr, "Boolean", nullptr, 0},
    {0, "Update", nullptr, nullptr, nullptr, 0},
    {0, "Delete", nullptr, nullptr, nullptr, 0},
};

// Null means that the object has no handler for the event, so callers test the result before
// calling it.
void* Handler(RuntimeObject* o, DataControlEvent event) { return GetEventHandler(o, gEvents[event].hook); }

// The handler answers with an int32_t, and any value other than 0 counts as true. With no handler
// the answer is false, which MouseUp in the pane reads as "not taken" and then makes the move
// itself.
bool FireBoolean(RuntimeObject* o, DataControlEvent event) {
  auto handler = reinterpret_cast<int32_t (*)(RuntimeObject*)>(Handler(o, event));
  return handler && handler(o) != 0;
}

void FirePlain(RuntimeObject* o, DataControlEvent event) {
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(Handler(o, event))) handler(o);
}

// Holds no state of its own: the object whose handler is to run comes in with each call. The casts
// here must match the parameters and results that gEvents declares.
class RunDataControlDelegate : public DataControlDelegate {
 public:
  bool Insert(RuntimeObject* o) override { return FireBoolean(o, kEventInsert); }
  void Delete(RuntimeObject* o) override { FirePlain(o, kEventDelete); }
  bool MoveFirst(RuntimeObject* o) override { return FireBoolean(o, kEventMoveFirst); }
  bool MoveLast(RuntimeObject* o) override { return FireBoolean(o, kEventMoveLast); }
  bool MoveNext(RuntimeObject* o) override { return FireBoolean(o, kEventMoveNext); }
  bool MovePrevious(RuntimeObject* o) override { return FireBoolean(o, kEventMovePrevious); }
  void Reposition(RuntimeObject* o, int32_t row) override {
    // The pane counts rows from 0 and the language from 1, so row 0 reaches the handler as index
    // 1. DataControlRow and DataControlMoveTo make the same shift.
    if (auto handler = reinterpret_cast<void (*)(RuntimeObject*, int32_t)>(Handler(o, kEventReposition)))
      handler(o, row + 1);
  }
  void Update(RuntimeObject* o) override { FirePlain(o, kEventUpdate); }
  bool Validate(RuntimeObject* o, int32_t action) override {
    // The action is passed on unchanged, so the handler can compare it with the constants kInsert,
    // kUpdate and kDelete. No handler gives false, just as a handler that returns 0 does.
    auto handler = reinterpret_cast<int32_t (*)(RuntimeObject*, int32_t)>(Handler(o, kEventValidate));
    return handler && handler(o, action) != 0;
  }
};

// Gives null for a null object, for an object without a pane and for a pane of another class, so
// callers need only one test. AsControl is not reached when o is null.
DataControl* PaneOf(RuntimeObject* o) { return o ? dynamic_cast<DataControl*>(AsControl(o)->pane) : nullptr; }

// Collects the five separate style fields into one value, so that the pane can take and compare
// the style as a whole. The object must not be null.
TextStyle StyleOf(RuntimeObject* o) {
  const DataControlStyleRecord& s = AsDataControl(o)->style;
  TextStyle style;
  style.fontName = string(s.fontName);
  style.bold = s.bold;
  style.italic = s.italic;
  style.underline = s.underline;
  style.size = s.size;
  return style;
}

// Returns the address of the list head, not the head itself, so the caller can put a new first
// entry in place. The type test comes first because AsDataControl is an unchecked cast; an object
// of another class gets null.
BoundControlEntry** BoundListOf(RuntimeObject* o) {
  return ObjectIsA(o, GetDataControlDefinition()) ? &AsDataControl(o)->bound : nullptr;
}

void LoadBound(RuntimeObject* o) {
  if (DataControl* pane = PaneOf(o)) pane->LoadBoundControls();
}

// Takes every entry off the list: each control's pane forgets the data control,
// then the control is released.
void UnbindAll(RuntimeObject* o) {
  DataControlObject* d = AsDataControl(o);
  while (BoundControlEntry* e = d->bound) {
    // The entry leaves the list before its control is released, so code that runs during the
    // release no longer finds it there. The loop reads the head afresh on each pass and ends when
    // the list is empty.
    d->bound = e->next;
    if (auto* aware = dynamic_cast<DataAwareClass*>(AsControl(e->control)->pane)) {
      // The link is cleared only if it still names this object, because the control's pane may
      // point to another data control by now.
      if (aware->mDataControl == o) aware->mDataControl = nullptr;
    }
    // An entry stands for one reference to its control, which ends together with the entry.
    RuntimeUnlockObject(e->control);
    delete e;
  }
}

void StoreString(stringStorage** field, stringStorage* value) {
  // The new string gains its reference before the old one loses its own. If both are the same
  // string, the reverse order could free it in between. A null value empties the field, as
  // DestructorWork does.
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

void StoreObject(RuntimeObject** field, RuntimeObject* value) {
  // Locking the new object first keeps it alive when it is the one already stored.
  if (value) RuntimeLockObject(value);
  RuntimeObject* old = *field;
  *field = value;
  // The old object is released last, after the field holds the new value, so a finalizer started
  // by this release does not find the old pointer in the field.
  if (old) RuntimeUnlockObject(old);
}

// Expands to two initialisers, the function's address and its name as text. That is why a missing
// accessor in the property table takes two nullptr entries.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// The offset is handed to the accessor as its int32_t argument, which lets one generic function
// such as stringGetter serve many fields.
#define FIELD(name) int32_t(offsetof(DataControlObject, name))

// Builds the pane from the properties stored so far. Without a native window nothing is made, and
// the values stay in the object.
__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  DataControlObject* d = AsDataControl(o);
  ControlObject* c = &d->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  // The delegate must exist before the pane, whose constructor keeps the pointer. One left from an
  // earlier call is used again, since the object owns a single delegate.
  if (!d->delegate) d->delegate = new RunDataControlDelegate;
  // Points are given with the vertical coordinate first, hence top before left and bottom before
  // right.
  DataControl* pane = new DataControl(d->delegate, window, c->tabPanelIndex, VQ::Point{c->bounds.top, c->bounds.left},
                                      VQ::Point{c->bounds.bottom, c->bounds.right});
  c->pane = pane;
  // A control placed inside another one becomes a child of that control's pane, provided the
  // parent already has one.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  pane->mControlObject = o;
  // The object's properties are copied before ResetCursor and LoadBoundControls, so that these
  // calls find the database, table and query in place.
  pane->mTextStyle = StyleOf(o);
  pane->mCaption = string(d->caption);
  pane->mDatabase = d->database;
  pane->mTableName = string(d->tableName);
  pane->mSQLQuery = string(d->sqlQuery);
  pane->mTextAlign = d->textAlign;
  pane->mTextColor = uint32_t(d->textColor);
  // UpdateButtons looks at mCursor and the row count, so it has to follow ResetCursor.
  pane->ResetCursor();
  pane->UpdateButtons();
  pane->LoadBoundControls();
}

// Releases what the object owns and leaves the fields null and the list empty, so nothing here is
// released twice if the function runs again.
__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  DataControlObject* d = AsDataControl(o);
  // The pane is not deleted here, so it must lose its pointers to the object and the delegate
  // while both still exist.
  if (DataControl* pane = PaneOf(o)) pane->mControlObject = nullptr, pane->mControlDelegate = nullptr;
  StoreString(&d->caption, nullptr);
  StoreString(&d->tableName, nullptr);
  StoreString(&d->sqlQuery, nullptr);
  StoreString(&d->style.fontName, nullptr);
  StoreObject(&d->database, nullptr);
  StoreObject(&d->encoding, nullptr);
  // The bound controls' panes point back to this object, so they have to forget it before its
  // memory goes away.
  UnbindAll(o);
  delete d->delegate;
  d->delegate = nullptr;
}

// The style setters store through the generic accessor, then hand the whole
// style to the pane and redraw it when anything changed.
void SendStyle(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  if (pane && pane->mTextStyle.Assign(StyleOf(o))) pane->InvalidateRect(pane->Bounds());
}

// Common tail of the table and database setters, called after the field is stored. It brings both
// values to the pane, reads the field names again and then resets the cursor. Without a pane the
// new value waits in the object until CreatePaneWork copies it.
__attribute__((noinline)) void SetDatabaseOrTable(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  if (!pane) return;
  pane->mDatabase = AsDataControl(o)->database;
  pane->mTableName = string(AsDataControl(o)->tableName);
  pane->LoadFieldNames();
  pane->ResetCursor();
}

__attribute__((noinline)) RuntimeObject* NewAction(RuntimeObject* o, stringStorage* name) {
  // The position in this list is the action code that DataControlActionPerformAction switches on.
  // "getDeleteAction" stands at index 2, and case 2 deletes the record, so the two must change
  // together.
  static const char* const kParts[] = {"getAddNewAction", "getUpdateAction", "getDeleteAction", "getNewRecordAction"};
  if (!o) return nullptr;
  string part(name);
  for (int32_t code = 0; code < 4; ++code) {
    if (part.Compare(string(kParts[code])) != 0) continue;
    RuntimeObject* action = ObjectDefinition::NewInstance(GetDataControlActionDefinition());
    // Tested before o is locked, so a failed creation leaves no extra reference on the data
    // control.
    if (!action) return nullptr;
    // The action keeps its data control alive through this reference; DataControlActionDestructor
    // gives it back.
    RuntimeLockObject(o);
    reinterpret_cast<DataControlActionObject*>(action)->dataControl = o;
    reinterpret_cast<DataControlActionObject*>(action)->action = code;
    return action;
  }
  // An unknown part name yields null and not an action without effect.
  return nullptr;
}

// The methods that change records do nothing for a read-only control.
DataControl* WritablePane(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  return pane && !AsDataControl(o)->readOnly ? pane : nullptr;
}

}  // namespace

ObjectDefinition* GetDataControlDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  // The hooks are set along with the class, so they are in place only once this definition has
  // been asked for.
  SetDataControlHooks(DataControlHooks{BoundListOf, LoadBound});
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* color = BuiltinType(kTypeColor);
  // The value after the accessors is usually a field offset. For kInsert, kUpdate and kDelete it
  // is the constant itself, which DataControlGetConstant returns as it is. The arrays are static
  // because the static description points to them.
  static PropertyDescriptor properties[] = {
      {0, "Caption", text, ACCESSOR(stringGetter), ACCESSOR(DataControlCaptionSetter), FIELD(caption), 0},
      {0, "TableName", text, ACCESSOR(stringGetter), ACCESSOR(DataControlTableNameSetter), FIELD(tableName), 0},
      {0, "SQLQuery", text, ACCESSOR(stringGetter), ACCESSOR(DataControlQuerySetter), FIELD(sqlQuery), 0},
      {0, "Database", &kDatabaseClass, ACCESSOR(DataControlDBGetter), ACCESSOR(DataControlDBSetter),
       FIELD(database), 0},
      {0, "TextAlign", integer, ACCESSOR(shortGetter), ACCESSOR(DataControlAlignSetter), FIELD(textAlign), 0},
      {0, "TextColor", color, ACCESSOR(intGetter), ACCESSOR(DataControlColorSetter), FIELD(textColor), 0},
      {0, "TextFont", text, ACCESSOR(stringGetter), ACCESSOR(DataControlFontSetter), FIELD(style.fontName), 0},
      {0, "TextSize", integer, ACCESSOR(shortGetter), ACCESSOR(DataControlSizeSetter), FIELD(style.size), 0},
      {0, "Bold", boolean, ACCESSOR(boolGetter), ACCESSOR(DataControlAttributeSetter), FIELD(style.bold), 0},
      {0, "Italic", boolean, ACCESSOR(boolGetter), ACCESSOR(DataControlAttributeSetter), FIELD(style.italic), 0},
      {0, "Underline", boolean, ACCESSOR(boolGetter), ACCESSOR(DataControlAttributeSetter), FIELD(style.underline),
       0},
      {0, "ControlBind", integer, nullptr, nullptr, ACCESSOR(DataControlControlBindSetter), 0, 0},
      {0, "ReadOnly", boolean, ACCESSOR(boolGetter), ACCESSOR(DataControlReadOnlySetter), FIELD(readOnly), 0},
      {0, "kInsert", integer, ACCESSOR(DataControlGetConstant), nullptr, nullptr, kValidateInsert, 0},
      {0, "kUpdate", integer, ACCESSOR(DataControlGetConstant), nullptr, nullptr, kValidateUpdate, 0},
      {0, "kDelete", integer, ACCESSOR(DataControlGetConstant), nullptr, nullptr, kValidateDelete, 0},
      {0, "RecordLocked", boolean, ACCESSOR(DataControlRecordLockedGetter), nullptr, nullptr, 0, 0},
      {0, "Commit", boolean, ACCESSOR(boolGetter), ACCESSOR(boolSetter), FIELD(commit), 0},
      {0, "Encoding", &kTextEncodingClass, ACCESSOR(DataControlEncodingGetter),
       ACCESSOR(DataControlEncodingSetter), FIELD(encoding), 0},
      {0, "RecordSet", &kRecordSetClass, ACCESSOR(DataControlGetCursor), nullptr, nullptr, 0, 0},
  };
  // GetField and MoveTo share this parameter but count differently: GetField takes fields from 0,
  // MoveTo takes rows from 1.
  static ParameterRecord index[] = {{"v", integer, 0, 0, 0, 0}};
  static ParameterRecord partName[] = {{"v", text, 0, 0, 0, 0}};
  constexpr const TypeReference* recordSet = &kRecordSetClass;
  // Some names share one function: RecordCount and RowCount both call DataControlRowCount, and the
  // Cursor method uses the same function as the RecordSet property.
  static MethodDescriptor methods[] = {
      {"GetField", text, index, 1, VQ_FUNCTION_REF(DataControlGetField), {}, kExtendsNone, 0, 0},
      {"FieldCount", integer, nullptr, 0, VQ_FUNCTION_REF(DataControlFieldCount), {}, kExtendsNone, 0, 0},
      {"Cursor", recordSet, nullptr, 0, VQ_FUNCTION_REF(DataControlGetCursor), {}, kExtendsNone, 0, 0},
      {"MoveNext", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlMoveNext), {}, kExtendsNone, 0, 0},
      {"MovePrevious", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlMovePrev), {}, kExtendsNone, 0, 0},
      {"MoveFirst", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlMoveFirst), {}, kExtendsNone, 0, 0},
      {"MoveLast", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlMoveLast), {}, kExtendsNone, 0, 0},
      {"MoveTo", nullptr, index, 1, VQ_FUNCTION_REF(DataControlMoveTo), {}, kExtendsNone, 0, 0},
      {"RecordCount", integer, nullptr, 0, VQ_FUNCTION_REF(DataControlRowCount), {}, kExtendsNone, 0, 0},
      {"RowCount", integer, nullptr, 0, VQ_FUNCTION_REF(DataControlRowCount), {}, kExtendsNone, 0, 0},
      {"Row", integer, nullptr, 0, VQ_FUNCTION_REF(DataControlRow), {}, kExtendsNone, 0, 0},
      {"RunQuery", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlRunQuery), {}, kExtendsNone, 0, 0},
      {"Insert", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlAddNewRecord), {}, kExtendsNone, 0, 0},
      {"Delete", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlDeleteRecord), {}, kExtendsNone, 0, 0},
      {"Update", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlUpdateRecord), {}, kExtendsNone, 0, 0},
      {"getBoundPart", &kObjectClass, partName, 1, VQ_FUNCTION_REF(DataControlGetBoundPart), {},
       kExtendsNone, 0, 0},
      {"ClearBoundControls", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlClearBoundControls), {}, kExtendsNone, 0,
       0},
      {"NewRecord", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlNewRecord), {}, kExtendsNone, 0, 0},
  };
  // This entry is how CreatePaneWork gets called: it ties the class's CreatePane to
  // DataControlCreatePane.
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(DataControlCreatePane)}};
  static ObjectDefinition* (*const interfaces[])() = {GetBindingPartInterfaceDefinition};
  // The instance size is taken from sizeof, so a field added to DataControlObject is covered
  // without a change here. The counts likewise follow the tables.
  static const ClassDescription description = {
      {int32_t(sizeof(DataControlObject)), VQ_FUNCTION_REF(DataControlConstructor),
       VQ_FUNCTION_REF(DataControlDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "DataControl", GetRectControlDefinition, 0, false, gEvents, CountOf(gEvents), handlers, CountOf(handlers),
      nullptr, 0, interfaces, CountOf(interfaces)};
  return DefineBuiltinClass(definition, description);
}

// The class has no constructor entry. NewAction fills in both fields after creating the instance,
// and only the destructor has work to do.
ObjectDefinition* GetDataControlActionDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  static MethodDescriptor methods[] = {
      {"PerformAction", nullptr, nullptr, 0, VQ_FUNCTION_REF(DataControlActionPerformAction), {}, kExtendsNone, 0, 0},
  };
  static ObjectDefinition* (*const interfaces[])() = {GetActionNotificationReceiverDefinition};
  static const ClassDescription description = {
      {int32_t(sizeof(DataControlActionObject)), {}, VQ_FUNCTION_REF(DataControlActionDestructor), nullptr, 0, methods,
       CountOf(methods)},
      "DataControlAction", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, interfaces, CountOf(interfaces)};
  return DefineBuiltinClassIn(definitionSlot, description);
}

extern "C" {

// A new object starts with UTF-8 as its encoding. DataControlEncodingSetter may replace it, and
// DestructorWork releases whichever object the field holds at the end.
void DataControlConstructor(RuntimeObject* o) {
  if (o) AsDataControl(o)->encoding = GetTextEncodingObject(kEncodingUTF8);
}

void DataControlDestructor(RuntimeObject* o) { DestructorWork(o); }
void DataControlCreatePane(RuntimeObject* o) { CreatePaneWork(o); }

void DataControlCaptionSetter(RuntimeObject* o, int32_t, stringStorage* text) {
  if (!o) return;
  // The object keeps the caption even without a pane; CreatePaneWork picks it up later.
  StoreString(&AsDataControl(o)->caption, text);
  if (DataControl* pane = PaneOf(o)) {
    pane->mCaption = string(text);
    pane->InvalidateRect(pane->Bounds());
  }
}

// Unlike a new query text, a new table name takes effect at once, because SetDatabaseOrTable reads
// the field names and resets the cursor.
void DataControlTableNameSetter(RuntimeObject* o, int32_t, stringStorage* text) {
  if (!o) return;
  StoreString(&AsDataControl(o)->tableName, text);
  SetDatabaseOrTable(o);
}

// Only stores the text and repaints. The cursor is not reset here; DataControlRunQuery does that.
void DataControlQuerySetter(RuntimeObject* o, int32_t, stringStorage* text) {
  if (!o) return;
  StoreString(&AsDataControl(o)->sqlQuery, text);
  if (DataControl* pane = PaneOf(o)) {
    pane->mSQLQuery = string(text);
    pane->InvalidateRect(pane->Bounds());
  }
}

RuntimeObject* DataControlDBGetter(RuntimeObject* o, int32_t) {
  RuntimeObject* database = o ? AsDataControl(o)->database : nullptr;
  // The caller receives a reference of its own and has to release it. The object's reference is
  // not touched.
  if (database) RuntimeLockObject(database);
  return database;
}

void DataControlDBSetter(RuntimeObject* o, int32_t, RuntimeObject* database) {
  if (!o) return;
  StoreObject(&AsDataControl(o)->database, database);
  SetDatabaseOrTable(o);
}

void DataControlAlignSetter(RuntimeObject* o, int32_t offset, int32_t value) {
  if (!o) return;
  shortSetter(o, offset, value);
  if (DataControl* pane = PaneOf(o)) {
    // The pane gets the stored 16-bit field and not the 32-bit argument, so that object and pane
    // hold the same value.
    pane->mTextAlign = AsDataControl(o)->textAlign;
    pane->InvalidateRect(pane->Bounds());
  }
}

void DataControlColorSetter(RuntimeObject* o, int32_t offset, int32_t value) {
  if (!o) return;
  intSetter(o, offset, value);
  DataControl* pane = PaneOf(o);
  // The object's field is written in any case; the comparison only spares a redraw when the pane
  // already shows this color.
  if (pane && pane->mTextColor != uint32_t(value)) {
    pane->mTextColor = uint32_t(value);
    pane->InvalidateRect(pane->Bounds());
  }
}

void DataControlFontSetter(RuntimeObject* o, int32_t offset, stringStorage* value) {
  if (!o) return;
  stringSetter(o, offset, value);
  SendStyle(o);
}

void DataControlSizeSetter(RuntimeObject* o, int32_t offset, int32_t value) {
  if (!o) return;
  shortSetter(o, offset, value);
  SendStyle(o);
}

// Serves Bold, Italic and Underline alike: the offset from the property table says which of the
// three bytes to write. SendStyle then rebuilds the whole style from the object.
void DataControlAttributeSetter(RuntimeObject* o, int32_t offset, int32_t value) {
  if (!o) return;
  boolSetter(o, offset, value);
  SendStyle(o);
}

// Empties the list; the controls are released and forget the data control, so
// that none of them goes on using it.
void DataControlControlBindSetter(RuntimeObject* o, int32_t, int32_t) {
  if (o) UnbindAll(o);
}

void DataControlReadOnlySetter(RuntimeObject* o, int32_t offset, int32_t value) {
  if (!o) return;
  boolSetter(o, offset, value);
  // The flag is stored before the reload, so code that reads it during LoadBoundControls sees the
  // new value.
  if (DataControl* pane = PaneOf(o)) pane->LoadBoundControls();
}

// The second argument is the number from the property table, so no object is needed and a null one
// does no harm.
int32_t DataControlGetConstant(RuntimeObject*, int32_t value) { return value; }

int32_t DataControlRecordLockedGetter(RuntimeObject* o, int32_t) {
  DataControl* pane = PaneOf(o);
  return pane && pane->RecordLocked() ? 1 : 0;
}

RuntimeObject* DataControlEncodingGetter(RuntimeObject* o, int32_t) {
  RuntimeObject* encoding = o ? AsDataControl(o)->encoding : nullptr;
  if (encoding) RuntimeLockObject(encoding);
  return encoding;
}

void DataControlEncodingSetter(RuntimeObject* o, int32_t, RuntimeObject* encoding) {
  if (o) StoreObject(&AsDataControl(o)->encoding, encoding);
}

RuntimeObject* DataControlGetCursor(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  // A pane may exist without a record set; both cases answer null. Otherwise the caller gets a
  // reference of its own to release.
  if (!pane || !pane->mCursor) return nullptr;
  RuntimeLockObject(pane->mCursor);
  return pane->mCursor;
}

stringStorage* DataControlGetField(RuntimeObject* o, int32_t v) {
  DataControl* pane = PaneOf(o);
  if (!pane) return nullptr;
  // Field names are read on first need, so GetField works whether or not FieldCount was called
  // before.
  if (!pane->mFieldNamesLoaded) pane->LoadFieldNames();
  // The index counts from 0: with three fields 0 to 2 are valid, while 3 and -1 give null.
  if (v < 0 || uint32_t(v) >= pane->mFieldNames.size()) return nullptr;
  return pane->mFieldNames[uint32_t(v)].ExtractStringStorage();
}

int32_t DataControlFieldCount(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  if (!pane) return 0;
  // Loading here as well keeps the count in step with the indexes that DataControlGetField
  // accepts.
  if (!pane->mFieldNamesLoaded) pane->LoadFieldNames();
  return int32_t(pane->mFieldNames.size());
}

void DataControlMoveNext(RuntimeObject* o) {
  if (DataControl* pane = PaneOf(o)) pane->MoveNext();
}
void DataControlMovePrev(RuntimeObject* o) {
  if (DataControl* pane = PaneOf(o)) pane->MovePrevious();
}
void DataControlMoveFirst(RuntimeObject* o) {
  if (DataControl* pane = PaneOf(o)) pane->MoveFirst();
}
void DataControlMoveLast(RuntimeObject* o) {
  if (DataControl* pane = PaneOf(o)) pane->MoveLast();
}

void DataControlMoveTo(RuntimeObject* o, int32_t v) {
  DataControl* pane = PaneOf(o);
  // Row 1 in the language is row 0 in the pane. Zero and negative numbers are ignored here, while
  // a number past the end is passed on to the pane.
  if (pane && v > 0) pane->MoveTo(v - 1);
}

int32_t DataControlRowCount(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  return pane ? pane->RowCount() : 0;
}

int32_t DataControlRow(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  // The first row is reported as 1, which leaves 0 free to mean that there is no pane or no
  // cursor.
  return pane && pane->mCursor ? pane->Row() + 1 : 0;
}

// Runs the steps in a fixed order: field names, new cursor, bound controls, then the buttons,
// which depend on the cursor, and finally the update for row 0.
void DataControlRunQuery(RuntimeObject* o) {
  DataControl* pane = PaneOf(o);
  if (!pane) return;
  pane->LoadFieldNames();
  pane->ResetCursor();
  // When the bound controls cannot be loaded, the pane is not used any further in this call.
  if (!pane->LoadBoundControls()) return;
  pane->UpdateButtons();
  pane->UpdateAfterMove(0);
}

void DataControlAddNewRecord(RuntimeObject* o) {
  // The read-only test lies in WritablePane and is shared by insert, delete, update and new
  // record, so a DataControlAction is held back by it too.
  if (DataControl* pane = WritablePane(o)) pane->InsertRecord();
}
void DataControlDeleteRecord(RuntimeObject* o) {
  if (DataControl* pane = WritablePane(o)) pane->DeleteRecord();
}
void DataControlUpdateRecord(RuntimeObject* o) {
  if (DataControl* pane = WritablePane(o)) pane->UpdateRecord();
}

RuntimeObject* DataControlGetBoundPart(RuntimeObject* o, stringStorage* name) { return NewAction(o, name); }

void DataControlClearBoundControls(RuntimeObject* o) {
  // Not subject to the read-only test, since it does not go through WritablePane.
  if (DataControl* pane = PaneOf(o)) pane->ClearBoundControls();
}

void DataControlNewRecord(RuntimeObject* o) {
  if (DataControl* pane = WritablePane(o)) pane->NewRecord();
}

void DataControlActionDestructor(RuntimeObject* action) {
  if (!action) return;
  auto* a = reinterpret_cast<DataControlActionObject*>(action);
  RuntimeObject* dataControl = a->dataControl;
  // The field is emptied before the release, which may be the last one and run the data control's
  // own destructor.
  a->dataControl = nullptr;
  if (dataControl) RuntimeUnlockObject(dataControl);
}

// Goes through the public entry points and so keeps their checks. A null data control is harmless
// because PaneOf answers null for it, and a code outside 0 to 3 does nothing.
void DataControlActionPerformAction(RuntimeObject* action) {
  if (!action) return;
  auto* a = reinterpret_cast<DataControlActionObject*>(action);
  switch (a->action) {
    case 0: DataControlAddNewRecord(a->dataControl); break;
    case 1: DataControlUpdateRecord(a->dataControl); break;
    case 2: DataControlDeleteRecord(a->dataControl); break;
    case 3: DataControlNewRecord(a->dataControl); break;
    default: break;
  }
}

}  // extern "C"
