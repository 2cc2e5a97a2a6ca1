// The inert OLEObject class, the type of the movie player's MovieController.
#include "runtime/objects/ClassDescription.h"
#include "windows/movies/MovieClasses.h"

ObjectDefinition* GetOLEObjectDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = "OLEObject";
  description.objectSize = int32_t(sizeof(RuntimeObject));
  return DefineBuiltinClass(definition, description);
}
