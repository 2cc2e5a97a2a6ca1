// The ContextualMenu control: a control without a pane that the application
// fills with text rows and opens; the chosen row's text comes back in its
// Action event.
#pragma once

#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

class ContextualMenuGTK;

struct ContextualMenuObject {
  ControlObject control;
  uint8_t useCMM;  // UseCMM and UseMacCMM; stored only
  uint8_t unused125[3];
  ContextualMenuGTK* menu;  // made on first use
};

ObjectDefinition* GetContextualMenuDefinition();

extern "C" {
void RuntimeContextualMenuDestructor(RuntimeObject* control);
void contextualMenuResetContent(RuntimeObject* control);
void contextualMenuAddRow(RuntimeObject* control, stringStorage* text);
void contextualMenuAddSeparator(RuntimeObject* control);
void contextualMenuOpen(RuntimeObject* control);
}
