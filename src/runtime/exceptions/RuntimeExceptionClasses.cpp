// The exception classes: RuntimeException with its ErrorNumber, Message and
// Stack, and the built-in subclasses, which add nothing but their names.
#include "runtime/exceptions/RuntimeExceptionClasses.h"

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/strings/RuntimeStringFoundation.h"

namespace {

// Builds the definitions of the exception classes on demand and raises instances of them. Each
// getter keeps one static definition and passes it to Complete, which fills it on the first call
// and, where a recorder is given, hands the class to the dispatcher's side. A subclass getter runs
// the root getter first, so the superclass is complete before it is linked. The raisers make an
// instance, write its fields through this unchecked cast, raise it and then drop their own
// reference.
RuntimeExceptionObject* AsException(RuntimeObject* e) { return reinterpret_cast<RuntimeExceptionObject*>(e); }

// The size includes the object header. Subclasses add no fields, so this one size serves them as
// well as the root.
constexpr int32_t kExceptionSize = int32_t(sizeof(RuntimeExceptionObject));

// Fills a definition once: the class name set means it is complete.
ObjectDefinition* Complete(ObjectDefinition& d, const char* name, ObjectDefinition* super,
                           void (*record)(RuntimeClass*)) {
  if (!d.className.IsEmpty()) return &d;
  d.super = super;
  d.className = string(name);
  d.objectSize = kExceptionSize;
  d.intrinsic = true;
  d.targetFlags.console = 1;
  // The class is asked for last, when the superclass, name and size are already in the definition.
  if (record) record(ObjectDefinition::GetRuntimeClass(&d));
  return &d;
}

}  // namespace

extern "C" void RuntimeExceptionInitializer(RuntimeObject* e) {
  // Gives Stack an array to return even for an exception that has not been raised. Message and
  // error number are not touched here.
  AsException(e)->stack = CreateArray(1, kArrayString, -1);
}

// Releases the one reference the instance holds on its message and on its stack. Clearing the
// fields keeps a stale pointer from being released a second time.
extern "C" void RuntimeExceptionFinalizer(RuntimeObject* e) {
  RuntimeExceptionObject* x = AsException(e);
  RuntimeUnlockString(x->message);
  x->message = nullptr;
  RuntimeUnlockArray(x->stack);
  x->stack = nullptr;
}

extern "C" RuntimeArray* RuntimeExceptionStack(RuntimeObject* e) {
  if (!e) {
    // Raising comes back here as an ordinary call does, because the dispatcher only redirects a
    // return address. The return below is therefore needed to keep the null object from being
    // read.
    RaiseNilObjectException();
    return nullptr;
  }
  // The caller receives a reference of its own, and the exception keeps the one its finalizer
  // releases.
  return RuntimeLockArray(AsException(e)->stack);
}

ObjectDefinition* GetRuntimeExceptionDefinition() {
  // Both properties use the generic accessors and differ in type and field offset. Taking the
  // offsets with offsetof keeps the table right when the struct's layout changes.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "ErrorNumber", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&intGetter),
       "intGetter", reinterpret_cast<void*>(&intSetter), "intSetter",
       int32_t(offsetof(RuntimeExceptionObject, errorNumber)), 0},
      {kDescriptorConsole, "Message", BuiltinType(kTypeString), reinterpret_cast<void*>(&stringGetter),
       "stringGetter", reinterpret_cast<void*>(&stringSetter), "stringSetter",
       int32_t(offsetof(RuntimeExceptionObject, message)), 0},
  };
  // Stack is offered as a method rather than a property, so the table holds no setter for it.
  static MethodDescriptor methods[] = {
      {"Stack", &kStringArrayType, nullptr, 0, VQ_FUNCTION_REF(RuntimeExceptionStack), FunctionRef(), kExtendsNone,
       kDescriptorConsole, 0},
  };
  VQ_BUILTIN_DEFINITION_STORAGE(d);
  // This test has to run before Complete, which sets the name. It makes the conversion of the
  // tables happen once, and puts the initializer, finalizer, method and properties in place before
  // Complete asks for the runtime class.
  if (d.className.IsEmpty()) {
    d.initializer = VQ_FUNCTION_REF(RuntimeExceptionInitializer);
    d.finalizer = VQ_FUNCTION_REF(RuntimeExceptionFinalizer);
    ConvertMethodDescriptors(&d, methods, CountOf(methods));
    ObjectDefinition::SetInstanceVariables(&d, ConvertPropertyDescriptors(properties, CountOf(properties)));
  }
  return Complete(d, "RuntimeException", nullptr, SetRuntimeExceptionClass);
}

namespace {

// A subclass: its definition's slot, its name, and for the four that the fast
// raisers use, where its class is recorded.
struct ExceptionSubclass {
  // Starts null. The row is static in its getter, so the slot lasts between calls.
  ObjectDefinition* slot;
  const char* name;
  // Null for a class that is not recorded; Complete then skips the step.
  void (*record)(RuntimeClass*);
};

// The work of every subclass getter in one place, each getter passing its row.
__attribute__((noinline)) ObjectDefinition* GetSubclassDefinition(ExceptionSubclass& subclass) {
  ObjectDefinition& d = BuiltinDefinitionIn(subclass.slot);
  // The root getter is evaluated before Complete is entered, so the superclass is ready even when
  // a subclass is the first class asked for.
  return Complete(d, subclass.name, GetRuntimeExceptionDefinition(), subclass.record);
}

}  // namespace

// One getter per subclass.
#define VQ_EXCEPTION_SUBCLASS(Name, record)                   \
  ObjectDefinition* Get##Name##Definition() {                 \
    static ExceptionSubclass subclass = {nullptr, #Name, record}; \
    return GetSubclassDefinition(subclass);                   \
  }
