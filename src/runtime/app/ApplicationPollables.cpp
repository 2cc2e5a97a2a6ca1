// The pollable objects an application registers: each is wrapped in a
// RuntimeObjectPoll that calls its _Poll method once per turn of the main loop.
#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/Pollables.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/support/SimpleVector.h"

namespace {

// The code of the object's _Poll method when its class (or a super) implements _Pollable.
void* FindPollMethod(RuntimeObject* object) {
  RuntimeClass* pollable = ObjectDefinition::GetRuntimeClass(GetPollableDefinition());
  for (RuntimeClass* c = object->classPtr; c; c = c->super) {
    InterfaceEntry* entries = c->Interfaces();
    for (int32_t i = 0; i < c->interfaceCount; ++i)
      if (entries[i].interfaceClass == pollable && entries[i].methodCount > 0 && entries[i].methods)
        return entries[i].methods[0].code;
  }
  return nullptr;
}

class RuntimeObjectPoll : public Pollable {
 public:
  explicit RuntimeObjectPoll(RuntimeObject* target) : mTarget(target) {
    RuntimeLockObject(target);
    mPoll = reinterpret_cast<void (*)(RuntimeObject*)>(FindPollMethod(target));
  }
  ~RuntimeObjectPoll() override { RuntimeUnlockObject(mTarget); }
  // The poll may remove the object, which deletes this wrapper: the target is
  // held across the call and nothing of the wrapper is read after it.
  void Poll() override {
    if (!mPoll) return;
    RuntimeObject* target = mTarget;
    RuntimeLockObject(target);
    mPoll(target);
    RuntimeUnlockObject(target);
  }
  RuntimeObject* Target() const { return mTarget; }

 private:
  RuntimeObject* mTarget;
  void (*mPoll)(RuntimeObject*) = nullptr;
};

SimpleVector<RuntimeObjectPoll*>& Wrappers() {
  static SimpleVector<RuntimeObjectPoll*> wrappers;
  return wrappers;
}

// Removes every wrapper whose target is the object (every one for nil), last first.
void RemoveWrappers(RuntimeObject* object, bool all) {
  SimpleVector<RuntimeObjectPoll*>& wrappers = Wrappers();
  for (uint32_t i = wrappers.size(); i-- > 0;) {
    if (i >= wrappers.size()) continue;
    RuntimeObjectPoll* w = wrappers[i];
    if (!all && w->Target() != object) continue;
    UnregisterPollable(w);
    wrappers.RemoveAt(i);
    delete w;
  }
}

}  // namespace

extern "C" void ApplicationAddPollableObject(RuntimeObject*, RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion("RuntimeObjectPoll", __LINE__, "base");
    return;
  }
  auto* wrapper = new RuntimeObjectPoll(object);
  RegisterPollable(wrapper);
  Wrappers().Append(wrapper);
}

extern "C" void ApplicationRemovePollableObject(RuntimeObject*, RuntimeObject* object) { RemoveWrappers(object, false); }

void RemoveAllPollableObjects() { RemoveWrappers(nullptr, true); }
