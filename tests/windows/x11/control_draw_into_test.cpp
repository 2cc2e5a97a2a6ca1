// A control's DrawInto: its pane (and the panes inside it) drawn into a picture's
// Graphics at (left, top) plus the Graphics' origin; nothing without a pane or
// with a Graphics whose context is gone.
#include <gtest/gtest.h>

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"
#include "windows/x11/pane_fixture.h"

extern "C" void RuntimeControlDrawInto(RuntimeObject* control, RuntimeObject* graphics, int32_t left, int32_t top);

namespace {

using namespace panes;

// A pane that paints its bounds in its colour.
class PaintingPane : public TestPane {
 public:
  PaintingPane(SubPane* parent, const VQ::Rect& r, uint32_t colour)
      : TestPane("painting", parent, r, nullptr), mColour(colour) {}
  void Draw(Graphics* g) override {
    g->SetForeColor(RGBFromColor(mColour));
    g->PaintRect(Bounds());
  }

 private:
  uint32_t mColour;
};

// A bare control object: the shared control fields and nothing else.
RuntimeObject* NewControlObject(SubPane* pane) {
  static RuntimeClass* cls = nullptr;
  if (!cls) {
    RuntimeClass* base = ObjectDefinition::GetRuntimeClass(GetObjectDefinition());
    cls = RuntimeNewClass(base, base->methodCount, base->interfaceCount, base->eventCount, base->namedMethodCount,
                          base->propertyCount);
    cls->instanceSize = int32_t(sizeof(ControlObject));
  }
  RuntimeObject* o = RuntimeNewObject(cls);
  reinterpret_cast<ControlObject*>(o)->pane = pane;
  return o;
}

TEST(ControlDrawInto, PaneDrawnAtLeftTopPlusTheOrigin) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  TestWindow* window = new TestWindow(200, 150);
  // A 10 x 6 red pane at (30, 40) holding a 2 x 2 blue pane at its top-left.
  PaintingPane* pane = new PaintingPane(window, R(40, 30, 46, 40), 0xFF0000);
  new PaintingPane(pane, R(40, 30, 42, 32), 0x0000FF);
  RuntimeObject* control = NewControlObject(pane);
  RuntimeObject* picture = newPicture(60, 60, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  RuntimeObject* clip = RuntimeGraphicsClip(g, 5, 7, 50, 50);

  RuntimeControlDrawInto(control, g, 2, 3);
  EXPECT_EQ(0x0000FFu, graphicsPixelGetter(g, 2, 3));
  EXPECT_EQ(0x0000FFu, graphicsPixelGetter(g, 3, 4));
  EXPECT_EQ(0xFF0000u, graphicsPixelGetter(g, 11, 8));
  EXPECT_EQ(0xFFFFFFu, graphicsPixelGetter(g, 12, 9));
  EXPECT_EQ(0xFFFFFFu, graphicsPixelGetter(g, 1, 2));
  RuntimeControlDrawInto(control, clip, 20, 20);  // at (25, 27) of the picture
  EXPECT_EQ(0x0000FFu, graphicsPixelGetter(g, 25, 27));
  EXPECT_EQ(0xFF0000u, graphicsPixelGetter(g, 34, 32));
  EXPECT_EQ(0xFFFFFFu, graphicsPixelGetter(g, 24, 27));
  // The pane is back where it was.
  EXPECT_EQ(30, pane->Left());
  EXPECT_EQ(40, pane->Top());

  RuntimeObject* bare = NewControlObject(nullptr);
  RuntimeControlDrawInto(bare, g, 40, 40);
  RuntimeControlDrawInto(control, nullptr, 40, 40);
  EXPECT_EQ(0xFFFFFFu, graphicsPixelGetter(g, 40, 40));

  for (RuntimeObject* o : {bare, clip, g, picture, control}) RuntimeUnlockObject(o);
  window->Dispose();
  Pump();
}

}  // namespace
