// The Picture class's construction, properties and destruction.
#include "graphics/pictures/Picture.h"

#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/panes/Pane.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// Builds, reads and frees the picture object, which starts with either a drawable holding pixels
// or a group of vector objects, chosen by the depth given at construction. The extern "C"
// functions at the end forward to the helpers in the unnamed namespace. The graphics object and
// the mask picture are made on first request and then kept in the picture. A getter that hands out
// a kept object adds a lock for its caller, while the picture's own reference lasts until Destroy
// gives it back.
constexpr int32_t kDefaultResolution = 72;

PictureObject* AsPicture(RuntimeObject* o) { return reinterpret_cast<PictureObject*>(o); }

// A pixel picture whose pixels cannot be made (a size beyond the picture
// limits, a pixmap the X server refuses) is left without a drawable.
__attribute__((noinline)) void Construct(RuntimeObject* o, int32_t width, int32_t height, int32_t depth) {
  if (!o) return;
  PictureObject* p = AsPicture(o);
  p->width = width;
  p->height = height;
  // Depth 32 asks for a pane of pixels; depth 0 or below makes a group instead, and the width and
  // height stored above are then the picture's only size.
  if (depth > 0) p->drawable = NewDrawablePane(width, height, depth);
  else p->objects = ObjectDefinition::NewInstance(GetGroup2DDefinition());
}

// Nil for a pixel picture that cannot be made.
__attribute__((noinline)) RuntimeObject* NewPicture(int32_t width, int32_t height, int32_t depth) {
  RuntimeObject* o = ObjectDefinition::NewInstance(GetPictureDefinition());
  Construct(o, width, height, depth);
  // Only a missing drawable counts as failure here: the half-made object is unlocked and the
  // caller gets nil. A picture of depth 0 is returned as it is.
  if (o && depth > 0 && !AsPicture(o)->drawable) {
    RuntimeUnlockObject(o);
    return nullptr;
  }
  return o;
}

// Needs a picture that is not nil. Each field is cleared before its reference is given back, so
// code reached from the release finds null rather than an object on its way out.
__attribute__((noinline)) void Destroy(RuntimeObject* o) {
  PictureObject* p = AsPicture(o);
  ClearCurrentPane();
  if (RuntimeObject* mask = p->mask) {
    p->mask = nullptr;
    RuntimeUnlockObject(mask);
  }
  if (RuntimeObject* graphics = p->graphics) {
    p->graphics = nullptr;
    // Callers of GraphicsOf may still hold locks, so the graphics object can outlive the picture.
    // It is detached before the drawable its context came from is released below.
    DetachGraphicsObject(graphics);
    RuntimeUnlockObject(graphics);
  }
  if (Drawable* drawable = p->drawable) {
    p->drawable = nullptr;
    drawable->Release();
  }
  if (RuntimeObject* objects = p->objects) {
    p->objects = nullptr;
    RuntimeUnlockObject(objects);
  }
}

enum class Extent { kWidth, kHeight };

// The drawable's own size wins over the stored fields, which count only for a picture with a
// group. With neither, the answer is 0 even if a width and height were given.
__attribute__((noinline)) int32_t Size(RuntimeObject* o, Extent extent) {
  if (!o) return 0;
  PictureObject* p = AsPicture(o);
  if (p->drawable) {
    int width = 0, height = 0;
    p->drawable->GetSize(width, height);
    return extent == Extent::kWidth ? width : height;
  }
  if (p->objects) return extent == Extent::kWidth ? p->width : p->height;
  return 0;
}

// Repeated calls answer the same graphics object. Nil for a picture without pixels, since the
// context comes from the drawable.
__attribute__((noinline)) RuntimeObject* GraphicsOf(RuntimeObject* o) {
  PictureObject* p = o ? AsPicture(o) : nullptr;
  if (!p || !p->drawable) return nullptr;
  if (!p->graphics) {
    p->graphics = NewGraphicsObject(p->drawable->NewGraphics());
    if (!p->graphics) return nullptr;
  }
  RuntimeLockObject(p->graphics);
  return p->graphics;
}

__attribute__((noinline)) RuntimeObject* MaskOf(RuntimeObject* o) {
  PictureObject* p = o ? AsPicture(o) : nullptr;
  if (!p || !p->drawable) return nullptr;
  if (!p->mask) {
    p->drawable->MakeMask();
    Drawable* mask = p->drawable->GetMask();
    if (!mask) return nullptr;  // the server refused the mask's pixmap
    // NewPictureOfDrawable takes over one reference, so this one is added for the mask picture and
    // the drawable's own hold on its mask stays untouched.
    mask->Retain();
    p->mask = NewPictureOfDrawable(mask);
    int width = 0, height = 0;
    mask->GetSize(width, height);
    // The mask starts opaque: painted in the new context's fore colour, black.
    if (Graphics* g = mask->NewGraphics()) {
      // The rectangle runs top, left, bottom, right: a mask 40 wide and 30 high gives {0, 0, 30,
      // 40}.
      g->PaintRect(VQ::Rect{0, 0, int16_t(height), int16_t(width)});
      DeleteGraphics(g);
    }
    // Pixels cached before the painting would be stale, so later reads must fetch them again.
    mask->InvalidateCache();
  }
  RuntimeLockObject(p->mask);
  return p->mask;
}

// NewPictureOfDrawable takes over the image's reference and turns a null image into nil, so the
// index needs no check here.
__attribute__((noinline)) RuntimeObject* IndexedImage(RuntimeObject* o, int32_t index) {
  Drawable* drawable = PictureDrawable(o);
  return drawable ? NewPictureOfDrawable(drawable->IndexedImage(index)) : nullptr;
}

