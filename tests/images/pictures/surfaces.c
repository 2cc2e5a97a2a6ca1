/* Pixel surfaces, packing and vector shapes used by compiled code: a vector
   picture's Objects group, PicturePacker's bytes, RGBSurface pixels outside the
   picture, flood fills (the own colour, a comb whose 12,000 teeth need more
   pending segments than a fixed stack of 10,000 held), colour maps and their
   exceptions, group geometry, refused self-containing groups, curve orders,
   DrawObject of shapes nested 128 and 129 groups deep, and DrawPicture of a
   vector picture. */
#include "vqruntime.h"

extern int printf(const char* format, ...);
extern int fflush(void* stream);
extern int Guard(void* method, void* argument);
extern struct Array* CreateArray(int dimensions, int kind, ...);
extern void RuntimeUnlockArray(struct Array* a);
extern struct Object* newPicture(int width, int height, int depth);
extern int pictureWidthGetter(struct Object* p, int parameter);
extern int pictureHeightGetter(struct Object* p, int parameter);
extern struct Object* pictureGraphicsGetter(struct Object* p, int parameter);
extern int PictureDepthGetter(struct Object* p, int parameter);
extern struct Object* pictureGroup2DGetter(struct Object* p, int parameter);
extern struct Object* pictureRGBSurfaceGetter(struct Object* p, int parameter);
extern stringStorage* PicturePacker(struct Object* p);
extern void graphicsForeColorSetter(struct Object* g, int parameter, unsigned colour);
extern unsigned graphicsPixelGetter(struct Object* g, int x, int y);
extern void RuntimeGraphicsFillRect(struct Object* g, int x, int y, int w, int h);
extern void RuntimeGraphicsDrawObject(struct Object* g, struct Object* shape);
extern void RuntimeGraphicsDrawPicture(struct Object* g, struct Object* p, int x, int y, int w1, int h1, int sx,
                                       int sy, int w2, int h2);
extern void pictureGroup2DSetter(struct Object* p, int parameter, struct Object* group);
extern int rgbSurfaceGetPixel(struct Object* s, int x, int y);
extern void rgbSurfaceSetPixel(struct Object* s, int x, int y, int colour);
extern void rgbSurfaceSeedFill(struct Object* s, int x, int y, int colour);
extern void rgbSurfaceTransform(struct Object* s, struct Array* map);
extern void rgbSurfaceTransformRGB(struct Object* s, struct Array* r, struct Array* g, struct Array* b);
extern int Group2DCount(struct Object* group, int parameter);
extern void Group2DAppend(struct Object* group, struct Object* item);
extern void Object2DDoubleSetter(struct Object* o, int field, double value);
extern void CurveOrderSetter(struct Object* o, int field, int value);

/* Mirrors the layout of a raised exception, so that Run can read its message straight from the
   record. */
struct Exception {
  struct Object header;
  int errorNumber;
  stringStorage* message;
};
/* The shape records as the classes lay them out. */
struct Object2D {
  /* Member order and types matter: FIELD takes offsets from these records, and the tests read and
     write some members directly. */
  struct Object header;
  int imp;
  unsigned tag, fillColor, borderColor;
  double x, y, rotation, scale, fill, border, borderWidth;
};
struct RectShape {
  struct Object2D base;
  double width, height;
};
struct CurveShape {
  struct Object2D base;
  double x2, y2, controls[4];
  int order, segments;
};
/* The byte offset of a member, worked out from a null base without reading memory. The setters
   receive it as their field argument. */
#define FIELD(type, member) ((int)(long)&((struct type*)0)->member)

/* The width is odd so that the walls, at odd x, leave an open column at both ends: 24001 / 2 =
   12000 walls. Height 3 is one open row over two rows of wall. */
enum { kInt32 = 0, kWidth = 24001, kHeight = 3 };

VQ_STRING(kGroup2D, "Group2D");
VQ_STRING(kRectShape, "RectShape");
VQ_STRING(kCurveShape, "CurveShape");

/* Owns the last exception kept, or is nil. */
static struct Object* gCaught;
/* The methods run under Guard take a single pointer, so the surface and the map reach them through
   these two. */
static struct Object* gSurface;
static struct Array* gMap;

/* Takes over the reference in e without locking it and gives up the one held before, so gCaught
   owns one exception at a time. */
void KeepCaught(struct Object* e) {
  RuntimeUnlockObject(gCaught);
  gCaught = e;
}

/* Runs the method under Guard and prints the class and message of what it raised. The method's own
   result is not looked at. */
