// The OLEContainer control of another platform: it shows as an empty white
// control, never holds an object (Create answers False, Content is nil) and
// never fires its events, which only the delegates below could fire and
// nothing here calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/InertEntries.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct RuntimeArray;

ObjectDefinition* GetOLEContainerDefinition();

struct OLEContainerObject {
  ControlObject control;
  stringStorage* programID;  // counted
  stringStorage* licenseKey;  // counted
  uint8_t designMode;
};

#if defined(__i386__)
static_assert(offsetof(OLEContainerObject, programID) == 124 && offsetof(OLEContainerObject, licenseKey) == 128 &&
                  offsetof(OLEContainerObject, designMode) == 132,
              "OLEContainer fields after the RectControl's");
#endif

// What the platform's container would report to the control, in slot order.
class OLEContainerDelegate {
 public:
  virtual ~OLEContainerDelegate() = default;
  virtual RuntimeObject* EventTriggered(stringStorage* eventName, RuntimeArray* parameters) = 0;
  virtual void ShowObject() = 0;
  virtual void GotFocus() = 0;
  virtual void LostFocus() = 0;
};

// Fires the control's EventTriggered, ShowObject, GotFocus and LostFocus
// through its event table; EventTriggered answers the handler's result (nil
// without a handler).
class RuntimeOLEContainerDelegate : public OLEContainerDelegate {
 public:
  explicit RuntimeOLEContainerDelegate(RuntimeObject* control) : mControl(control) {}
  RuntimeObject* EventTriggered(stringStorage* eventName, RuntimeArray* parameters) override;
  void ShowObject() override;
  void GotFocus() override;
  void LostFocus() override;

 private:
  RuntimeObject* mControl;  // not counted: the control owns the pane that owns this
};

// The same for an OLEObject's EventTriggered.
class OLEObjectDelegate {
 public:
  virtual ~OLEObjectDelegate() = default;
  virtual RuntimeObject* EventTriggered(stringStorage* eventName, RuntimeArray* parameters) = 0;
};

class RuntimeOLEObjectDelegate : public OLEObjectDelegate {
 public:
  explicit RuntimeOLEObjectDelegate(RuntimeObject* object) : mObject(object) {}
  RuntimeObject* EventTriggered(stringStorage* eventName, RuntimeArray* parameters) override;

 private:
  RuntimeObject* mObject;
};

#define VQ_OLE_CONTAINER_INERT_ENTRIES(X) X(OLEContainerShowPropertyPages, Nothing) X(OLEContainerShow, Nothing)
VQ_OLE_CONTAINER_INERT_ENTRIES(VQ_DECLARE_INERT_ENTRY)

extern "C" {
int32_t OLEContainerCreatePane(RuntimeObject* control);
int32_t OLEContainerCreateObject(RuntimeObject* control, int32_t show);
void OLEContainerDestroyObject(RuntimeObject* control);
RuntimeObject* OLEContainerContentGetter(RuntimeObject* control, int32_t parameter);
void OLEContainerDestructor(RuntimeObject* control);
}
