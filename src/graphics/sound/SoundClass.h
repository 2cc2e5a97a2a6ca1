// The Sound class: a sound file played once or in a loop, with a volume and a
// pan, through the back-end each object chooses when it is made.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class FolderItemImp;
class ObjectDefinition;
class SoundImp;

struct SoundObject {
  RuntimeObject header;
  int32_t hidden;  // the hidden property's place
  SoundImp* imp;   // owned
};
constexpr int32_t kSoundInstanceSize = 32;

ObjectDefinition* GetSoundDefinition();
// Hands the item (which becomes the back-end's) to the sound's back-end.
void SoundLoadFile(RuntimeObject* sound, FolderItemImp* item, int32_t offset);
// Registers the makers of sounds from files and from 'WAVE' resources.
void InstallSoundHooks();

extern "C" {
void RuntimeSoundConstructor(RuntimeObject* sound);
void RuntimeSoundDestructor(RuntimeObject* sound);
int32_t SoundVolumeGetter(RuntimeObject* sound, int32_t parameter);
void SoundVolumeSetter(RuntimeObject* sound, int32_t parameter, int32_t value);
int32_t SoundPanGetter(RuntimeObject* sound, int32_t parameter);
void SoundPanSetter(RuntimeObject* sound, int32_t parameter, int32_t value);
void soundPlay(RuntimeObject* sound);
void soundPlayLooping(RuntimeObject* sound);
void soundStop(RuntimeObject* sound);
int32_t soundIsPlaying(RuntimeObject* sound);
RuntimeObject* SoundClone(RuntimeObject* sound);
}
