// The _Encodings class behind the global Encodings: one read-only TextEncoding
// property per row of the encoding table, all read through one getter.
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/EncodingTable.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

// Builds the definition whose properties and methods hand out TextEncoding objects by row number.
// Each property carries its 1-based row number as the getter's parameter, so EncodingsGetter
// serves them all, and _Item reaches the same getter after adding 1 to its 0-based index. The
// getter looks the row up, lets ObjectOfRow choose between a shared cached object and a new one,
// then stamps the row number on the object. GetFromCode skips the table and asks the cache
// directly.
constexpr int32_t kUTF8Row = 1, kUTF16Row = 2, kUCS4Row = 3, kASCIIRow = 88, kSystemDefaultRow = 92;
// _Count leaves out SystemDefault, the last row.
constexpr int32_t kCountedRows = kEncodingRowCount - 1;

// The object a row answers, before its Encodings index is set.
RuntimeObject* ObjectOfRow(int32_t index, const EncodingRow& row) {
  switch (index) {
    case kUTF8Row:
    case kUTF16Row:
    case kASCIIRow: return GetTextEncodingObject(row.code);
    // UCS-4 shares code 0x0100 with the UTF-16 form and differs only in its format, so it can't
    // come from the cache, which holds one object per code.
    case kUCS4Row: return getTextEncoding(0x0100, 0, 3);
    case kSystemDefaultRow: return getFontTextEncoding(string("System").Storage());
    default: return getTextEncoding(int32_t(row.code), 0, 0);
  }
}

}  // namespace

ObjectDefinition* GetEncodingsDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  const TypeReference* encoding = GetTextEncodingDefinition();
  static PropertyDescriptor properties[kEncodingRowCount];
  // The ninth row, for instance, has i = 8 and parameter 9, which is what EncodingsGetter receives
  // and passes to EncodingRowAt.
  for (int32_t i = 0; i < kEncodingRowCount; ++i)
    properties[i] = {kDescriptorConsole, EncodingRowAt(i + 1)->property, encoding,
                     reinterpret_cast<void*>(&EncodingsGetter), "EncodingsGetter", nullptr, nullptr, i + 1, 0};
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  static ParameterRecord codeParameters[] = {{"encodingCode", integer, 0, 0, 0, 0}};
  static ParameterRecord indexParameters[] = {{"index", integer, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"GetFromCode", encoding, codeParameters, CountOf(codeParameters), VQ_FUNCTION_REF(EncodingsGetFromCode), {},
       kExtendsNone, kDescriptorConsole, 0},
      {"_Count", integer, nullptr, 0, VQ_FUNCTION_REF(EncodingsCount), {}, kExtendsNone, kDescriptorConsole, 0},
      {"_Item", encoding, indexParameters, CountOf(indexParameters), VQ_FUNCTION_REF(EncodingsGetFromIndex), {},
       kExtendsNone, kDescriptorConsole, 0},
  };
  ObjectDefinition::SetInstanceVariables(&definition, ConvertPropertyDescriptors(properties, kEncodingRowCount));
  ConvertMethodDescriptors(&definition, methods, CountOf(methods));
  definition.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  definition.intrinsic = true;
  definition.className = string("_Encodings");
  return &definition;
}

extern "C" {

RuntimeObject* GetEncodingsObject() { return ObjectDefinition::NewInstance(GetEncodingsDefinition()); }

RuntimeObject* EncodingsGetter(RuntimeObject*, int32_t index) {
  const EncodingRow* row = EncodingRowAt(index);
  if (!row) return nullptr;
  RuntimeObject* o = ObjectOfRow(index, *row);
  // textEncodingInternetName later uses this number to find the row's name. A cached object is
  // shared, so the stamp is seen by everyone who holds it.
  if (o) reinterpret_cast<TextEncodingObject*>(o)->encodingsIndex = index;
  return o;
}

// Code 0xFFFF gives nil, and the object's encodingsIndex is left as it was.
RuntimeObject* EncodingsGetFromCode(RuntimeObject*, int32_t code) { return GetTextEncodingObject(uint32_t(code)); }

int32_t EncodingsCount(RuntimeObject*) { return kCountedRows; }

// Index 0 reads row 1, so a loop from 0 to _Count - 1 ends just before the SystemDefault row.
RuntimeObject* EncodingsGetFromIndex(RuntimeObject* encodings, int32_t index) {
  return EncodingsGetter(encodings, index + 1);
}

}  // extern "C"
