// The table of radio groups: a vector of record pointers, searched by key.
#include "controls/buttons/RadioGroups.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

RadioAnchorHooks gHooks = {};

// The table is made on first use. Its entries are pointers to separately allocated records, so the
// RadioGroupRecord pointer a button keeps stays valid when the vector grows or another group is
// erased.
std::vector<std::unique_ptr<RadioGroupRecord>>& Records() {
  static std::vector<std::unique_ptr<RadioGroupRecord>> records;
  return records;
}

}  // namespace

void SetRadioAnchorHooks(const RadioAnchorHooks& hooks) { gHooks = hooks; }

RadioGroupRecord* FindRadioGroup(const void* parent, int32_t panelIndex) {
  for (const auto& r : Records())
    if (r->parent == parent && r->panelIndex == panelIndex) return r.get();
  return nullptr;
}

RadioGroupRecord* JoinRadioGroup(RadioGroupRecord* previous, const void* parent, int32_t panelIndex) {
  // Leaving comes before the search, so a sole member that joins the same keys again takes members
  // from 1 to 0, loses the old record and anchor, and gets a new record with members 1. The
  // previous pointer must not be used after this.
  if (previous) LeaveRadioGroup(previous);
  if (RadioGroupRecord* found = FindRadioGroup(parent, panelIndex)) {
    ++found->members;
    return found;
  }
  void* anchor = gHooks.make ? gHooks.make() : nullptr;
  Records().push_back(std::make_unique<RadioGroupRecord>(RadioGroupRecord{anchor, parent, panelIndex, 1}));
  return Records().back().get();
}

void LeaveRadioGroup(RadioGroupRecord* record) {
  auto& records = Records();
  auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.get() == record; });
  // The pointer is only compared up to here, so nil or a record already dropped returns before
  // members is read.
  if (it == records.end()) return;
  if (--record->members > 0) return;
  if (gHooks.destroy && record->anchor) gHooks.destroy(record->anchor);
  records.erase(it);
}

size_t RadioGroupCount() { return Records().size(); }
