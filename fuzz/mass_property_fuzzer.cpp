// Mass-property blocks over hostile bytes, applied to an object whose class has
// one property of every type letter, a read-only one and one of a letter
// outside the table. The reader must stay inside the block (the address
// sanitizer watches the exact-size copy) and inside the property table, and
// every value must reach a setter of the right kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/RuntimeObject.h"
#include "windows/controls/MassPropertyBlock.h"

namespace {

struct Fields {
  RuntimeObject header;
  uint8_t b;
  int32_t c;
  double d;
  float f;
  int32_t i;
  stringStorage* s;
};

bool ContinueOnAlert(const RuntimeErrorReport&) { return true; }

RuntimeClass* FuzzClass() {
  static RuntimeClass* cls = [] {
    void* generic = reinterpret_cast<void*>(intptr_t(1));
    struct Row {
      const char* key;
      int32_t parameter;
      void* setter;
    };
    const Row rows[] = {
        {"B%b%", int32_t(offsetof(Fields, b)), generic}, {"C%c%", int32_t(offsetof(Fields, c)), generic},
        {"D%d%", int32_t(offsetof(Fields, d)), generic}, {"F%f4%", int32_t(offsetof(Fields, f)), generic},
        {"I%i4%", int32_t(offsetof(Fields, i)), generic}, {"S%s%", int32_t(offsetof(Fields, s)), generic},
        {"RO%b%", 0, nullptr},                            {"X%x%", 0, generic},
        {"E%%", 0, generic},
    };
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 0, 0, 0, int32_t(sizeof rows / sizeof rows[0]));
    c->name = string("Fuzzed").ExtractStringStorage();
    c->instanceSize = int32_t(sizeof(Fields));
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k)
      c->properties[k] =
          RuntimeProperty{string(rows[k].key).ExtractStringStorage(), rows[k].parameter, nullptr, rows[k].setter};
    return c;
  }();
  return cls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetRuntimeErrorAlertHook(ContinueOnAlert);
  RuntimeObject* o = RuntimeNewObject(FuzzClass());
  std::vector<uint8_t> block(data, data + size);
  ApplyMassPropertyBlock(o, block.data(), block.size());
  Fields* f = reinterpret_cast<Fields*>(o);
  stringStorage::RemoveReference(f->s);
  f->s = nullptr;
  RuntimeUnlockObject(o);
  return 0;
}