// The one name gives both the getter and the language's class name: this row defines
// GetNilObjectExceptionDefinition and names the class "NilObjectException". Renaming a row
// therefore changes the name that programs see.
VQ_EXCEPTION_SUBCLASS(NilObjectException, SetNilObjectExceptionClass)
VQ_EXCEPTION_SUBCLASS(NoOpenTransportException, nullptr)
VQ_EXCEPTION_SUBCLASS(RegistryAccessErrorException, nullptr)
VQ_EXCEPTION_SUBCLASS(ServiceNotAvailableException, nullptr)
VQ_EXCEPTION_SUBCLASS(IllegalCastException, SetIllegalCastExceptionClass)
VQ_EXCEPTION_SUBCLASS(InvalidParentException, nullptr)
VQ_EXCEPTION_SUBCLASS(StackOverflowException, nullptr)
VQ_EXCEPTION_SUBCLASS(TypeMismatchException, nullptr)
VQ_EXCEPTION_SUBCLASS(OutOfBoundsException, SetOutOfBoundsExceptionClass)
VQ_EXCEPTION_SUBCLASS(OutOfMemoryException, nullptr)
VQ_EXCEPTION_SUBCLASS(KeyNotFoundException, nullptr)
VQ_EXCEPTION_SUBCLASS(EndException, nullptr)
VQ_EXCEPTION_SUBCLASS(UnsupportedFormatException, nullptr)
VQ_EXCEPTION_SUBCLASS(KeyChainException, nullptr)
VQ_EXCEPTION_SUBCLASS(OLEException, nullptr)
VQ_EXCEPTION_SUBCLASS(FunctionNotFoundException, SetFunctionNotFoundExceptionClass)
VQ_EXCEPTION_SUBCLASS(IllegalLockingException, nullptr)
VQ_EXCEPTION_SUBCLASS(ThreadAlreadyRunningException, nullptr)
VQ_EXCEPTION_SUBCLASS(ThreadEndException, nullptr)
#undef VQ_EXCEPTION_SUBCLASS

void RegisterExceptionClasses() {
  // A new subclass needs an entry here as well as a row above and a declaration in the header.
  // Keep the root first.
  static ObjectDefinition* (*const kGetters[])() = {
      GetRuntimeExceptionDefinition,       GetNilObjectExceptionDefinition,
      GetNoOpenTransportExceptionDefinition, GetRegistryAccessErrorExceptionDefinition,
      GetServiceNotAvailableExceptionDefinition, GetIllegalCastExceptionDefinition,
      GetInvalidParentExceptionDefinition, GetStackOverflowExceptionDefinition,
      GetTypeMismatchExceptionDefinition,  GetOutOfBoundsExceptionDefinition,
      GetOutOfMemoryExceptionDefinition,   GetKeyNotFoundExceptionDefinition,
      GetEndExceptionDefinition,           GetUnsupportedFormatExceptionDefinition,
      GetKeyChainExceptionDefinition,      GetOLEExceptionDefinition,
      GetFunctionNotFoundExceptionDefinition, GetIllegalLockingExceptionDefinition,
      GetThreadAlreadyRunningExceptionDefinition, GetThreadEndExceptionDefinition,
  };
  // Calling the getters also completes the definitions, so the recorded classes are set once this
  // loop is done.
  for (auto getter : kGetters) RegisterIntrinsicClass(getter());
}

bool ExceptionIsA(RuntimeObject* object, ObjectDefinition* definition) {
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(definition);
  // A definition without a runtime class matches no object.
  return cls && RuntimeObjectIsa(object, cls) != 0;
}

RuntimeExceptionObject* AsRuntimeException(RuntimeObject* object) {
  // The check comes before the cast because a raised object of another class has no exception
  // fields at these offsets.
  return ExceptionIsA(object, GetRuntimeExceptionDefinition()) ? AsException(object) : nullptr;
}

void RaiseNewException(ObjectDefinition* definition) {
  // Message and error number stay as the new instance has them. A null class ends in the assertion
  // of RaiseExceptionOfClass.
  RaiseExceptionOfClass(ObjectDefinition::GetRuntimeClass(definition));
}

void RaiseNewExceptionWithMessage(ObjectDefinition* definition, const string& message, int32_t errorNumber) {
  RuntimeObject* e = ObjectDefinition::NewInstance(definition);
  // Without an instance nothing is raised, and the call simply returns.
  if (!e) return;
  // The storage placed here must carry a reference for the exception to own, since the finalizer
  // releases it. The instance is new, so no earlier message has to be released.
  AsException(e)->message = message.ExtractStringStorage();
  AsException(e)->errorNumber = errorNumber;
  RuntimeRaiseException(e);
  // Drops the creator's reference only after the raise. By then a handler with a catch variable
  // has taken its own, so the object outlives this call.
  RuntimeUnlockObject(e);
}

extern "C" void RuntimeRaiseFunctionNotFoundException(stringStorage* function, stringStorage* library) {
  GetFunctionNotFoundExceptionDefinition();  // records the class on first use
  RuntimeClass* cls = GetFunctionNotFoundExceptionClass();
  if (!cls) return;
  RuntimeObject* e = RuntimeNewObject(cls);
  if (!e) return;
  // For function "Foo" and library "Bar" the message reads "Could not load Foo from Bar". The
  // error number is not set.
  string message = string("Could not load ") + string(function) + string(" from ") + string(library);
  AsException(e)->message = message.ExtractStringStorage();
  RuntimeRaiseException(e);
  RuntimeUnlockObject(e);
}
