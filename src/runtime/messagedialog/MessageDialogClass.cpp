// The definitions of the MessageDialog class and its button classes, in the
// property order compiled code addresses them.
#include <algorithm>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/messagedialog/MessageDialog.h"

namespace {

constexpr uint32_t kFirstTarget = kDescriptorConsole;
// The button classes carry only the first of these bits; the MessageDialog class itself carries
// both.
constexpr uint32_t kFirstTwoTargets = kDescriptorConsole | kDescriptorSecondTarget;
constexpr int32_t kButtonInstanceSize = 32;

// Expands to two initialisers, the function's address and its name as text, so one use fills two
// neighbouring columns of a property row.
#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// Also two initialisers, to keep the later columns of a row in place when a property has no getter
// or setter.
#define VQ_NO_ACCESSOR nullptr, nullptr

// On i386 the struct is exactly 32 bytes (24 of header, 4 reserved, a 4-byte pointer). Where
// pointers are wider the struct outgrows the constant, and the larger size wins so that the record
// pointer still lies inside the object.
int32_t ButtonSize() { return std::max(kButtonInstanceSize, int32_t(sizeof(MessageDialogButtonObject))); }

// A button subclass: no members of its own.
ObjectDefinition* DefineButtonKind(ObjectDefinition& definition, const char* name) {
  // A set class name marks a finished definition, so later calls return here and do not build it
  // again.
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = name;
  // The superclass is given as a getter, not as a pointer, so this function does not itself have
  // to build the base definition first.
  description.superGetter = GetMessageDialogButtonDefinition;
  description.flags = kFirstTarget;
  description.objectSize = ButtonSize();
  return DefineBuiltinClass(definition, description);
}

}  // namespace

ObjectDefinition* GetMessageDialogButtonDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // Visible, Default and Cancel share one getter and one setter; the 0, 1 or 2 near the end of the
  // row is the selector that tells them apart. Changing a number here means changing what both
  // accessors do with it. The table is static because the description holds only a pointer to it.
  static PropertyDescriptor properties[] = {
      {0, "Visible", boolean, VQ_ACCESSOR(MDBBooleanGetter), VQ_ACCESSOR(MDBBooleanSetter), 0, 0},
      {0, "Default", boolean, VQ_ACCESSOR(MDBBooleanGetter), VQ_ACCESSOR(MDBBooleanSetter), 1, 0},
      {0, "Cancel", boolean, VQ_ACCESSOR(MDBBooleanGetter), VQ_ACCESSOR(MDBBooleanSetter), 2, 0},
      {0, "Caption", BuiltinType(kTypeString), VQ_ACCESSOR(MDBCaptionGetter), VQ_ACCESSOR(MDBCaptionSetter), 0, 0},
      {0, "__vqf_mImp", BuiltinType(kTypeInteger), VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
  };
  ClassDescription description = {};
  description.className = "MessageDialogButton";
  description.flags = kFirstTarget;
  description.objectSize = ButtonSize();
  description.properties = properties;
  // Counted from the array, so an added row needs no second edit.
  description.propertyCount = CountOf(properties);
  return DefineBuiltinClass(definition, description);
}

ObjectDefinition* GetActionButtonDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  return DefineButtonKind(definition, "_ActionButton");
}

ObjectDefinition* GetCancelButtonDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  return DefineButtonKind(definition, "_CancelButton");
}

ObjectDefinition* GetAlternateActionButtonDefinition() {
  VQ_BUILTIN_DEFINITION_STORAGE(definition);
  return DefineButtonKind(definition, "_AlternateActionButton");
}

