// The Date class: a language object holding one DateImp, its entry points, and
// the services through which variants, files and the database make and read dates.
#pragma once

#include <cstdint>

#include "runtime/dates/DateImp.h"
#include "runtime/objects/ObjectDefinition.h"

struct DateObject {
  RuntimeObject header;
  DateImpUnix* imp;  // owned
};

ObjectDefinition* GetDateDefinition();

// A new Date (one reference); year, month and day are set only when all three
// are non-zero. Nil (after a report) when it cannot be made.
RuntimeObject* NewDateFromFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                 int32_t second);
RuntimeObject* NewDateFromSQLDateTime(stringStorage* text);
// The date's SQLDateTime text (one reference).
stringStorage* DateToSQLDateTime(RuntimeObject* date);

extern "C" {
void AutoInitDate(RuntimeObject* date);
void DateFinalizer(RuntimeObject* date);
int32_t dateFieldGetter(RuntimeObject* date, int32_t index);
void dateFieldSetter(RuntimeObject* date, int32_t index, int32_t value);
stringStorage* dateStringGetter(RuntimeObject* date, int32_t index);
double dateTotalSecondsGetter(RuntimeObject* date, int32_t parameter);
void dateTotalSecondsSetter(RuntimeObject* date, int32_t parameter, double seconds);
stringStorage* dateSQLDateGetter(RuntimeObject* date, int32_t parameter);
void dateSQLDateSetter(RuntimeObject* date, int32_t parameter, stringStorage* text);
stringStorage* dateSQLDateTimeGetter(RuntimeObject* date, int32_t parameter);
void dateSQLDateTimeSetter(RuntimeObject* date, int32_t parameter, stringStorage* text);
double dateGMTOffsetGetter(RuntimeObject* date, int32_t parameter);
void dateGMTOffsetSetter(RuntimeObject* date, int32_t parameter, double offset);
int32_t DateCompare(RuntimeObject* a, RuntimeObject* b);
int32_t parseDate(stringStorage* text, RuntimeObject** value);
}
