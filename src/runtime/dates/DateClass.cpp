// The Date class's entry points and definition, and the services that make
// dates for other subsystems.
#include "runtime/dates/DateObject.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/BuiltinDefinition.h"

namespace {

constexpr const char* kCommonSource = "../Common/DateCommon";

// Answers null both for a nil date and for one whose imp is unset, as it is after DateFinalizer,
// so callers have a single pointer to test.
DateImpUnix* ImpOf(RuntimeObject* date) { return date ? reinterpret_cast<DateObject*>(date)->imp : nullptr; }

RuntimeObject* NewDate() { return ObjectDefinition::NewInstance(GetDateDefinition()); }

}  // namespace

// Initialize runs here, not at the first read, so a new Date holds the local time of its creation.
// It sets mValid, which turns the later Initialize calls in the accessors into no-ops.
extern "C" void AutoInitDate(RuntimeObject* date) {
  DateImpUnix* imp = NewDateImpUnix();
  imp->Initialize();
  reinterpret_cast<DateObject*>(date)->imp = imp;
}

extern "C" void DateFinalizer(RuntimeObject* date) {
  DateObject* d = reinterpret_cast<DateObject*>(date);
  delete d->imp;
  // Once this is cleared, ImpOf answers null for the object, and the accessors take their nil path
  // instead of reaching freed memory.
  d->imp = nullptr;
}

// Serves the integer properties, told apart by the index in their rows. GetField normalizes first,
// so a read can rewrite the stored date: month 14 of 2005 reads as month 2, and the year becomes
// 2006.
extern "C" int32_t dateFieldGetter(RuntimeObject* date, int32_t index) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) {
    RaiseNilObjectException();
    return 0;
  }
  return imp->GetField(index);
}

// Stores the value without carrying; the next read does that. From January 31, 2005, writing month
// 2 and then day 10 gives February 10. A read between the two writes would first turn February 31
// into March 3, and the result would be March 10.
extern "C" void dateFieldSetter(RuntimeObject* date, int32_t index, int32_t value) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) {
    RaiseNilObjectException();
    return;
  }
  imp->SetField(index, value);
}

extern "C" stringStorage* dateStringGetter(RuntimeObject* date, int32_t index) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) {
    RaiseNilObjectException();
    return nullptr;
  }
  return imp->GetString(index).ExtractStringStorage();
}

extern "C" double dateTotalSecondsGetter(RuntimeObject* date, int32_t) {
  DateImpUnix* imp = ImpOf(date);
  // A nil date reads as 0 here and raises nothing, unlike in dateFieldGetter. A real date at
  // 1904-01-01 00:00:00 also reads as 0.
  return imp ? imp->GetTotalSeconds() : 0;
}

extern "C" void dateTotalSecondsSetter(RuntimeObject* date, int32_t, double seconds) {
  if (DateImpUnix* imp = ImpOf(date)) imp->SetTotalSeconds(seconds);
}

extern "C" double dateGMTOffsetGetter(RuntimeObject* date, int32_t) {
  DateImpUnix* imp = ImpOf(date);
  return imp ? imp->mGMTOffset : 0;
}

extern "C" void dateGMTOffsetSetter(RuntimeObject* date, int32_t, double offset) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) return;
  // Moves the clock by the change in offset, in hours: going from 0 to 2 adds 7200 seconds, so
  // 10:00 becomes 12:00. The old mGMTOffset is needed for the difference, so it must be replaced
  // only afterwards.
  imp->SetTotalSeconds(imp->GetTotalSeconds() + (offset - imp->mGMTOffset) * 3600);
  imp->mGMTOffset = offset;
}

extern "C" int32_t DateCompare(RuntimeObject* a, RuntimeObject* b) {
  // Nil sorts before a date, and two nils are equal. Settling this first keeps a nil from being
  // compared as the 0 that dateTotalSecondsGetter gives for it.
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  double x = dateTotalSecondsGetter(a, 0), y = dateTotalSecondsGetter(b, 0);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Parses into a fresh date, so on failure the caller's variable keeps what it had. On success the
// time of day is midnight, because Parse clears it.
extern "C" int32_t parseDate(stringStorage* text, RuntimeObject** value) {
  RuntimeObject* date = NewDate();
  if (!date) return 0;
  if (!ImpOf(date)->Parse(string(text))) {
    RuntimeUnlockObject(date);
    return 0;
  }
  if (value) {
    // The new date's reference passes to the variable before the old one is released, so the
    // variable does not point to a released object in between. Without a variable the text is only
    // tested, and the new date is released.
    RuntimeObject* old = *value;
    *value = date;
    if (old) RuntimeUnlockObject(old);
  } else {
    RuntimeUnlockObject(date);
  }
  return 1;
}

RuntimeObject* NewDateFromFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                 int32_t second) {
  RuntimeObject* date = NewDate();
  if (!date) {
    ReportFailedAssertion(kCommonSource, 43, "rv");
    return nullptr;
  }
  DateImpUnix* imp = ImpOf(date);
  // If any of the three is zero, the date keeps the current day from AutoInitDate: 0, 0, 0, 14,
  // 30, 0 gives today at 14:30.
  if (year && month && day) {
    imp->SetField(kDateYear, year);
    imp->SetField(kDateMonth, month);
    imp->SetField(kDateDay, day);
  }
  imp->SetField(kDateHour, hour);
  imp->SetField(kDateMinute, minute);
  imp->SetField(kDateSecond, second);
  return date;
}