ObjectDefinition* GetMessageDialogDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // The number near the end of each row means what its accessor takes it for. The generic string
  // and integer accessors get the field's byte offset in the record (on i386, 44 for Title and 40
  // for Icon), while MDButtonGetter gets a button index. The button rows have no setter, so a
  // program can change a button's properties but not replace the button. Filling this table calls
  // the three button getters, which builds their definitions first.
  static PropertyDescriptor properties[] = {
      {0, "Message", text, VQ_ACCESSOR(StringToSSGetter), VQ_ACCESSOR(SSToStringSetter),
       int32_t(offsetof(MessageDialog, mMessage)), 0},
      {0, "Explanation", text, VQ_ACCESSOR(StringToSSGetter), VQ_ACCESSOR(SSToStringSetter),
       int32_t(offsetof(MessageDialog, mExplanation)), 0},
      {0, "Title", text, VQ_ACCESSOR(StringToSSGetter), VQ_ACCESSOR(SSToStringSetter),
       int32_t(offsetof(MessageDialog, mTitle)), 0},
      {0, "Icon", BuiltinType(kTypeInteger), VQ_ACCESSOR(intGetter), VQ_ACCESSOR(MDIconSetter),
       int32_t(offsetof(MessageDialog, mIcon)), 0},
      {0, "ActionButton", GetActionButtonDefinition(), VQ_ACCESSOR(MDButtonGetter), VQ_NO_ACCESSOR,
       kMessageButtonAction, 0},
      {0, "CancelButton", GetCancelButtonDefinition(), VQ_ACCESSOR(MDButtonGetter), VQ_NO_ACCESSOR,
       kMessageButtonCancel, 0},
      {0, "AlternateActionButton", GetAlternateActionButtonDefinition(), VQ_ACCESSOR(MDButtonGetter),
       VQ_NO_ACCESSOR, kMessageButtonAlternate, 0},
      {0, "__vqf_mImp", BuiltinType(kTypeInteger), VQ_NO_ACCESSOR, VQ_NO_ACCESSOR, 0, 0},
  };
  static ParameterRecord parentParameter[] = {{"Parent", &kWindowClass, 0, 0, 0, 0}};
  // Both methods declare the base button class as their result, so an object of any of the three
  // button subclasses fits. The parameter count in each row must match its parameter table: none,
  // and one for the parent window.
  static MethodDescriptor methods[] = {
      {"ShowModal", GetMessageDialogButtonDefinition(), nullptr, 0, VQ_FUNCTION_REF(MessageDialogShowModal), {},
       kExtendsNone, 0, 0},
      {"ShowModalWithin", GetMessageDialogButtonDefinition(), parentParameter, 1,
       VQ_FUNCTION_REF(MessageDialogShowModalWithin), {}, kExtendsNone, 0, 0},
  };
  // The values are texts and repeat the kMessageIcon numbers, so the compiler cannot notice when
  // the two drift apart; change them together.
  static ConstantDescriptor constants[] = {{0, "GraphicNone", 1, "-1"},
                                           {0, "GraphicNote", 1, "0"},
                                           {0, "GraphicCaution", 1, "1"},
                                           {0, "GraphicStop", 1, "2"},
                                           {0, "GraphicQuestion", 1, "3"}};
  ClassDescription description = {};
  description.className = "MessageDialog";
  description.flags = kFirstTwoTargets;
  // The fields shown end far below 704 bytes on i386 (the last one starts at 88), so there the
  // constant decides the size.
  description.objectSize = std::max(kMessageDialogInstanceSize, int32_t(sizeof(MessageDialog)));
  description.initializer = VQ_FUNCTION_REF(MessageDialogInitializer);
  description.finalizer = VQ_FUNCTION_REF(MessageDialogFinalizer);
  SetMemberTables(description, properties, methods, constants);
  return DefineBuiltinClass(definition, description);
}

// The base class goes in before its subclasses, and the dialog last, since its property and method
// rows refer to the button definitions.
void RegisterMessageDialogClasses() {
  RegisterIntrinsicClass(GetMessageDialogButtonDefinition());
  RegisterIntrinsicClass(GetActionButtonDefinition());
  RegisterIntrinsicClass(GetCancelButtonDefinition());
  RegisterIntrinsicClass(GetAlternateActionButtonDefinition());
  RegisterIntrinsicClass(GetMessageDialogDefinition());
}

#undef VQ_ACCESSOR
#undef VQ_NO_ACCESSOR
