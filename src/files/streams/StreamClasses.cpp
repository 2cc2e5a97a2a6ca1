// The rows the stream class definitions share.
#include "files/streams/StreamClasses.h"

#include "runtime/app/ApplicationObject.h"
#include "runtime/objects/BuiltinTypes.h"

namespace stream_classes {

// Holds the handle-type constants and parameter rows for stream classes, and the function that
// joins them with a class's own tables, adds its interfaces and has the class built.
const ConstantDescriptor kHandleTypes[5] = {
    {0, "HandleTypeWin32Handle", 1, "1"},        {0, "HandleTypeFilePointer", 1, "2"},
    {0, "HandleTypeFileNumber", 1, "3"},         {0, "HandleTypeMacFileRefNum", 1, "4"},
    {0, "HandleTypeMacFileSpecPointer", 1, "5"},
};

ParameterRecord kHandleAndType[2] = {{"handle", BuiltinType(kTypeInteger), 0, 0, 0, 0},
                                     {"type", BuiltinType(kTypeInteger), 0, 0, 0, 0}};
ParameterRecord kType[1] = {{"type", BuiltinType(kTypeInteger), 0, 0, 0, 0}};

ObjectDefinition* DefineStreamClass(ObjectDefinition& d, const char* className, const BuiltinDefinitionParts& parts,
                                    bool readable, bool writeable) {
  // A name means the class is already defined; returning here keeps repeated calls from adding the
  // interfaces again.
  if (!d.className.IsEmpty()) return &d;
  ClassDescription description = {};
  // Copies only the base part of the description; the name, flags and constants are not in it and
  // are set below.
  static_cast<BuiltinDefinitionParts&>(description) = parts;
  description.className = className;
  description.flags = kDescriptorConsole;
  description.constants = kHandleTypes;
  description.constantCount = CountOf(kHandleTypes);
  if (readable) ObjectDefinition::AddInterface(&d, GetReadableDefinition());
  if (writeable) ObjectDefinition::AddInterface(&d, GetWriteableDefinition());
  return DefineBuiltinClass(d, description);
}

}  // namespace stream_classes
