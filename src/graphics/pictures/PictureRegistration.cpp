// The registration of the picture and shape classes, of the makers of pictures
// that lower layers (file items, resources) call through their hooks, and of the
// plotter that draws the native contexts' rounded rectangles.
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/PictureFileCodecs.h"
#include "graphics/shapes/ShapePlotter.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

void RegisterPictureClasses() {
  InstallPictureFileHooks();
  InstallRoundRectPlotter();
  RegisterIntrinsicClass(GetPictureDefinition());
  RegisterShapeClasses();
}
