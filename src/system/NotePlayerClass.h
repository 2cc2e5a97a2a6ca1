// The NotePlayer control of other platforms: a control without a native pane
// that keeps its instrument and plays no note.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct NotePlayerObject {
  ControlObject control;
  int32_t instrument;  // the Instrument property; stored only
};

ObjectDefinition* GetNotePlayerDefinition();
// How many note players are alive (made and not yet finalized).
int32_t LiveNotePlayerCount();

extern "C" {
void RuntimeNotePlayerConstructor(RuntimeObject* player);
void RuntimeNotePlayerDestructor(RuntimeObject* player);
void notePlayerInstrumentSetter(RuntimeObject* player, int32_t parameter, int32_t instrument);
void notePlayerPlayNote(RuntimeObject* player, int32_t pitch, int32_t velocity);
}
