// The NotePlayer control: registered with its whole vocabulary so that images
// naming it load and run; no synthesizer exists here, so PlayNote is silent.
#include "system/NotePlayerClass.h"

#include <algorithm>
#include <cstddef>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"

namespace {

// The Control fields on i386 plus the instrument word.
constexpr int32_t kNotePlayerInstanceSize = 128;

// Only the constructor and destructor below change this count. It is a plain integer with no lock,
// so both must run on one thread at a time.
int32_t gLiveNotePlayers = 0;

}  // namespace

ObjectDefinition* GetNotePlayerDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // Reading goes through the generic integer getter, with the field's offset in the descriptor.
  // Writing goes through this class's own setter, which names the field directly, so moving the
  // field needs no change here.
  static PropertyDescriptor properties[] = {
      {0, "Instrument", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&notePlayerInstrumentSetter), "notePlayerInstrumentSetter",
       int32_t(offsetof(NotePlayerObject, instrument)), 0},
  };
  static ParameterRecord noteParameters[] = {{"pitch", integer, 0, 0, 0, 0}, {"velocity", integer, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"PlayNote", nullptr, noteParameters, 2, VQ_FUNCTION_REF(notePlayerPlayNote), {}, kExtendsNone, 0, 0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(NilCreatePane)}};
  // The instance size is the larger of the fixed 128 and the size of the C++ struct. A struct of
  // 120 bytes still gets 128, and one of 200 bytes, as wider pointers may make it, gets 200, so
  // the instrument field lies inside the object.
  static const ClassDescription description = {
      {std::max(kNotePlayerInstanceSize, int32_t(sizeof(NotePlayerObject))),
       VQ_FUNCTION_REF(RuntimeNotePlayerConstructor), VQ_FUNCTION_REF(RuntimeNotePlayerDestructor), properties,
       CountOf(properties), methods, CountOf(methods)},
      "NotePlayer", GetControlDefinition, 0, false, nullptr, 0, handlers, CountOf(handlers), nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

int32_t LiveNotePlayerCount() { return gLiveNotePlayers; }

extern "C" {

// Neither function touches the object. They must run in pairs, or the live count drifts.
void RuntimeNotePlayerConstructor(RuntimeObject*) { ++gLiveNotePlayers; }
void RuntimeNotePlayerDestructor(RuntimeObject*) { --gLiveNotePlayers; }

// The player must not be nil. The number is stored as given, with no range check.
void notePlayerInstrumentSetter(RuntimeObject* player, int32_t, int32_t instrument) {
  reinterpret_cast<NotePlayerObject*>(player)->instrument = instrument;
}

void notePlayerPlayNote(RuntimeObject*, int32_t, int32_t) {}

}  // extern "C"
