// Reading a variant as a concrete type: the class's "Operator_Convert" method
// for the target (found once per class and cached), a Date's TotalSeconds when
// it has none, and a TypeMismatchException for what nothing covers.
#include <string>
#include <type_traits>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/dates/DateObject.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/support/IntMap.h"
#include "runtime/variants/ValueConversions.h"

namespace {

// Indexed by ConversionTarget, so the order here must follow that enumeration.
const char* const kTargetCodes[kConversionTargetCount] = {"i4", "u4", "i8", "u8", "c", "b", "f4", "f8", "s", "e"};
constexpr const char* kSource = "../Common/VariantConversions";

// Whether key contains pattern, ASCII letters compared without regard to case.
bool ContainsIgnoringCase(const stringStorage* key, const char* pattern, size_t patternLength) {
  const char* text = stringStorage::CString(key);
  size_t n = size_t(stringStorage::Length(key));
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
  // Written as a sum because the lengths are unsigned: n - patternLength would wrap to a huge
  // number for a pattern longer than the text, while this form simply skips the loop.
  for (size_t start = 0; start + patternLength <= n; ++start) {
    size_t i = 0;
    while (i < patternLength && fold(text[start + i]) == fold(pattern[i])) ++i;
    if (i == patternLength) return true;
  }
  return false;
}

// The first matching entry wins, so table order decides between several. A nil table gives nil.
void* SearchTable(const MethodEntry* table, int32_t count, const char* key, size_t keyLength) {
  for (int32_t i = 0; table && i < count; ++i) {
    if (ContainsIgnoringCase(table[i].signature, key, keyLength)) return table[i].code;
  }
  return nullptr;
}

// The class's method whose key contains "<name>%<code>%o<": the method table
// first, then the named-method table. The answer, nil included, is cached.
void* FindMethod(RuntimeObject* object, const char* name, const char* code, IntMap<void*>& cache) {
  // The class is the only key, so a cache must serve a single pair of name and code; sharing one
  // would return the method of another conversion.
  IntMapKey classKey = reinterpret_cast<IntMapKey>(object->classPtr);
  void* found = nullptr;
  // A stored nil also counts as a hit, so a class without the method is searched only once.
  if (cache.GetEntry(classKey, found)) return found;
  // For Int32 this gives "Operator_Convert%i4%o<". The closing "%o<" ties the match to the whole
  // code rather than its first letters.
  std::string key = std::string(name) + "%" + code + "%o<";
  RuntimeClass* cls = object->classPtr;
  found = SearchTable(cls->methods, cls->methodCount, key.c_str(), key.size());
  if (!found) found = SearchTable(cls->namedMethods, cls->namedMethodCount, key.c_str(), key.size());
  cache.AddEntry(classKey, found);
  return found;
}

bool IsDate(RuntimeObject* v) { return ObjectIsA(v, GetDateDefinition()); }

double TotalSeconds(RuntimeObject* date) { return dateTotalSecondsGetter(date, 0); }

RuntimeObject* NewDateWithSeconds(double seconds) {
  RuntimeObject* date = ObjectDefinition::NewInstance(GetDateDefinition());
  if (date) dateTotalSecondsSetter(date, 0, seconds);
  return date;
}

// The common shape of the scalar Try forms: the method, else the Date fallback.
template <typename Result, typename Method>
bool TryConvert(RuntimeObject* v, ConversionTarget target, Result* out, int line,
                bool (*fromDate)(RuntimeObject* date, Result* out)) {
  // A false return leaves *out unwritten unless fromDate itself fails. Nil is refused without
  // raising, which leaves the choice of exception to the caller.
  if (!out) {
    ReportFailedAssertion(kSource, line, "out");
    return false;
  }
  if (!v) return false;
  // The class's own method takes precedence over the Date fallback. The cast is unchecked: Method
  // must have the return type that the target's code stands for, or the result is read wrongly.
  if (void* method = FindConversionMethod(v, target)) {
    *out = reinterpret_cast<Method>(method)(v);
    return true;
  }
  if (fromDate && IsDate(v)) return fromDate(v, out);
  return false;
}

// Each width has its own route. UInt64 needs the unsigned conversion for values from 2^63 up.
// UInt32 goes through Int64, so 3000000000 seconds survives although it exceeds the Int32 maximum
// of 2147483647; beyond 32 bits the low half is kept, and 4294967301 gives 5.
template <typename Result>
bool DateAsWhole(RuntimeObject* date, Result* out) {
  double s = TotalSeconds(date);
  if constexpr (std::is_same<Result, uint64_t>::value) *out = RuntimeCvtReal64ToUInt64(s);
  else if constexpr (sizeof(Result) == 4 && std::is_signed<Result>::value) *out = RuntimeCvtReal64ToSInt32(s);
  else *out = Result(RuntimeCvtReal64ToSInt64(s));
  return true;
}

}  // namespace