enum class Reading { kDepth, kImageCount, kHorizontal, kVertical };

// Without a drawable the depth and image count are 0, but both resolutions are 72.
__attribute__((noinline)) int32_t Read(RuntimeObject* o, Reading reading) {
  Drawable* d = PictureDrawable(o);
  switch (reading) {
    case Reading::kDepth: return d ? d->GetDepth() : 0;
    case Reading::kImageCount: return d ? d->ImageCount() : 0;
    case Reading::kHorizontal: return d ? d->HorizontalResolution() : kDefaultResolution;
    case Reading::kVertical: return d ? d->VerticalResolution() : kDefaultResolution;
  }
  return 0;
}

__attribute__((noinline)) RuntimeObject* ObjectsOf(RuntimeObject* o) {
  RuntimeObject* objects = o ? AsPicture(o)->objects : nullptr;
  if (objects) RuntimeLockObject(objects);
  return objects;
}

// The new group is locked before the old one is unlocked, so setting the same group again cannot
// drop its last reference in between. Nil removes the group.
__attribute__((noinline)) void SetObjects(RuntimeObject* o, RuntimeObject* group) {
  if (!o) return;
  if (group) RuntimeLockObject(group);
  RuntimeObject* old = AsPicture(o)->objects;
  AsPicture(o)->objects = group;
  if (old) RuntimeUnlockObject(old);
}

// Ignored for a picture without a drawable, which goes on answering 72.
__attribute__((noinline)) void SetResolution(RuntimeObject* o, bool vertical, int32_t dpi) {
  Drawable* d = PictureDrawable(o);
  if (!d) return;
  if (vertical) d->SetVerticalResolution(dpi);
  else d->SetHorizontalResolution(dpi);
}

}  // namespace

// Takes over the caller's reference to the drawable in every case: released at once if no object
// can be made, otherwise held until Destroy.
RuntimeObject* NewPictureOfDrawable(Drawable* drawable) {
  if (!drawable) return nullptr;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetPictureDefinition());
  if (!o) {
    drawable->Release();
    return nullptr;
  }
  PictureObject* p = AsPicture(o);
  p->drawable = drawable;
  drawable->GetSize(p->width, p->height);
  return o;
}

Drawable* PictureDrawable(RuntimeObject* picture) { return picture ? AsPicture(picture)->drawable : nullptr; }
// Lent without a lock, unlike ObjectsOf: the caller must not unlock it.
RuntimeObject* PictureObjects(RuntimeObject* picture) { return picture ? AsPicture(picture)->objects : nullptr; }
// Never creates a mask, unlike MaskOf, so callers such as the packer can test whether one exists.
RuntimeObject* PictureKeptMask(RuntimeObject* picture) { return picture ? AsPicture(picture)->mask : nullptr; }
int32_t PictureTransparent(RuntimeObject* picture) { return picture ? AsPicture(picture)->transparent : 0; }

extern "C" {

RuntimeObject* newPicture(int32_t width, int32_t height, int32_t depth) { return NewPicture(width, height, depth); }
// Sets up an object that already exists. If the pixels cannot be made it stays without a drawable,
// so its size reads 0 and its graphics nil.
void PictureConstructor(RuntimeObject* picture, int32_t width, int32_t height, int32_t depth) {
  Construct(picture, width, height, depth);
}
void RuntimePictureDestructor(RuntimeObject* picture) { Destroy(picture); }
// The unnamed integer of the property getters and setters is ignored.
int32_t pictureWidthGetter(RuntimeObject* picture, int32_t) { return Size(picture, Extent::kWidth); }
int32_t pictureHeightGetter(RuntimeObject* picture, int32_t) { return Size(picture, Extent::kHeight); }
RuntimeObject* pictureGraphicsGetter(RuntimeObject* picture, int32_t) { return GraphicsOf(picture); }
RuntimeObject* pluginPictureGraphicsGetter(RuntimeObject* picture, int32_t) { return GraphicsOf(picture); }
int32_t pictureTransparentGetter(RuntimeObject* picture, int32_t) { return PictureTransparent(picture); }
void pictureTransparentSetter(RuntimeObject* picture, int32_t, int32_t value) {
  if (picture) AsPicture(picture)->transparent = value;
}
int32_t pictureImageCountGetter(RuntimeObject* picture, int32_t) { return Read(picture, Reading::kImageCount); }
RuntimeObject* pictureIndexedImage(RuntimeObject* picture, int32_t index) { return IndexedImage(picture, index); }
RuntimeObject* pictureMaskGetter(RuntimeObject* picture, int32_t) { return MaskOf(picture); }
int32_t PictureDepthGetter(RuntimeObject* picture, int32_t) { return Read(picture, Reading::kDepth); }
int32_t PictureHResGetter(RuntimeObject* picture, int32_t) { return Read(picture, Reading::kHorizontal); }
void PictureHResSetter(RuntimeObject* picture, int32_t, int32_t dpi) { SetResolution(picture, false, dpi); }
int32_t PictureVResGetter(RuntimeObject* picture, int32_t) { return Read(picture, Reading::kVertical); }
void PictureVResSetter(RuntimeObject* picture, int32_t, int32_t dpi) { SetResolution(picture, true, dpi); }
RuntimeObject* pictureGroup2DGetter(RuntimeObject* picture, int32_t) { return ObjectsOf(picture); }
void pictureGroup2DSetter(RuntimeObject* picture, int32_t, RuntimeObject* group) { SetObjects(picture, group); }

}  // extern "C"
