// What the stream class definitions share: the handle-type constants, the
// parameter rows of the handle constructor and getter, and the one way a
// stream class is defined from its tables.
#pragma once

#include "runtime/objects/ClassDescription.h"

namespace stream_classes {

extern const ConstantDescriptor kHandleTypes[5];
extern ParameterRecord kHandleAndType[2];  // (handle As Integer, type As Integer)
extern ParameterRecord kType[1];           // (type As Integer)

// Defines a console class with the handle-type constants that implements the
// interfaces Readable and/or Writeable.
ObjectDefinition* DefineStreamClass(ObjectDefinition& d, const char* className, const BuiltinDefinitionParts& parts,
                                    bool readable, bool writeable);

}  // namespace stream_classes
