// The DataControl language class: its object (the RectControl part, then the
// control's own fields in the order compiled code relies on), the receiver of
// its events (DataControlDelegate), the DataControlAction class, and the entry
// points of both classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/DataBoundControls.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

class DataControlDelegate;

// The caption's style as the object holds it.
struct DataControlStyleRecord {
  stringStorage* fontName;
  uint8_t bold;
  uint8_t italic;
  uint8_t underline;
  int16_t size;
};

struct DataControlObject {
  ControlObject control;
  DataControlDelegate* delegate;  // owned; made with the pane, deleted by the finalizer
  stringStorage* caption;
  stringStorage* tableName;
  stringStorage* sqlQuery;
  RuntimeObject* database;  // one reference
  DataControlStyleRecord style;
  BoundControlEntry* bound;  // newest first
  int16_t textAlign;         // 0 left, 1 centre, 2 right
  int32_t textColor;         // 0x00RRGGBB
  uint8_t readOnly;
  uint8_t commit;
  RuntimeObject* encoding;  // TextEncoding, one reference
};

struct DataControlActionObject {
  RuntimeObject header;
  RuntimeObject* dataControl;  // one reference
  int32_t action;              // 0 insert, 1 update, 2 delete, 3 new record
};

#if defined(__i386__)
static_assert(offsetof(DataControlObject, delegate) == 124 && offsetof(DataControlObject, database) == 140 &&
                  offsetof(DataControlObject, style) == 144 && offsetof(DataControlObject, bound) == 156 &&
                  offsetof(DataControlObject, textAlign) == 160 && offsetof(DataControlObject, textColor) == 164 &&
                  offsetof(DataControlObject, readOnly) == 168 && offsetof(DataControlObject, encoding) == 172 &&
                  sizeof(DataControlObject) == 176,
              "data control fields");
#endif

inline DataControlObject* AsDataControl(RuntimeObject* o) { return reinterpret_cast<DataControlObject*>(o); }

// The actions a Validate handler is asked about.
enum DataControlValidation : int32_t { kValidateInsert = 0, kValidateUpdate = 1, kValidateDelete = 2 };

// What the pane asks of its language object: each operation fires the event
// of its name. Without a handler the Boolean ones answer false.
class DataControlDelegate {
 public:
  virtual ~DataControlDelegate() = default;
  virtual bool Insert(RuntimeObject* o) = 0;
  virtual void Delete(RuntimeObject* o) = 0;
  virtual bool MoveFirst(RuntimeObject* o) = 0;
  virtual bool MoveLast(RuntimeObject* o) = 0;
  virtual bool MoveNext(RuntimeObject* o) = 0;
  virtual bool MovePrevious(RuntimeObject* o) = 0;
  virtual void Reposition(RuntimeObject* o, int32_t row) = 0;  // row from 0; the event gets row + 1
  virtual void Update(RuntimeObject* o) = 0;
  virtual bool Validate(RuntimeObject* o, int32_t action) = 0;
};

ObjectDefinition* GetDataControlDefinition();
ObjectDefinition* GetDataControlActionDefinition();

extern "C" {
void DataControlConstructor(RuntimeObject* o);
void DataControlDestructor(RuntimeObject* o);
void DataControlCreatePane(RuntimeObject* o);
void DataControlCaptionSetter(RuntimeObject* o, int32_t, stringStorage* text);
void DataControlTableNameSetter(RuntimeObject* o, int32_t, stringStorage* text);
void DataControlQuerySetter(RuntimeObject* o, int32_t, stringStorage* text);
RuntimeObject* DataControlDBGetter(RuntimeObject* o, int32_t);
void DataControlDBSetter(RuntimeObject* o, int32_t, RuntimeObject* database);
void DataControlAlignSetter(RuntimeObject* o, int32_t, int32_t value);
void DataControlColorSetter(RuntimeObject* o, int32_t, int32_t value);
void DataControlFontSetter(RuntimeObject* o, int32_t offset, stringStorage* value);
void DataControlSizeSetter(RuntimeObject* o, int32_t offset, int32_t value);
void DataControlAttributeSetter(RuntimeObject* o, int32_t offset, int32_t value);
void DataControlControlBindSetter(RuntimeObject* o, int32_t, int32_t value);
void DataControlReadOnlySetter(RuntimeObject* o, int32_t offset, int32_t value);
int32_t DataControlGetConstant(RuntimeObject* o, int32_t value);
int32_t DataControlRecordLockedGetter(RuntimeObject* o, int32_t);
RuntimeObject* DataControlEncodingGetter(RuntimeObject* o, int32_t);
void DataControlEncodingSetter(RuntimeObject* o, int32_t, RuntimeObject* encoding);
RuntimeObject* DataControlGetCursor(RuntimeObject* o);
stringStorage* DataControlGetField(RuntimeObject* o, int32_t v);
int32_t DataControlFieldCount(RuntimeObject* o);
void DataControlMoveNext(RuntimeObject* o);
void DataControlMovePrev(RuntimeObject* o);
void DataControlMoveFirst(RuntimeObject* o);
void DataControlMoveLast(RuntimeObject* o);
void DataControlMoveTo(RuntimeObject* o, int32_t v);
int32_t DataControlRowCount(RuntimeObject* o);
int32_t DataControlRow(RuntimeObject* o);
void DataControlRunQuery(RuntimeObject* o);
void DataControlAddNewRecord(RuntimeObject* o);
void DataControlDeleteRecord(RuntimeObject* o);
void DataControlUpdateRecord(RuntimeObject* o);
RuntimeObject* DataControlGetBoundPart(RuntimeObject* o, stringStorage* name);
void DataControlClearBoundControls(RuntimeObject* o);
void DataControlNewRecord(RuntimeObject* o);
void DataControlActionDestructor(RuntimeObject* action);
void DataControlActionPerformAction(RuntimeObject* action);
}
