// Entry points of the classes whose services exist only on other platforms:
// each answers one neutral value whatever it is given. Like the placeholders of
// the entry table they take no declared parameters: compiled code pops its own
// arguments (cdecl), so one is safe for a call with any. A class's entries are
// one list of (entry, answer) rows that both declares and defines them:
//
//   #define THING_ENTRIES(X) X(thingNameGetter, Zero) X(thingNameSetter, Nothing) X(thingSizeGetter, Real)
//   THING_ENTRIES(VQ_DECLARE_INERT_ENTRY)   // header
//   THING_ENTRIES(VQ_DEFINE_INERT_ENTRY)    // source
//
// The answers: Nothing (a setter or action that ignores what it is given),
// Zero (0, False, nil and the empty string, which is a null record, alike) and
// Real (0.0 as a Single or a Double).
#pragma once

#include <cstdint>

#define VQ_INERT_TYPE_Nothing void
#define VQ_INERT_TYPE_Zero intptr_t
#define VQ_INERT_TYPE_Real double
#define VQ_INERT_VALUE_Nothing
#define VQ_INERT_VALUE_Zero 0
#define VQ_INERT_VALUE_Real 0.0

#define VQ_DECLARE_INERT_ENTRY(name, answer) extern "C" VQ_INERT_TYPE_##answer name();
#define VQ_DEFINE_INERT_ENTRY(name, answer) \
  extern "C" VQ_INERT_TYPE_##answer name() { return VQ_INERT_VALUE_##answer; }

// A property accessor or method function of a class table, by entry name.
#define VQ_INERT_ACCESSOR(name) reinterpret_cast<void*>(&(name)), #name
