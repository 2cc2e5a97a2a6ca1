// The Sound class's definition, members and makers.
#include "graphics/sound/SoundClass.h"

#include <algorithm>
#include <cstddef>

#include "files/posix/FolderItemImpUnix.h"
#include "files/items/MediaFileHooks.h"
#include "graphics/sound/SoundImp.h"
#include "runtime/image/ResourceManager.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"

namespace {

// Binds the runtime's Sound objects to their back-ends. The constructor gives each object a
// SoundImp, the destructor deletes it, and the members pass their calls on to it; without a
// back-end they do nothing or answer zero or nil. A file item travels from the maker to the
// back-end, which then owns it, and is deleted where there is no back-end to take it.
// InstallSoundHooks must run before files and resources can make sounds through these makers.
SoundImp* Imp(RuntimeObject* o) { return o ? reinterpret_cast<SoundObject*>(o)->imp : nullptr; }

RuntimeObject* NewSound() { return ObjectDefinition::NewInstance(GetSoundDefinition()); }

// Takes the item over, so it must free it when no sound can be made.
RuntimeObject* OpenSound(FolderItemImp* item) {
  RuntimeObject* sound = NewSound();
  if (sound) SoundLoadFile(sound, item, 0);
  else delete item;
  return sound;
}

RuntimeObject* SoundFromResource(const char* path, int32_t offset) {
  RuntimeObject* sound = NewSound();
  // The item is created only once there is a sound to take it, so the failure path has nothing to
  // free.
  if (sound) SoundLoadFile(sound, new FolderItemImpUnix(string(path)), offset);
  return sound;
}

__attribute__((noinline)) RuntimeObject* Clone(RuntimeObject* o) {
  SoundImp* imp = Imp(o);
  if (!imp) return nullptr;
  RuntimeObject* copy = NewSound();
  if (!copy) return nullptr;
  SoundObject* s = reinterpret_cast<SoundObject*>(copy);
  // The constructor has already given the copy a back-end, which would leak if the cloned one
  // simply replaced it.
  delete s->imp;
  s->imp = imp->Clone();
  return copy;
}

}  // namespace

void SoundLoadFile(RuntimeObject* sound, FolderItemImp* item, int32_t offset) {
  if (SoundImp* imp = Imp(sound))
    imp->Load(item, offset);
  else
    delete item;
}

void InstallSoundHooks() {
  // Each set of hooks is read, changed in one member and written back, so the other hooks stay as
  // they are.
  MediaFileHooks files = GetMediaFileHooks();
  files.openSound = OpenSound;
  SetMediaFileHooks(files);
  ResourceObjectHooks resources = GetResourceObjectHooks();
  resources.newSound = SoundFromResource;
  SetResourceObjectHooks(resources);
}

#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

ObjectDefinition* GetSoundDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The descriptors are static because the class description keeps pointers to them.
  static PropertyDescriptor properties[] = {
      {0, "__vqf_mImp", integer, nullptr, nullptr, nullptr, nullptr, 0, 0},
      {0, "Volume", integer, VQ_ACCESSOR(SoundVolumeGetter), VQ_ACCESSOR(SoundVolumeSetter), 0, 0},
      {0, "Pan", integer, VQ_ACCESSOR(SoundPanGetter), VQ_ACCESSOR(SoundPanSetter), 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"Play", nullptr, nullptr, 0, VQ_FUNCTION_REF(soundPlay), {}, kExtendsNone, 0, 0},
      {"PlayLooping", nullptr, nullptr, 0, VQ_FUNCTION_REF(soundPlayLooping), {}, kExtendsNone, 0, 0},
      {"Stop", nullptr, nullptr, 0, VQ_FUNCTION_REF(soundStop), {}, kExtendsNone, 0, 0},
      {"IsPlaying", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(soundIsPlaying), {}, kExtendsNone, 0, 0},
      {"Clone", &kSoundClass, nullptr, 0, VQ_FUNCTION_REF(SoundClone), {}, kExtendsNone, 0, 0},
  };
  // The instance size is at least 32 bytes, and larger where SoundObject needs more.
  static const ClassDescription description = {
      {std::max(kSoundInstanceSize, int32_t(sizeof(SoundObject))), VQ_FUNCTION_REF(RuntimeSoundConstructor),
       VQ_FUNCTION_REF(RuntimeSoundDestructor), properties, CountOf(properties), methods, CountOf(methods)},
      "Sound", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef VQ_ACCESSOR

extern "C" {

void RuntimeSoundConstructor(RuntimeObject* sound) { reinterpret_cast<SoundObject*>(sound)->imp = NewSoundImp(); }
void RuntimeSoundDestructor(RuntimeObject* sound) {
  SoundObject* s = reinterpret_cast<SoundObject*>(sound);
  delete s->imp;
  // With the pointer cleared, a later member call finds no back-end and a second destruction
  // deletes nothing.
  s->imp = nullptr;
}
int32_t SoundVolumeGetter(RuntimeObject* sound, int32_t) { return Imp(sound) ? Imp(sound)->Volume() : 0; }
// Clamped before the back-end sees it: 150 becomes 100 and -5 becomes 0.
void SoundVolumeSetter(RuntimeObject* sound, int32_t, int32_t value) {
  if (SoundImp* imp = Imp(sound)) imp->SetVolume(std::clamp(value, 0, 100));
}
int32_t SoundPanGetter(RuntimeObject* sound, int32_t) { return Imp(sound) ? Imp(sound)->Pan() : 0; }
void SoundPanSetter(RuntimeObject* sound, int32_t, int32_t value) {
  if (SoundImp* imp = Imp(sound)) imp->SetPan(std::clamp(value, -100, 100));
}
void soundPlay(RuntimeObject* sound) {
  if (SoundImp* imp = Imp(sound)) imp->Play();
}
void soundPlayLooping(RuntimeObject* sound) {
  if (SoundImp* imp = Imp(sound)) imp->PlayLooping();
}
void soundStop(RuntimeObject* sound) {
  if (SoundImp* imp = Imp(sound)) imp->Stop();
}
int32_t soundIsPlaying(RuntimeObject* sound) { return Imp(sound) && Imp(sound)->IsPlaying() ? 1 : 0; }
RuntimeObject* SoundClone(RuntimeObject* sound) { return Clone(sound); }

}  // extern "C"
