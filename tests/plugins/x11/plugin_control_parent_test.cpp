// The parent a plug-in asks for of its control, in a real window whose panes
// nest by where they lie: the enclosing control (a container test control, or
// another plug-in control, whose panes hold children), or nil directly in the
// window; handed out without a reference.
#include <gtest/gtest.h>

#include "plugins/callbacks/PluginControlCallbacks.h"
#include "plugins/controls/PluginControls.h"
#include "plugins/loading/PluginLoader.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/x11/views/view_fixture.h"

namespace plugin_control_parent_test {

// One plug-in control class without behaviour slots: its panes are drawing
// areas that hold children.
ObjectDefinition* ParentProbeClass() {
  static ObjectDefinition* definition = [] {
    static VORNcontrolBehaviour behaviour = {};
    static VORNcontrol record = {};
    static LoadedPlugin plugin = {};
    record.version = 8;
    record.name = "ParentProbe";
    record.behaviour = &behaviour;
    SetLoadingPlugin(&plugin);
    PluginRegisterControl(&record);
    SetLoadingPlugin(nullptr);
    return FindPluginControl(string("ParentProbe"));
  }();
  return definition;
}

class PluginControlParent : public views::ViewFixture {
 protected:
  // A visible, enabled plug-in control registered with the window.
  RuntimeObject* AddPluginControl(RuntimeObject* w, const char* name, int left, int top, int width, int height) {
    RuntimeObject* c = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(ParentProbeClass()));
    string n(name);
    stringSetter(c, int32_t(offsetof(ControlObject, name)), n.Storage());
    AsControl(c)->visible = AsControl(c)->enabled = 1;
    VQ::SetRect(&AsControl(c)->bounds, int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height));
    TestWindowAddControl(w, c);
    mControls.push_back(c);
    return c;
  }
};

TEST_F(PluginControlParent, TheEnclosingControlWithoutAReferenceOrNilInTheWindow) {
  ASSERT_NE(nullptr, ParentProbeClass());
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* group = AddControl(w, "Group", 10, 10, 180, 150);
  RuntimeObject* inGroup = AddPluginControl(w, "InGroup", 20, 20, 50, 30);
  RuntimeObject* holder = AddPluginControl(w, "Holder", 200, 10, 180, 150);
  RuntimeObject* held = AddPluginControl(w, "Held", 210, 20, 50, 30);
  RuntimeObject* alone = AddPluginControl(w, "Alone", 20, 200, 50, 30);
  Show(w);
  for (RuntimeObject* c : {inGroup, held, alone}) ASSERT_NE(nullptr, AsControl(c)->pane);

  const struct {
    RuntimeObject* control;
    RuntimeObject* parent;
  } cases[] = {{inGroup, group}, {held, holder}, {alone, nullptr}, {group, nullptr}, {holder, nullptr}};
  for (const auto& k : cases) {
    int32_t references = k.parent ? k.parent->refCount : 0;
    EXPECT_EQ(k.parent, VORNGetControlParent(k.control)) << stringStorage::CString(AsControl(k.control)->name);
    if (k.parent) EXPECT_EQ(references, k.parent->refCount);
  }
  // The window the plug-in gets back is the control's own.
  EXPECT_EQ(w, getControlWindow(held));
}

}  // namespace plugin_control_parent_test
