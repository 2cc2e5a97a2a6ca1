// The item lists of Group2D and FigureShape. A group never takes an item that
// is the group itself or holds it, so moving, scaling, rotating and drawing a
// group always end.
#include "graphics/shapes/Shapes.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// Keeps the ordered item lists behind groups and figures. The exported calls hand over to the
// local helpers, which fetch the list through ItemsOf, check the index and then change the list.
// Each non-null entry owns one lock: Insert and SetItem take it, SetItem and RemoveAt give it
// back. Figures are filled by building a curve object and appending it like any other item.
const std::vector<RuntimeObject*> kNoItems;

// Null and objects without a group tag give nullptr, which the editing helpers treat as nothing to
// do and GroupItems as an empty list.
std::vector<RuntimeObject*>* ItemsOf(RuntimeObject* group) {
  return group && IsGroupTag(AsShape(group)->tag) ? As<Group2DRecord>(group)->items : nullptr;
}

// Taking item into group would make a cycle.
bool Refused(RuntimeObject* group, RuntimeObject* item) { return item == group || GroupContains(item, group); }

// With end set, the index just past the last item also passes: for 3 items an insertion accepts 0
// to 3, the other calls 0 to 2. Callers must stop on false, as the raise returns here.
bool IndexOK(std::vector<RuntimeObject*>* items, int32_t index, bool end) {
  if (index >= 0 && (index < int32_t(items->size()) || (end && index == int32_t(items->size())))) return true;
  RaiseOutOfBoundsException();
  return false;
}

__attribute__((noinline)) void Insert(RuntimeObject* group, int32_t index, RuntimeObject* item) {
  std::vector<RuntimeObject*>* items = ItemsOf(group);
  // The index is tested before the cycle, so a bad index raises even for an item that would be
  // refused; a refusal itself is silent. A null item is accepted and takes up a place.
  if (!items || !IndexOK(items, index, true) || Refused(group, item)) return;
  if (item) RuntimeLockObject(item);
  items->insert(items->begin() + index, item);
}

// The caller receives its own lock on the item and has to release it. Null means either an empty
// place or a failed index.
__attribute__((noinline)) RuntimeObject* GetItem(RuntimeObject* group, int32_t index) {
  std::vector<RuntimeObject*>* items = ItemsOf(group);
  if (!items || !IndexOK(items, index, false)) return nullptr;
  RuntimeObject* item = (*items)[size_t(index)];
  if (item) RuntimeLockObject(item);
  return item;
}

__attribute__((noinline)) void SetItem(RuntimeObject* group, int32_t index, RuntimeObject* item) {
  std::vector<RuntimeObject*>* items = ItemsOf(group);
  if (!items || !IndexOK(items, index, false) || Refused(group, item)) return;
  // Locking the new item before unlocking the old one matters when both are the same object: its
  // count goes up and back, and never touches zero in between.
  if (item) RuntimeLockObject(item);
  RuntimeObject* old = (*items)[size_t(index)];
  (*items)[size_t(index)] = item;
  if (old) RuntimeUnlockObject(old);
}

__attribute__((noinline)) void RemoveAt(RuntimeObject* group, int32_t index) {
  std::vector<RuntimeObject*>* items = ItemsOf(group);
  if (!items || !IndexOK(items, index, false)) return;
  RuntimeObject* old = (*items)[size_t(index)];
  items->erase(items->begin() + index);
  if (old) RuntimeUnlockObject(old);
}

// Takes out the first match only: removing A from A, B, A leaves B, A. An absent item changes
// nothing and raises nothing.
__attribute__((noinline)) void RemoveObject(RuntimeObject* group, RuntimeObject* item) {
  std::vector<RuntimeObject*>* items = ItemsOf(group);
  if (!items) return;
  for (size_t i = 0; i < items->size(); ++i)
    if ((*items)[i] == item) {
      RemoveAt(group, int32_t(i));
      return;
    }
}

__attribute__((noinline)) void AddCurve(RuntimeObject* figure, int32_t order, float x1, float y1, float x2,
                                        float y2, float cx1, float cy1, float cx2, float cy2) {
  RuntimeObject* curve = ObjectDefinition::NewInstance(GetCurveShapeDefinition());
  if (!curve) return;
  CurveShapeRecord* c = As<CurveShapeRecord>(curve);
  c->order = order;
  c->x = x1, c->y = y1, c->x2 = x2, c->y2 = y2;
  if (order >= 1) c->control[0] = Point2D{cx1, cy1};
  if (order >= 2) c->control[1] = Point2D{cx2, cy2};
  Group2DAppend(figure, curve);
  // The list has taken its own lock by now, so this drops the one from creation. If the append did
  // nothing, the curve is released here.
  RuntimeUnlockObject(curve);
}

}  // namespace

// The reference is to the live list, so a loop over it must not add or remove items.
const std::vector<RuntimeObject*>& GroupItems(RuntimeObject* o) {
  std::vector<RuntimeObject*>* items = ItemsOf(o);
  return items ? *items : kNoItems;
}

// Searches all nested levels, depth first. The group itself does not count as contained, which is
// why Refused compares it separately.
bool GroupContains(RuntimeObject* group, RuntimeObject* item) {
  for (RuntimeObject* i : GroupItems(group))
    if (i && (i == item || GroupContains(i, item))) return true;
  return false;
}

extern "C" {

int32_t Group2DCount(RuntimeObject* group, int32_t) { return int32_t(GroupItems(group).size()); }
// The count is the index one past the end, which Insert allows.
void Group2DAppend(RuntimeObject* group, RuntimeObject* item) { Insert(group, Group2DCount(group, 0), item); }
void Group2DInsert(RuntimeObject* group, int32_t index, RuntimeObject* item) { Insert(group, index, item); }
RuntimeObject* Group2DGetItem(RuntimeObject* group, int32_t index) { return GetItem(group, index); }
void Group2DSetItem(RuntimeObject* group, int32_t index, RuntimeObject* item) { SetItem(group, index, item); }
void Group2DRemoveByObject(RuntimeObject* group, RuntimeObject* item) { RemoveObject(group, item); }
void Group2DRemoveByIndex(RuntimeObject* group, int32_t index) { RemoveAt(group, index); }
void FigureShapeAddLine(RuntimeObject* figure, float x1, float y1, float x2, float y2) {
  AddCurve(figure, 0, x1, y1, x2, y2, 0, 0, 0, 0);
}
void FigureShapeAddQuad(RuntimeObject* figure, float x1, float y1, float x2, float y2, float cx1, float cy1) {
  AddCurve(figure, 1, x1, y1, x2, y2, cx1, cy1, 0, 0);
}
void FigureShapeAddCubic(RuntimeObject* figure, float x1, float y1, float x2, float y2, float cx1, float cy1,
                         float cx2, float cy2) {
  AddCurve(figure, 2, x1, y1, x2, y2, cx1, cy1, cx2, cy2);
}

}  // extern "C"
