// What the stream class definitions share: the handle-type constants and the
// parameter rows of the handle constructor and getter.
#pragma once

#include "runtime/objects/DefinitionDescriptors.h"

namespace stream_classes {

extern const ConstantDescriptor kHandleTypes[5];
extern ParameterRecord kHandleAndType[2];  // (handle As Integer, type As Integer)
extern ParameterRecord kType[1];           // (type As Integer)

}  // namespace stream_classes