static void Run(const char* what, int (*method)(void*), void* argument) {
  RuntimeUnlockObject(gCaught);
  /* Cleared first, or an exception from an earlier run would be reported for a method that raises
     nothing. */
  gCaught = 0;
  Guard(method, argument);
  struct Exception* e = (struct Exception*)gCaught;
  if (!e) printf("%s: nothing raised\n", what);
  else printf("%s: %s%s%s\n", what, VQ_TEXT(e->header.cls->name), e->message ? ": " : "",
              e->message ? StringToCString(e->message) : "");
}

/* The caller owns the new object. ImageMain sets up the runtime and its classes before the first
   lookup by name. */
static struct Object* New(stringStorage* className) { return RuntimeNewObject(RuntimeLookupClass(className)); }

/* upperBound is the last index, not the count: 255 makes 256 elements. An inverted map counts down
   from 255, so slot 0 holds 255 and slot 255 holds 0. */
static struct Array* Map(int upperBound, int inverted) {
  struct Array* a = CreateArray(1, kInt32, upperBound);
  /* The pointer to the elements is kept 8 bytes into the array record. */
  int* slots = *(int**)((char*)a + 8);
  for (int i = 0; i <= upperBound; ++i) slots[i] = inverted ? 255 - i : i;
  return a;
}

/* Reads row 0 only, which is all that a picture one pixel high has. */
static void PrintPixels(const char* what, struct Object* s, int count) {
  printf("%s:", what);
  for (int x = 0; x < count; ++x) printf(" %06X", rgbSurfaceGetPixel(s, x, 0));
  printf("\n");
}

static void VectorPictureAndPacking(void) {
  /* Depth 0 asks for a vector picture, which keeps its shapes in the Objects group. An item count
     of -1 below means there was no group. */
  struct Object* p = newPicture(10, 20, 0);
  struct Object* g = pictureGraphicsGetter(p, 0);
  struct Object* objects = pictureGroup2DGetter(p, 0);
  printf("NewPicture(10, 20, 0): %d x %d, Graphics %s, depth %d, Objects %s with %d items\n",
         pictureWidthGetter(p, 0), pictureHeightGetter(p, 0), g ? "set" : "nil", PictureDepthGetter(p, 0),
         objects ? VQ_TEXT(objects->cls->name) : "nil", objects ? Group2DCount(objects, 0) : -1);
  RuntimeUnlockObject(objects);
  RuntimeUnlockObject(p);

  struct Object* white = newPicture(2, 1, 32);
  stringStorage* packed = PicturePacker(white);
  const unsigned char* bytes = (const unsigned char*)StringToCString(packed);
  printf("PicturePacker of a 2 x 1 white picture:");
  /* Counted rather than printed as text, since packed bytes may include zeros. The string is
     unlocked only after the loop, as the bytes were obtained from it. */
  for (int i = 0; i < 16; ++i) printf(" %02X", bytes[i]);
  printf("\n");
  RuntimeUnlockString(packed);
  RuntimeUnlockObject(white);
}

static int FillOutside(void* unused) {
  rgbSurfaceSeedFill(gSurface, -1, 0, 0);
  return 0;
}
static int TransformWithMap(void* unused) {
  rgbSurfaceTransform(gSurface, gMap);
  return 0;
}

static void Surfaces(void) {
  struct Object* p = newPicture(4, 1, 32);
  struct Object* g = pictureGraphicsGetter(p, 0);
  /* The four pixels become white, 102030, 80FF01 and white; the lines printed below all start from
     these. */
  graphicsForeColorSetter(g, 0, 0x102030);
  RuntimeGraphicsFillRect(g, 1, 0, 1, 1);
  graphicsForeColorSetter(g, 0, 0x80FF01);
  RuntimeGraphicsFillRect(g, 2, 0, 1, 1);
  gSurface = pictureRGBSurfaceGetter(p, 0);
  /* One pixel past each end of the row. The two assignments that follow use the same places and
     must leave the four inside as they were. */
  printf("Pixel(-1, 0) = %d, Pixel(4, 0) = %d\n", rgbSurfaceGetPixel(gSurface, -1, 0),
         rgbSurfaceGetPixel(gSurface, 4, 0));
  rgbSurfaceSetPixel(gSurface, -1, 0, 0xFF0000);
  rgbSurfaceSetPixel(gSurface, 4, 0, 0xFF0000);
  PrintPixels("after assigning outside", gSurface, 4);
  /* The seed pixel is white already. A fill that looks for the old colour would find its own
     output again and again here, so this case must end and change nothing. */
  rgbSurfaceSeedFill(gSurface, 0, 0, 0xFFFFFF);
  PrintPixels("after filling with the own colour", gSurface, 4);
  Run("FloodFill(-1, 0)", FillOutside, 0);
  /* Two turns, with 254 and then 0; the next value, -254, ends the loop. Neither map has an entry
     for each of the 256 values of a colour byte. */
  for (int bound = 254; bound >= 0; bound -= 254) {
    gMap = Map(bound, 0);
    Run(bound ? "Transform with UBound 254" : "Transform with UBound 0", TransformWithMap, 0);
    RuntimeUnlockArray(gMap);
  }
  struct Array* identity = Map(255, 0);
  struct Array* inverted = Map(255, 1);
  rgbSurfaceTransform(gSurface, identity);
  PrintPixels("identity map", gSurface, 4);
  /* Each byte b becomes 255 - b: FFFFFF turns into 000000, 102030 into EFDFCF and 80FF01 into
     7F00FE. */
  rgbSurfaceTransform(gSurface, inverted);
  PrintPixels("255 - i map", gSurface, 4);
  /* Only red goes through the inverted map again and regains its first value, so EFDFCF becomes
     10DFCF and 7F00FE becomes 8000FE. */
  rgbSurfaceTransformRGB(gSurface, inverted, identity, identity);
  PrintPixels("red inverted back", gSurface, 4);
  /* g was opened before the surface was changed, so this shows whether both work on the same
     pixels. */
  printf("Graphics reads (2, 0) as %06X\n", graphicsPixelGetter(g, 2, 0));
  RuntimeUnlockArray(identity);
  RuntimeUnlockArray(inverted);
  RuntimeUnlockObject(gSurface);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(p);
}

