// The TextConverter class: converts text from one fixed encoding to another,
// taking the text's bytes to be in the source encoding whatever their label.
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

// Keeps two encoding codes in a runtime object and applies them to each text given to convert.
// getTextConverter reads the codes out of the two TextEncoding objects once, so the converter
// doesn't hold on to those objects. Convert then either translates the bytes or, when both codes
// are equal, only makes sure the result is labelled with the destination.
struct TextConverterObject {
  // Must stay first, since AsConverter casts between a RuntimeObject pointer and this struct.
  RuntimeObject header;
  uint32_t source;
  uint32_t destination;
};

TextConverterObject* AsConverter(RuntimeObject* o) { return reinterpret_cast<TextConverterObject*>(o); }

}  // namespace

ObjectDefinition* GetTextConverterDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static ParameterRecord convertParameters[] = {{"text", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"convert", BuiltinType(kTypeString), convertParameters, CountOf(convertParameters),
       VQ_FUNCTION_REF(textConverterConvert), {}, kExtendsNone, kDescriptorConsole, 0},
      {"clear", nullptr, nullptr, 0, VQ_FUNCTION_REF(textConverterClear), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  ConvertMethodDescriptors(&definition, methods, CountOf(methods));
  definition.finalizer = VQ_FUNCTION_REF(textConverterDestructor);
  // The instance size has to cover the two codes that follow the header, because getTextConverter
  // writes them straight after NewInstance.
  definition.objectSize = int32_t(sizeof(TextConverterObject));
  definition.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  definition.intrinsic = true;
  definition.className = string("TextConverter");
  return &definition;
}

extern "C" {

RuntimeObject* getTextConverter(RuntimeObject* input, RuntimeObject* output) {
  if (!input || !output) return nullptr;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetTextConverterDefinition());
  if (!o) return nullptr;
  AsConverter(o)->source = GetEncodingFromTEObject(input);
  AsConverter(o)->destination = GetEncodingFromTEObject(output);
  return o;
}

stringStorage* textConverterConvert(RuntimeObject* converter, stringStorage* text) {
  if (!text) return nullptr;
  // Without a converter the text passes through unchanged, with a reference added for the caller.
  if (!converter) {
    stringStorage::AddReference(text);
    return text;
  }
  const TextConverterObject* c = AsConverter(converter);
  // The stored source code is passed on rather than text->encoding, so a wrong or unknown label
  // doesn't affect the conversion.
  if (c->source != c->destination) return ConvertTextUnix(text, c->source, c->destination);
  if (text->encoding == c->destination) {
    stringStorage::AddReference(text);
    return text;
  }
  // Source and destination are equal but the label differs, so the same bytes are given the
  // destination's code.
  return stringStorage::FromBytes(text->Text(), uint32_t(text->length), c->destination);
}

// A converter holds no state and no resources.
void textConverterClear(RuntimeObject*) {}
void textConverterDestructor(RuntimeObject*) {}

}  // extern "C"
