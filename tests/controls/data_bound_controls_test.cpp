// The lists of controls bound to a data control, with a stand-in data control
// class that carries the list head as the DataControl will: entries at the
// front, a reference per entry, removal by control and kind, refreshing only
// data controls, and nothing bound to other objects.
#include <gtest/gtest.h>

#include <vector>

#include "controls/DataBoundControls.h"
#include "controls/buttons/PushButtonObject.h"

namespace data_bound_controls_test {

struct StandInDataControl {
  RuntimeObject header;
  BoundControlEntry* bound;
};

RuntimeClass* StandInClass() {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    c->instanceSize = int32_t(sizeof(StandInDataControl));
    return c;
  }();
  return cls;
}

std::vector<RuntimeObject*> gRefreshed;

class DataBoundControls : public ::testing::Test {
 protected:
  void SetUp() override {
    gRefreshed.clear();
    DataControlHooks hooks;
    hooks.boundListOf = [](RuntimeObject* o) -> BoundControlEntry** {
      return o->classPtr == StandInClass() ? &reinterpret_cast<StandInDataControl*>(o)->bound : nullptr;
    };
    hooks.loadBoundControls = [](RuntimeObject* o) { gRefreshed.push_back(o); };
    SetDataControlHooks(hooks);
  }
  void TearDown() override { SetDataControlHooks(DataControlHooks{}); }
  static std::vector<std::pair<RuntimeObject*, int32_t>> Entries(RuntimeObject* dataControl) {
    std::vector<std::pair<RuntimeObject*, int32_t>> out;
    for (BoundControlEntry* e = reinterpret_cast<StandInDataControl*>(dataControl)->bound; e; e = e->next)
      out.push_back({e->control, e->kind});
    return out;
  }
};

TEST_F(DataBoundControls, EntriesGoToTheFrontAndLeaveByControlAndKind) {
  RuntimeObject* data = RuntimeNewObject(StandInClass());
  RuntimeObject* a = ObjectDefinition::NewInstance(GetPushButtonDefinition());
  RuntimeObject* b = ObjectDefinition::NewInstance(GetPushButtonDefinition());
  AddDataBoundControl(data, a, kBoundCheckBox);
  AddDataBoundControl(data, b, kBoundStaticText);
  AddDataBoundControl(data, a, kBoundStaticText);
  using BoundList = std::vector<std::pair<RuntimeObject*, int32_t>>;
  EXPECT_EQ(Entries(data), (BoundList{{a, 1}, {b, 1}, {a, 4}}));
  EXPECT_EQ(a->refCount, 3);
  RemoveDataBoundControl(data, a, kBoundCheckBox);  // the kind must match too
  EXPECT_EQ(Entries(data), (BoundList{{a, 1}, {b, 1}}));
  RemoveDataBoundControl(data, a, kBoundCheckBox);  // nothing left to remove
  EXPECT_EQ(a->refCount, 2);
  RefreshDataBoundControls(data);
  EXPECT_EQ(gRefreshed, std::vector<RuntimeObject*>{data});

  // Another object carries no list: nothing is bound, nothing refreshed.
  AddDataBoundControl(b, a, kBoundStaticText);
  RefreshDataBoundControls(b);
  RefreshDataBoundControls(nullptr);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(gRefreshed.size(), 1u);

  ClearDataBoundControls(&reinterpret_cast<StandInDataControl*>(data)->bound);
  EXPECT_EQ(Entries(data), BoundList{});
  EXPECT_EQ(a->refCount, 1);
  EXPECT_EQ(b->refCount, 1);
  for (RuntimeObject* o : {a, b, data}) RuntimeUnlockObject(o);
}

}  // namespace data_bound_controls_test