/* An open top row and 12,000 one-pixel walls hanging from it. */
static void CombFill(void) {
  struct Object* p = newPicture(kWidth, kHeight, 32);
  struct Object* g = pictureGraphicsGetter(p, 0);
  graphicsForeColorSetter(g, 0, 0x000000);
  /* Walls stand at odd x in rows 1 and 2. Row 0 stays white and is the only way from one gap to
     the next. */
  for (int x = 1; x < kWidth; x += 2) RuntimeGraphicsFillRect(g, x, 1, 1, kHeight - 1);
  struct Object* s = pictureRGBSurfaceGetter(p, 0);
  /* The seed is the foot of the last gap, (24000, 2). The fill has to climb to the top row and go
     down each of the other gaps from there. */
  rgbSurfaceSeedFill(s, kWidth - 1, kHeight - 1, 0x3366CC);
  int filled = 0, walls = 0, other = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int c = rgbSurfaceGetPixel(s, x, y);
      if (c == 0x3366CC) ++filled;
      else if (c == 0) ++walls;
      else ++other;
    }
  /* Of 24001 * 3 = 72003 pixels, the walls take 12000 * 2 = 24000. A complete fill covers the
     other 48003 and leaves no others. */
  printf("comb of %d teeth: %d pixels filled, %d walls, %d others\n", kWidth / 2, filled, walls, other);
  RuntimeUnlockObject(s);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(p);
}

static struct Object* gCurve;
/* The order travels in the pointer value itself, not in memory it points to; the cast through long
   keeps -1 negative. */
static int BadOrder(void* value) {
  CurveOrderSetter(gCurve, FIELD(CurveShape, order), (int)(long)value);
  return 0;
}

static void Shapes(void) {
  struct Object* group = New(VQ_STR(kGroup2D));
  struct Object* inner = New(VQ_STR(kGroup2D));
  struct Object* rect = New(VQ_STR(kRectShape));
  Object2DDoubleSetter(rect, FIELD(Object2D, x), 7);
  Group2DAppend(inner, rect);
  Group2DAppend(group, inner);
  /* Both this and the next append would close a loop, as group already holds inner. When they are
     refused, each count stays at 1. */
  Group2DAppend(group, group);
  Group2DAppend(inner, group);
  /* Set on the outer group through its setter, then read from the rectangle's own record two
     levels down, which shows whether a group passes its changes on to what it holds. */
  Object2DDoubleSetter(group, FIELD(Object2D, x), 10);
  Object2DDoubleSetter(group, FIELD(Object2D, scale), 2);
  printf("group X 10 then Scale 2: counts %d and %d, the nested rectangle at X %d with Scale %d\n",
         Group2DCount(group, 0), Group2DCount(inner, 0), (int)((struct Object2D*)rect)->x,
         (int)((struct Object2D*)rect)->scale);
  RuntimeUnlockObject(rect);
  RuntimeUnlockObject(inner);
  RuntimeUnlockObject(group);

  gCurve = New(VQ_STR(kCurveShape));
  Run("Order = 3", BadOrder, (void*)3);
  Run("Order = -1", BadOrder, (void*)-1);
  Run("Order = 2", BadOrder, (void*)2);
  /* Read after all three attempts, so it shows what the last of them left in place. */
  printf("Order reads %d\n", ((struct CurveShape*)gCurve)->order);
  RuntimeUnlockObject(gCurve);
}

