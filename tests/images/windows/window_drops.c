/* Drops on a window, driven by a user (xdotool, see drive_drops.sh): the
   window accepts text and files in its Open and embeds a container that
   accepts text, which registers on the control embedding it. The window's
   MouseDown drags a rectangle with text across the window, into the container
   and back, and drops it on the window: the window's DragEnter, DragOver,
   DragExit and DropObject, and the embedding control's, in order. Then another
   application drops a file on the window and text on the container; the
   second drop closes the window and the application quits. */
#include "windows_image.h"

extern void WindowDefaultConstructor(struct Object* w);
extern void EmbedWithin(struct Object* t, struct Object* w, int left, int top, int width, int height);
extern void stringSetter(struct Object* o, int offset, stringStorage* value);
extern void RuntimeCloseWindow(struct Object* w);
extern stringStorage* dragItemTextGetter(struct Object* item, int parameter);
extern void dragItemTextSetter(struct Object* item, int parameter, stringStorage* text);
extern struct Object* dragItemFolderItemGetter(struct Object* item, int parameter);
extern stringStorage* fileAbsolutePathGetter(struct Object* item, int parameter);

VQ_STRING(kWindow, "Window");
VQ_STRING(kContainerControl, "ContainerControl");
VQ_STRING(kEmbedding, "EmbeddedWindowControl");
VQ_STRING(kDropsWindow, "DropsWindow");
VQ_STRING(kShelfClass, "Shelf");
VQ_STRING(kTitle, "Drops");
VQ_STRING(kAnyFile, "????");
VQ_STRING(kDragged, "dragged");

static struct Class* gShelf;
static struct Object* gWindow;
static int gDrops;

/* Which of the two drop targets the object is. */
static const char* TargetOf(struct Object* o) {
  return strncmp(VQ_TEXT(o->cls->name), "Embedded", 8) == 0 ? "shelf" : "window";
}

static int OnDragEnter(struct Object* o, struct Object* item, int action) {
  printf("%s DragEnter action %d\n", TargetOf(o), action);
  fflush(0);
  return 0;
}
static void OnDragExit(struct Object* o, struct Object* item, int action) {
  printf("%s DragExit\n", TargetOf(o));
  fflush(0);
}
/* The first DragOver after each entry, with its point. */
static struct Object* gOver;
static int OnDragOver(struct Object* o, int x, int y, struct Object* item, int action) {
  if (gOver == o) return 0;
  gOver = o;
  printf("%s DragOver %d,%d\n", TargetOf(o), x, y);
  fflush(0);
  return 0;
}
static void OnDropObject(struct Object* o, struct Object* item, int action) {
  gOver = 0;
  struct Object* folder = dragItemFolderItemGetter(item, 0);
  stringStorage* text = folder ? fileAbsolutePathGetter(folder, 0) : dragItemTextGetter(item, 0);
  printf("%s DropObject %s %s action %d\n", TargetOf(o), folder ? "file" : "text", VQ_TEXT(text), action);
  fflush(0);
  RuntimeUnlockString(text);
  if (folder) RuntimeUnlockObject(folder);
  /* The drag inside the application, then the two from the other application. */
  if (++gDrops == 3) RuntimeCloseWindow(gWindow);
}

/* Drags a rectangle with text, as an application does from its MouseDown. */
static int OnMouseDown(struct Object* w, int x, int y) {
  Say("window MouseDown");
  struct Object* item =
      ((struct Object * (*)(struct Object*, int, int, int, int)) MethodCode(w->cls, "NewDragItem"))(w, 10, 10, 50, 40);
  dragItemTextSetter(item, 0, VQ_STR(kDragged));
  ((void (*)(struct Object*))MethodCode(item->cls, "Drag"))(item);
  RuntimeUnlockObject(item);
  Say("drag returned");
  return 0;
}

static void OnLayout(struct Object* w) {
  SetWindowBounds(w, 100, 100, 400, 300);
  FIELD(w, 52, char) = 1; /* Visible */
  stringSetter(w, 92, VQ_STR(kTitle));
}
static void OnOpen(struct Object* w) {
  ((void (*)(struct Object*))MethodCode(w->cls, "AcceptTextDrop"))(w);
  ((void (*)(struct Object*, stringStorage*))MethodCode(w->cls, "AcceptFileDrop"))(w, VQ_STR(kAnyFile));
  struct Object* shelf = RuntimeNewObject(gShelf);
  EmbedWithin(shelf, w, 10, 150, -1, -1);
  RuntimeUnlockObject(shelf);
  gWindow = w;
}
static void OnShelfLayout(struct Object* t) { SetWindowBounds(t, 0, 0, 150, 100); }
static void OnShelfOpen(struct Object* t) { ((void (*)(struct Object*))MethodCode(t->cls, "AcceptTextDrop"))(t); }
static void OnClose(struct Object* w) { Say("window Close"); }

static void HandleDrags(struct Class* c) {
  Handle(c, "DragEnter", OnDragEnter);
  Handle(c, "DragExit", OnDragExit);
  Handle(c, "DragOver", OnDragOver);
  Handle(c, "DropObject", OnDropObject);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  RuntimeRegisterAppObject(0);
  struct Class* window = VQSubclass(RuntimeLookupClass(VQ_STR(kWindow)), VQ_STR(kDropsWindow));
  Handle(window, "Layout", OnLayout);
  Handle(window, "Open", OnOpen);
  Handle(window, "Close", OnClose);
  Handle(window, "MouseDown", OnMouseDown);
  HandleDrags(window);
  gShelf = VQSubclass(RuntimeLookupClass(VQ_STR(kContainerControl)), VQ_STR(kShelfClass));
  Handle(gShelf, "Layout", OnShelfLayout);
  Handle(gShelf, "Open", OnShelfOpen);
  HandleDrags(RuntimeLookupClass(VQ_STR(kEmbedding)));

  struct Object* w = RuntimeNewObject(window);
  WindowDefaultConstructor(w);
  Say("shown");
  RuntimeRun();
  Say("quit");
  RuntimeUnlockObject(w);
  return RuntimeExit();
}