void* FindConversionMethod(RuntimeObject* object, ConversionTarget target) {
  // One cache per target, since FindMethod keys its entries by class alone.
  static IntMap<void*> caches[kConversionTargetCount];
  // The range check protects both arrays indexed below.
  if (!object || target < 0 || target >= kConversionTargetCount) return nullptr;
  return FindMethod(object, "Operator_Convert", kTargetCodes[target], caches[target]);
}

// VariantHash calls the result as a function returning int32_t, which is what the "i4" in the key
// selects.
void* FindHashMethod(RuntimeObject* object) {
  static IntMap<void*> cache;
  return object ? FindMethod(object, "Operator_Hash", "i4", cache) : nullptr;
}

// Callers go on to return a nil or zero result after this call, so they must not treat that result
// as a converted value.
void RaiseVariantTypeMismatch() { RaiseNewException(GetTypeMismatchExceptionDefinition()); }

bool TryVariantToInt32(RuntimeObject* v, int32_t* out) {
  return TryConvert<int32_t, int32_t (*)(RuntimeObject*)>(v, kToInt32, out, 85, DateAsWhole<int32_t>);
}
bool TryVariantToUInt32(RuntimeObject* v, uint32_t* out) {
  return TryConvert<uint32_t, uint32_t (*)(RuntimeObject*)>(v, kToUInt32, out, 138, DateAsWhole<uint32_t>);
}
bool TryVariantToInt64(RuntimeObject* v, int64_t* out) {
  return TryConvert<int64_t, int64_t (*)(RuntimeObject*)>(v, kToInt64, out, 191, DateAsWhole<int64_t>);
}
bool TryVariantToUInt64(RuntimeObject* v, uint64_t* out) {
  return TryConvert<uint64_t, uint64_t (*)(RuntimeObject*)>(v, kToUInt64, out, 243, DateAsWhole<uint64_t>);
}
bool TryVariantToColor(RuntimeObject* v, uint32_t* out) {
  // Unlike the UInt32 form, the seconds pass through the signed 32-bit conversion, and the bits
  // are then taken as the color.
  auto fromDate = [](RuntimeObject* date, uint32_t* color) {
    *color = uint32_t(RuntimeCvtReal64ToSInt32(TotalSeconds(date)));
    return true;
  };
  return TryConvert<uint32_t, uint32_t (*)(RuntimeObject*)>(v, kToColor, out, 296, fromDate);
}
bool TryVariantToBoolean(RuntimeObject* v, bool* out) {
  int32_t result = 0;
  auto fromDate = [](RuntimeObject* date, int32_t* b) {
    *b = TotalSeconds(date) != 0;
    return true;
  };
  // The method returns an int32_t, so it is received in a local first. TryConvert therefore never
  // sees a nil out, which has to be tested here. Only the low byte of the answer counts: 1 is
  // True, 256 is False.
  if (!out || !TryConvert<int32_t, int32_t (*)(RuntimeObject*)>(v, kToBoolean, &result, 0, fromDate)) return false;
  *out = (result & 0xFF) != 0;
  return true;
}
bool TryVariantToSingle(RuntimeObject* v, float* out) {
  // A float holds 24 significant bits, so large second counts are rounded: between 2^31 and 2^32
  // the representable values are 256 seconds apart.
  auto fromDate = [](RuntimeObject* date, float* f) {
    *f = float(TotalSeconds(date));
    return true;
  };
  return TryConvert<float, float (*)(RuntimeObject*)>(v, kToSingle, out, 0, fromDate);
}
bool TryVariantToDouble(RuntimeObject* v, double* out) {
  auto fromDate = [](RuntimeObject* date, double* d) {
    *d = TotalSeconds(date);
    return true;
  };
  return TryConvert<double, double (*)(RuntimeObject*)>(v, kToDouble, out, 0, fromDate);
}
// On success the caller owns a reference to the text, which is why callers wrap it with
// string::Adopt.
bool TryVariantToString(RuntimeObject* v, stringStorage** out) {
  auto fromDate = [](RuntimeObject* date, stringStorage** s) {
    *s = DateToSQLDateTime(date);
    return true;
  };
  return TryConvert<stringStorage*, stringStorage* (*)(RuntimeObject*)>(v, kToString, out, 505, fromDate);
}
bool TryVariantToCurrency(RuntimeObject* v, Currency* out) {
  // There is no Date fallback here: a Date whose class lacks the method gives false.
  return TryConvert<Currency, Currency (*)(RuntimeObject*)>(v, kToCurrency, out, 0, nullptr);
}