/* A 10 x 10 rectangle at (15, 15) inside `levels` nested groups. */
static void Nested(int levels) {
  struct Object* p = newPicture(30, 30, 32);
  struct Object* g = pictureGraphicsGetter(p, 0);
  struct Object* rect = New(VQ_STR(kRectShape));
  struct RectShape* r = (struct RectShape*)rect;
  r->width = r->height = 10;
  r->base.fillColor = 0xFF0000;
  /* The position is the rectangle's centre, so it spans 10 to 20 both ways and (15, 15) is well
     inside. That pixel stays white if nothing is drawn. */
  Object2DDoubleSetter(rect, FIELD(Object2D, x), 15);
  Object2DDoubleSetter(rect, FIELD(Object2D, y), 15);
  struct Object* outer = New(VQ_STR(kGroup2D));
  struct Object* holder = outer;
  /* Starts at 1 because outer is the first level: 128 levels take 127 more groups. */
  for (int i = 1; i < levels; ++i) {
    struct Object* next = New(VQ_STR(kGroup2D));
    Group2DAppend(holder, next);
    /* Only the group it was appended to keeps next alive from here on, and it is still used as the
       holder in the next turn. */
    RuntimeUnlockObject(next);
    holder = next;
  }
  Group2DAppend(holder, rect);
  RuntimeGraphicsDrawObject(g, outer);
  printf("a rectangle in %d nested groups: (15, 15) is %06X\n", levels, graphicsPixelGetter(g, 15, 15));
  RuntimeUnlockObject(outer);
  RuntimeUnlockObject(rect);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(p);
}

/* A 10 x 10 vector picture holding a red square from (3, 3) to (7, 7), its
   edges inked, drawn into a white 20 x 20 picture; row 5 printed, one letter a
   pixel. */
static void DrawnVectorPicture(const char* what, int x, int w1, int sx, int w2, int withObjects) {
  struct Object* p = newPicture(10, 10, 0);
  struct Object* group = pictureGroup2DGetter(p, 0);
  struct Object* rect = New(VQ_STR(kRectShape));
  ((struct RectShape*)rect)->width = ((struct RectShape*)rect)->height = 4;
  ((struct Object2D*)rect)->fillColor = 0xFF0000;
  /* The centre (5, 5) and the size 4 give the square from 3 to 7. */
  Object2DDoubleSetter(rect, FIELD(Object2D, x), 5);
  Object2DDoubleSetter(rect, FIELD(Object2D, y), 5);
  Group2DAppend(group, rect);
  /* Takes the group away from the picture. The local reference still holds it, so the unlock at
     the end stays in balance. */
  if (!withObjects) pictureGroup2DSetter(p, 0, 0);
  struct Object* target = newPicture(20, 20, 32);
  struct Object* g = pictureGraphicsGetter(target, 0);
  /* At x 8 from source x 0, the square belongs at 11 to 15. From source x 4 it moves to 7 to 11,
     and the part left of x 8 is cut off. */
  RuntimeGraphicsDrawPicture(g, p, x, 0, w1, 10, sx, 0, w2, 10);
  printf("DrawPicture of a vector picture, %s:", what);
  /* Only exact red counts as R, so the inked edges print as dots just like the white ground. */
  for (int i = 0; i < 20; ++i) printf("%c", graphicsPixelGetter(g, i, 5) == 0xFF0000 ? 'R' : '.');
  printf("\n");
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(target);
  RuntimeUnlockObject(rect);
  RuntimeUnlockObject(group);
  RuntimeUnlockObject(p);
}

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  VectorPictureAndPacking();
  /* Each stage's output is flushed before the next begins, so that a crash later on does not lose
     what was already printed. */
  fflush(0);
  Surfaces();
  fflush(0);
  CombFill();
  fflush(0);
  Shapes();
  fflush(0);
  /* The two calls differ by one level, so a different outcome places the depth limit between them. */
  Nested(128);
  Nested(129);
  DrawnVectorPicture("at x 8", 8, 10, 0, 10, 1);
  DrawnVectorPicture("at x 8 from source x 4", 8, 10, 4, 10, 1);
  DrawnVectorPicture("at x 8 without Objects", 8, 10, 0, 10, 0);
  DrawnVectorPicture("at x 8, w1 0", 8, 0, 0, 10, 1);
  /* The exception from the last Run is still owned by gCaught. */
  RuntimeUnlockObject(gCaught);
  return 0;
}
