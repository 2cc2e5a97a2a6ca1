// The common type of two variant operands: a constant, symmetric matrix over
// the ten type codes, reached through a map from the codes 0 to 17 to rows.
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/variants/Variant.h"

namespace {

constexpr int32_t N = -1;  // no common type

// Rows 1 to 10 are the codes 2, 3, 4, 5, 6, 7, 8, 9, 11, 16; 0 and 11 are unused.
constexpr int32_t kRowOfCode[18] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 0, 0, 0, 0, 10, 0};

constexpr int32_t kPromotion[12][12] = {
    {N, N, N, N, N, N, N, N, N, N, N, N},
    //  Int32 Int64 Single Double Currency Date String Object Boolean Color
    {N, 2, 3, 5, 5, 6, 3, 8, N, 2, 2, N},      // Int32
    {N, 3, 3, 5, 5, 6, 3, 8, N, 3, 3, N},      // Int64
    {N, 5, 5, 4, 5, 6, 5, 8, N, 4, 4, N},      // Single
    {N, 5, 5, 5, 5, 5, 5, 8, N, 5, 5, N},      // Double
    {N, 6, 6, 6, 5, 6, N, 8, N, N, N, N},      // Currency
    {N, 3, 3, 5, 5, N, 7, 8, 9, N, N, N},      // Date
    {N, 8, 8, 8, 8, 8, 8, 8, N, 8, 8, N},      // String
    {N, N, N, N, N, N, 9, N, 9, N, N, N},      // Object
    {N, 2, 3, 4, 5, N, N, 8, N, 11, 16, N},    // Boolean
    {N, 2, 3, 4, 5, N, N, 8, N, 16, 16, N},    // Color
    {N, N, N, N, N, N, N, N, N, N, N, N},
};

constexpr const char* kSource = "../Common/variant";

}  // namespace

int32_t PromotedType(int32_t a, int32_t b) {
  if (a < 0 || a > 17) ReportFailedAssertion(kSource, 214, "a >= 0 && a <= 17");
  if (b < 0 || b > 17) ReportFailedAssertion(kSource, 215, "b >= 0 && b <= 17");
  if (a < 0 || a > 17 || b < 0 || b > 17) return N;
  int32_t aIndex = kRowOfCode[a], bIndex = kRowOfCode[b];
  return kPromotion[aIndex][bIndex];
}

int32_t VariantCommonType(RuntimeObject* a, RuntimeObject* b) {
  if (!a || !b) return kVarNil;
  int32_t ta = VarType(a), tb = VarType(b);
  if (ta == tb) return ta;
  return PromotedType(ta, tb);
}

bool IsUInt64Variant(RuntimeObject* v) { return ObjectIsA(v, GetVariantUInt64Definition()); }

bool IsUnsignedVariant(RuntimeObject* v) { return IsUInt64Variant(v) || ObjectIsA(v, GetVariantUInt32Definition()); }
