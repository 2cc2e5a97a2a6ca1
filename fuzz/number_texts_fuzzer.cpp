// libFuzzer target of the readers of numeric text: arbitrary bytes (as UTF-8 and
// as UTF-16) through Val with its validity grammar, CDbl, CLong, IsNumeric and the
// colour text of a string variant. A text the grammar accepts must not give NaN
// unless it spells one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "runtime/numbers/NumberTexts.h"
#include "runtime/variants/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  for (uint32_t encoding : {uint32_t(kEncodingUTF8), uint32_t(kEncodingUTF16)}) {
    string text(reinterpret_cast<const char*>(data), uint32_t(size), encoding);
    bool invalid = false;
    double value = ValCore(text, &invalid);
    if (!invalid && encoding == kEncodingUTF8 && std::isnan(value)) abort();
    runCDbl(text.Storage());
    runCLong(text.Storage());
    RuntimeObject* boxed = StringToVariant(text.Storage());
    RuntimeIsNumeric(boxed);
    VariantToColor(boxed);
    VariantToCurrency(boxed);
    RuntimeUnlockObject(boxed);
  }
  return 0;
}
