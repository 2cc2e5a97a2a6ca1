// The language's exception classes: RuntimeException and its built-in subclasses.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/RuntimeObject.h"

class ObjectDefinition;

// An instance of RuntimeException or of any subclass.
struct RuntimeExceptionObject {
  RuntimeObject header;
  int32_t errorNumber;
  stringStorage* message;  // one reference
  RuntimeArray* stack;     // one-dimensional string array, one reference
};

#if defined(__i386__)
static_assert(sizeof(RuntimeExceptionObject) == 36, "an exception instance is 36 bytes");
#endif

extern "C" {
void RuntimeExceptionInitializer(RuntimeObject* e);
void RuntimeExceptionFinalizer(RuntimeObject* e);
RuntimeArray* RuntimeExceptionStack(RuntimeObject* e);
}

ObjectDefinition* GetRuntimeExceptionDefinition();
ObjectDefinition* GetNilObjectExceptionDefinition();
ObjectDefinition* GetNoOpenTransportExceptionDefinition();
ObjectDefinition* GetRegistryAccessErrorExceptionDefinition();
ObjectDefinition* GetServiceNotAvailableExceptionDefinition();
ObjectDefinition* GetIllegalCastExceptionDefinition();
ObjectDefinition* GetInvalidParentExceptionDefinition();
ObjectDefinition* GetStackOverflowExceptionDefinition();
ObjectDefinition* GetTypeMismatchExceptionDefinition();
ObjectDefinition* GetOutOfBoundsExceptionDefinition();
ObjectDefinition* GetOutOfMemoryExceptionDefinition();
ObjectDefinition* GetKeyNotFoundExceptionDefinition();
ObjectDefinition* GetEndExceptionDefinition();
ObjectDefinition* GetUnsupportedFormatExceptionDefinition();
ObjectDefinition* GetKeyChainExceptionDefinition();
ObjectDefinition* GetOLEExceptionDefinition();
ObjectDefinition* GetFunctionNotFoundExceptionDefinition();
ObjectDefinition* GetIllegalLockingExceptionDefinition();
ObjectDefinition* GetThreadAlreadyRunningExceptionDefinition();
ObjectDefinition* GetThreadEndExceptionDefinition();

// Whether the object is an instance of the definition's class or of a subclass.
bool ExceptionIsA(RuntimeObject* object, ObjectDefinition* definition);
// The object's exception fields, or nil when it is not a RuntimeException: any
// object can be raised, and only exceptions have these fields.
RuntimeExceptionObject* AsRuntimeException(RuntimeObject* object);

// Registers the twenty definitions as built-in classes, the root first.
void RegisterExceptionClasses();

// Raises a new instance of a definition's class, with a message and error number.
void RaiseNewException(ObjectDefinition* definition);
void RaiseNewExceptionWithMessage(ObjectDefinition* definition, const string& message, int32_t errorNumber);