// Chosen by type code instead of by an "Operator_Convert" method. On success the caller owns a
// reference to the date and must release it, as CompareDates does.
bool TryVariantToDate(RuntimeObject* v, RuntimeObject** out) {
  switch (VarType(v)) {
    case kVarNil:
      RaiseNilObjectException();
      return false;
    // The 32 bits are read as unsigned, so an Int32 of -1 becomes 4294967295 seconds and not a
    // negative count.
    case kVarInteger:
    case kVarBoolean:
    case kVarColor:
      *out = NewDateWithSeconds(double(uint32_t(VariantToInt32(v))));
      return *out != nullptr;
    case kVarDouble:
      *out = NewDateWithSeconds(VariantToDouble(v));
      return *out != nullptr;
    case kVarDate:
      // The result is the same object with one more reference, so a later change to it shows
      // through the variant too.
      RuntimeLockObject(v);
      *out = v;
      return true;
    case kVarString: {
      string text = string::Adopt(VariantToString(v));
      *out = NewDateFromSQLDateTime(text.Storage());
      // Nil from the parser means the text gave no date, and the conversion fails.
      return *out != nullptr;
    }
    // Long, Single, Currency and plain objects have no reading as a date.
    default:
      RaiseVariantTypeMismatch();
      return false;
  }
}

namespace {

// The raising form: nil gives the nil result, a failed Try raises.
template <typename Result, typename TryResult = Result>
Result ConvertOrRaise(RuntimeObject* v, bool (*tryForm)(RuntimeObject*, TryResult*)) {
  // Starts at zero or nil. The Boolean form uses bool as TryResult and widens it to 0 or 1 on
  // return.
  TryResult result{};
  if (!v) return Result{};
  if (tryForm(v, &result)) return Result(result);
  RaiseVariantTypeMismatch();
  return Result{};
}

}  // namespace

extern "C" {
int32_t VariantToInt32(RuntimeObject* v) { return ConvertOrRaise<int32_t>(v, TryVariantToInt32); }
uint32_t VariantToUInt32(RuntimeObject* v) { return ConvertOrRaise<uint32_t>(v, TryVariantToUInt32); }
int64_t VariantToInt64(RuntimeObject* v) { return ConvertOrRaise<int64_t>(v, TryVariantToInt64); }
uint64_t VariantToUInt64(RuntimeObject* v) { return ConvertOrRaise<uint64_t>(v, TryVariantToUInt64); }
uint32_t VariantToColor(RuntimeObject* v) { return ConvertOrRaise<uint32_t>(v, TryVariantToColor); }
// Nil reads as False without an exception, which is how VariantAnd, VariantOr and VariantNot treat
// a nil operand.
int32_t VariantToBoolean(RuntimeObject* v) { return ConvertOrRaise<int32_t, bool>(v, TryVariantToBoolean); }
float VariantToSingle(RuntimeObject* v) { return ConvertOrRaise<float>(v, TryVariantToSingle); }
double VariantToDouble(RuntimeObject* v) { return ConvertOrRaise<double>(v, TryVariantToDouble); }
stringStorage* VariantToString(RuntimeObject* v) { return ConvertOrRaise<stringStorage*>(v, TryVariantToString); }
Currency VariantToCurrency(RuntimeObject* v) { return ConvertOrRaise<Currency>(v, TryVariantToCurrency); }

RuntimeObject* VariantToDate(RuntimeObject* v) { return ConvertOrRaise<RuntimeObject*>(v, TryVariantToDate); }

// No type test is made: a boxed number comes back as its box. The caller receives its own
// reference.
RuntimeObject* VariantToObject(RuntimeObject* v) {
  RuntimeLockObject(v);
  return v;
}
}