RuntimeObject* NewDateFromSQLDateTime(stringStorage* text) {
  RuntimeObject* date = NewDate();
  if (!date) {
    ReportFailedAssertion(kCommonSource, 71, "rv");
    return nullptr;
  }
  // A text without a time part, such as 2005-12-25, sets hour, minute and second to 0, so the
  // creation time does not remain in the result.
  dateSQLDateTimeSetter(date, 0, text);
  return date;
}

stringStorage* DateToSQLDateTime(RuntimeObject* date) {
  // Checked here so that nil is reported as a failed assertion; dateSQLDateTimeGetter would raise
  // a NilObjectException instead.
  if (!date) {
    ReportFailedAssertion(kCommonSource, 90, "date");
    return nullptr;
  }
  return dateSQLDateTimeGetter(date, 0);
}

ObjectDefinition* GetDateDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* i4 = BuiltinType(kTypeInteger);
  constexpr const TypeReference* s = BuiltinType(kTypeString);
  constexpr const TypeReference* f8 = BuiltinType(kTypeDouble);
  // The accessors' addresses are written into the rows themselves, where they
  // stay constant data.
#define VQ_FIELD(name, index)                                                                                \
  {kDescriptorConsole, name, i4, reinterpret_cast<void*>(&dateFieldGetter), "dateFieldGetter",               \
   reinterpret_cast<void*>(&dateFieldSetter), "dateFieldSetter", index, 0}
#define VQ_READ_ONLY_FIELD(name, index) \
  {kDescriptorConsole, name, i4, reinterpret_cast<void*>(&dateFieldGetter), "dateFieldGetter", nullptr, nullptr, index, 0}
#define VQ_STYLE(name, index) \
  {kDescriptorConsole, name, s, reinterpret_cast<void*>(&dateStringGetter), "dateStringGetter", nullptr, nullptr, index, 0}
// For properties with accessors of their own. They ignore the index parameter, so the row passes
// 0.
#define VQ_ACCESSORS(name, type, getter, setter)                                                   \
  {kDescriptorConsole, name, type, reinterpret_cast<void*>(&getter), #getter, reinterpret_cast<void*>(&setter), \
   #setter, 0, 0}
  static PropertyDescriptor properties[] = {
      VQ_FIELD("Year", kDateYear),
      VQ_FIELD("Month", kDateMonth),
      VQ_FIELD("Day", kDateDay),
      VQ_FIELD("Hour", kDateHour),
      VQ_FIELD("Minute", kDateMinute),
      VQ_FIELD("Second", kDateSecond),
      VQ_READ_ONLY_FIELD("DayOfWeek", kDateDayOfWeek),
      VQ_READ_ONLY_FIELD("DayOfYear", kDateDayOfYear),
      VQ_READ_ONLY_FIELD("WeekOfYear", kDateWeekOfYear),
      VQ_STYLE("ShortDate", kShortDate),
      VQ_STYLE("LongDate", kLongDate),
      VQ_STYLE("AbbreviatedDate", kAbbreviatedDate),
      VQ_STYLE("ShortTime", kShortTime),
      VQ_STYLE("LongTime", kLongTime),
      VQ_ACCESSORS("TotalSeconds", f8, dateTotalSecondsGetter, dateTotalSecondsSetter),
      VQ_ACCESSORS("SQLDate", s, dateSQLDateGetter, dateSQLDateSetter),
      VQ_ACCESSORS("SQLDateTime", s, dateSQLDateTimeGetter, dateSQLDateTimeSetter),
      VQ_ACCESSORS("GMTOffset", f8, dateGMTOffsetGetter, dateGMTOffsetSetter),
  };
#undef VQ_FIELD
#undef VQ_READ_ONLY_FIELD
#undef VQ_STYLE
#undef VQ_ACCESSORS
  static ParameterRecord compare[] = {{"someDate", nullptr, 0, 0, 0, 0}};
  // The operand is itself a Date, so its type is the definition being built here. It is filled in
  // before the methods go to CompleteBuiltinDefinition.
  compare[0].parameterType = &d;
  static const MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Operator_Compare", i4, compare, 1, VQ_FUNCTION_REF(DateCompare)),
  };
  return CompleteBuiltinDefinition(d, "Date",
                                   {int32_t(sizeof(DateObject)), VQ_FUNCTION_REF(AutoInitDate),
                                    VQ_FUNCTION_REF(DateFinalizer), properties, CountOf(properties), methods,
                                    CountOf(methods)});
}
