// The byte-run tests: the scalar implementation, the only one.
#include "runtime/strings/VectorStuff.h"

namespace {

class VectorStuffScalarImp final : public VectorStuffImp {
 public:
  bool ContainsOnlyLowBytes(const void* bytes, size_t length) const override {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
      if (p[i] & 0x80) return false;
    return true;
  }
};

}  // namespace

VectorStuffImp* VectorStuff() {
  static VectorStuffImp* const instance = new VectorStuffScalarImp;
  return instance;
}
