// Embedding a container window into another window, into a control or onto a
// page: the embedding control takes the container's place in the host, and
// the container's controls get their panes inside it in the coordinates of the
// outermost window. Also the container's properties that pass through to its
// embedding control.
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/controls/ControlTree.h"
#include "windows/views/EmbeddedWindows.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObjectEvents.h"

// The page panels of the controls, when the program has them.
ObjectDefinition* GetPagePanelDefinition() __attribute__((weak));

namespace {

// Places a container window's embedding control in a host window and builds panes for everything
// inside the container. The entry points for a control or a page panel first turn their arguments
// into a position in the host window and a page number, then all meet in EmbedContainer. That
// function keeps two coordinate systems apart: the container's bounds are relative to its direct
// host, the embedding control's to the outermost window. CreateContents then handles the controls
// and calls EmbedContainer again for containers within the container. The property functions at
// the end forward to the embedding control and do nothing, or answer 0 or nil, without one.
constexpr const char* kSource = "../Common/CommonRunView";
// A PagePanel object holds the last Value given to it (the page from 0) here.
constexpr int32_t kPagePanelCurrentPage = 128;

WindowObject* W(RuntimeObject* o) { return AsWindowObject(o); }

// The weak function's address is tested first: in a program without page panels it is null and
// must not be called.
bool IsPagePanel(RuntimeObject* o) {
  return o && GetPagePanelDefinition && RuntimeObjectIsa(o, ObjectDefinition::GetRuntimeClass(GetPagePanelDefinition()));
}

int16_t WidthOf(const VQ::Rect& r) { return int16_t(r.right - r.left); }
int16_t HeightOf(const VQ::Rect& r) { return int16_t(r.bottom - r.top); }

// Moves the rectangle's top-left corner to (0, 0), keeping its size.
void MoveToOrigin(VQ::Rect* r) { VQ::OffsetRect(r, int16_t(-r->left), int16_t(-r->top)); }

// Gives the control its pane in the outermost window, then hands it back to its own window.
void CreatePaneIn(ControlObject* c, RuntimeObject* outermost, RuntimeObject* own) {
  // The window field names the outermost window only while the pane is made; a control's lasting
  // owner is the window it was declared in. Without a native view no pane is made.
  c->window = outermost;
  RuntimeViewWindow* view = W(outermost)->imp;
  c->nativeWindow = view;
  if (view) CreateControlPane(view, c);
  c->window = own;
}

// Sets the flag to the value it already has. It is called after a pane has been added below this
// one, so that SetPanelShown runs again with the new pane present.
void ReapplyPanelShown(SubPane* pane) {
  if (pane) pane->SetPanelShown(pane->IsPanelShown());
}

// Gives the container's controls their panes inside the embedding control;
// the containers among them are embedded in turn (nested), after which the
// walk starts over, since their contents joined the host.
void CreateContents(RuntimeObject* t, ControlObject* e, RuntimeObject* outermost) {
  for (bool again = true; again;) {
    again = false;
    // A locked snapshot: embedding a nested container adds to the host's controls, so the walk
    // must neither follow a changing list nor lose an object midway.
    std::vector<RuntimeObject*> entries = LockedEntries(t);
    for (RuntimeObject* o : entries) {
      // Controls that already have a pane are skipped, so a restarted walk does not shift their
      // bounds a second time.
      if (IsControlObject(o) && o != &e->header && !AsControl(o)->pane) {
        ControlObject* c = AsControl(o);
        // A control without a parent belongs directly to the embedding control and must share its
        // page, or it would not follow that page's showing and hiding. This is settled before the
        // pane is created.
        if (!c->initialParent) {
          c->initialParent = &e->header;
          c->tabPanelIndex = e->tabPanelIndex;
        }
        // From container to outermost coordinates: with the embedding control at (100, 50), a
        // control at (10, 20) moves to (110, 70). The pane is created from these bounds, so the
        // shift comes first.
        VQ::OffsetRect(&c->bounds, e->bounds.left, e->bounds.top);
        CreatePaneIn(c, outermost, t);
      } else if (IsContainerControl(o) && !W(o)->embeddingWindow && W(o)->embeddedWindowControl) {
        // Zero offsets keep the designed place and -1 keeps the designed size.
        EmbedContainer(o, t, 0, 0, -1, -1, true);
        again = true;
        break;
      }
    }
    // Reached after the break as well, so the snapshot's locks are released on each pass.
    UnlockAll(entries);
  }
}

__attribute__((noinline)) void EmbedWithinWork(RuntimeObject* t, RuntimeObject* window, int32_t left, int32_t top,
                                               int32_t width, int32_t height) {
  RuntimeObject* e = t ? W(t)->embeddedWindowControl : nullptr;
  if (!e) {
    ReportFailedAssertion(kSource, 584, "embeddedWindowControl");
    return;
  }
  EmbedContainer(t, window, left, top, width, height, false);
}

__attribute__((noinline)) void EmbedWithinControlWork(RuntimeObject* t, RuntimeObject* control, int32_t left,
                                                      int32_t top, int32_t width, int32_t height) {
  if (!t) {
    ReportFailedAssertion(kSource, 531, "templateWindow");
    return;
  }
  if (!control) {
    RaiseNilObjectException();
    return;
  }
  RuntimeObject* e = W(t)->embeddedWindowControl;
  // An index of 0 means that no page was chosen. EmbedWithinPanelWork stores at least 1 for pages
  // from 0 up, so its choice is not replaced here.
  if (e && IsPagePanel(control) && AsControl(e)->tabPanelIndex == 0) {
    // The page the panel shows: its pane's once it has one (the user may have
    // chosen a tab since the last Value), else the last Value given to it.
    SubPane* panel = AsControl(control)->pane;
    // tabPanelIndex counts pages from 1 and the stored Value from 0: a Value of 2 gives 3. The
    // pane's number is used as it is.
    AsControl(e)->tabPanelIndex =
        panel ? panel->GetCurrentPage()
              : *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(control) + kPagePanelCurrentPage) + 1;
  }
  RuntimeObject* window = AsControl(control)->window;
  if (!window) {
    RaiseNewException(GetInvalidParentExceptionDefinition());
    return;
  }
  // Referenced before the old name is released, since both may be the same string. The name must
  // be in place before embedding, because EmbedContainer hands it to the embedding control.
  stringStorage::AddReference(AsControl(control)->name);
  stringStorage::RemoveReference(W(t)->initialParent);
  W(t)->initialParent = AsControl(control)->name;
  // Turns an offset within the control into one within its window: (5, 5) in a control at (30, 40)
  // becomes (35, 45).
  left += ctlPosGetter(control, 0);
  top += ctlPosGetter(control, 1);
  EmbedWithinWork(t, window, left, top, width, height);
}

__attribute__((noinline)) void EmbedWithinPanelWork(RuntimeObject* t, RuntimeObject* panel, int32_t page,
                                                    int32_t left, int32_t top, int32_t width, int32_t height) {
  if (!t || !W(t)->embeddedWindowControl) {
    ReportFailedAssertion(kSource, 507, "templateWindow and templateWindow->mEmbeddedWindowControl");
    return;
  }
  // The caller's page counts from 0, so page 1 is stored as 2.
  AsControl(W(t)->embeddedWindowControl)->tabPanelIndex = page + 1;
  EmbedWithinControlWork(t, panel, left, top, width, height);
}

// The container's embedding control, or nil (also for nil).
RuntimeObject* E(RuntimeObject* container) { return container ? W(container)->embeddedWindowControl : nullptr; }

uint8_t* ByteAt(RuntimeObject* o, int32_t offset) { return reinterpret_cast<uint8_t*>(o) + offset; }

// The new name is referenced first, so setting the same string again cannot free it.
__attribute__((noinline)) void InitialParentWork(RuntimeObject* container, stringStorage* name) {
  if (!container) return;
  stringStorage::AddReference(name);
  stringStorage::RemoveReference(W(container)->initialParent);
  W(container)->initialParent = name;
}

__attribute__((noinline)) stringStorage* StringPassThroughWork(RuntimeObject* container, int32_t offset) {
  RuntimeObject* e = E(container);
  return e ? stringGetter(e, offset) : nullptr;
}

// The caller receives a reference of its own, unlike the plain pointer E gives.
__attribute__((noinline)) RuntimeObject* ControlGetterWork(RuntimeObject* container) {
  RuntimeObject* e = E(container);
  RuntimeLockObject(e);
  return e;
}

}  // namespace

// The order matters throughout: positions first, then the parent, the embedding control's own
// pane, the contents, the final size and last the events. A missing container or embedding control
// is reported and a nil window raises an exception, all before anything is changed or locked.
void EmbedContainer(RuntimeObject* t, RuntimeObject* window, int32_t left, int32_t top, int32_t width,
                    int32_t height, bool nested) {
  if (!t) {
    ReportFailedAssertion(kSource, 617, "templateWindow");
    return;
  }
  if (!window) {
    RaiseNilObjectException();
    return;
  }
  RuntimeObject* eObject = W(t)->embeddedWindowControl;
  if (!eObject) {
    ReportFailedAssertion(kSource, 624, "templateWindow->mEmbeddedWindowControl");
    return;
  }
  ControlObject* e = AsControl(eObject);
  // Event handlers run below and might drop the last other reference; the matching unlock is the
  // final statement.
  RuntimeLockObject(t);
  // Left and top both 0 keep the place the embedding control was given, in
  // the coordinates of the host window.
  if (left == 0 && top == 0) {
    // Sums the corners of the enclosing containers to convert from outermost to host coordinates.
    // With the host at (100, 50) and the embedding control at (130, 70), left and top become 30
    // and 20.
    int32_t dh = 0, dv = 0;
    for (RuntimeObject* x = window; W(x)->embeddingWindow; x = W(x)->embeddingWindow)
      dh += W(x)->bounds.left, dv += W(x)->bounds.top;
    if (e->bounds.left || e->bounds.top) left = e->bounds.left - dh, top = e->bounds.top - dv;
  }
  // Both rectangles start from the origin, so the offsets below set a position instead of adding
  // to an earlier one.
  MoveToOrigin(&W(t)->bounds);
  MoveToOrigin(&e->bounds);
  WindowObject* tw = W(t);
  tw->embeddingWindow = window;
  VQ::OffsetRect(&tw->bounds, int16_t(left), int16_t(top));
  // Width and height of -1 leave the size alone. With left 30, a width of 200 puts the right edge
  // at 230.
  if (width != -1) tw->bounds.right = int16_t(tw->bounds.left + width);
  if (height != -1) tw->bounds.bottom = int16_t(tw->bounds.top + height);
  RuntimeObject* outermost = window;
  // The way back up: left 30 in a host at 100 gives 130. The outermost window's own bounds are not
  // added, as its content is where these coordinates begin.
  int32_t outerLeft = left, outerTop = top;
  for (; W(outermost)->embeddingWindow; outermost = W(outermost)->embeddingWindow)
    outerLeft += W(outermost)->bounds.left, outerTop += W(outermost)->bounds.top;
  VQ::OffsetRect(&e->bounds, int16_t(outerLeft), int16_t(outerTop));

  string key = string("_") + string(GetObjectClass(t)->name);
  WindowAddControl(window, key.Storage(), eObject);
  ControlInitialParentSetter(eObject, 0, tw->initialParent);
  // Without a named parent, a container placed in another container goes under the host's
  // embedding control and onto its page, the same rule CreateContents applies to plain controls.
  if (!e->initialParent && W(window)->embeddingWindow) {
    if (RuntimeObject* we = W(window)->embeddedWindowControl) {
      e->tabPanelIndex = AsControl(we)->tabPanelIndex;
      e->initialParent = we;
    }
  }
  // Made before the contents, whose panes need this one as their parent.
  CreatePaneIn(e, outermost, window);
  if (e->pane) {
    if (!e->initialParent) ControlParentSetter(eObject, 0, nullptr);
    ReapplyPanelShown(e->pane->GetParent());
    if (e->visible && e->pane->IsVisible() && e->pane->IsPanelShown()) e->pane->Invalidate(true);
  }
  if (!reinterpret_cast<CanvasObject*>(eObject)->acceptFocus) tw->keyAndMenu = 1;
  // Fired before the map is read, so handlers added during the event are copied too. They go to
  // the embedding control only while keyAndMenu is 0.
  FireWindowEvent<void>(t, kWindowAddMenuHandlers, t);
  if (!tw->keyAndMenu && tw->menuHandlers) {
    StringMapIterator<void*>* it = NewStringMapIterator(tw->menuHandlers);
    void* handler = nullptr;
    while (it->Next(&handler)) {
      string name = it->Key();
      ControlAddMenuHandler(eObject, name.Storage(), handler);
    }
    delete it;
  }
  CreateContents(t, e, outermost);
  ReapplyPanelShown(e->pane);
  // Until here only the corner was set and the old size kept. With left at 130 and a container 200
  // wide, the right edge becomes 330.
  e->bounds.right = int16_t(e->bounds.left + (width == -1 ? WidthOf(tw->bounds) : width));
  e->bounds.bottom = int16_t(e->bounds.top + (height == -1 ? HeightOf(tw->bounds) : height));
  // A nested container is only resized to its final bounds. For the one the caller embedded, the
  // open events wait until its contents have been created, and activation and the embedding state
  // follow them.
  if (nested) {
    if (e->pane) e->pane->Resize(e->bounds, false);
  } else {
    FireWindowOpenEvents(t);
    if (e->pane) e->pane->Activate();
    ReapplyEmbeddingState(t);
  }
  RuntimeUnlockObject(t);
}

extern "C" {

void EmbedWithin(RuntimeObject* container, RuntimeObject* window, int32_t left, int32_t top, int32_t width,
                 int32_t height) {
  EmbedWithinWork(container, window, left, top, width, height);
}
void EmbedWithinControl(RuntimeObject* container, RuntimeObject* control, int32_t left, int32_t top, int32_t width,
                        int32_t height) {
  EmbedWithinControlWork(container, control, left, top, width, height);
}
void EmbedWithinPanel(RuntimeObject* container, RuntimeObject* panel, int32_t page, int32_t left, int32_t top,
                      int32_t width, int32_t height) {
  EmbedWithinPanelWork(container, panel, page, left, top, width, height);
}

// Kept on the container, not forwarded: it reaches the embedding control when EmbedContainer runs,
// so a later change does not move a container already embedded.
void eWindowInitialParentSetter(RuntimeObject* container, int32_t, stringStorage* name) {
  InitialParentWork(container, name);
}
// The offset is that of a field in the embedding control, not in the container, and is used
// unchecked; it must name a 32-bit field.
int32_t eWindowIntPassThroughGetter(RuntimeObject* container, int32_t offset) {
  RuntimeObject* e = E(container);
  return e ? *reinterpret_cast<int32_t*>(ByteAt(e, offset)) : 0;
}
int32_t eWindowBoolPassThroughGetter(RuntimeObject* container, int32_t offset) {
  RuntimeObject* e = E(container);
  return e ? *ByteAt(e, offset) : 0;
}
void eWindowBoolPassThroughSetter(RuntimeObject* container, int32_t offset, int32_t value) {
  // Stored as 0 or 1 in a single byte, so a value such as 256 counts as true instead of being cut
  // to 0.
  if (RuntimeObject* e = E(container)) *ByteAt(e, offset) = value ? 1 : 0;
}
stringStorage* eWindowStringPassThroughGetter(RuntimeObject* container, int32_t offset) {
  return StringPassThroughWork(container, offset);
}
void eWindowTabPanelIndexSetter(RuntimeObject* container, int32_t, int32_t value) {
  if (RuntimeObject* e = E(container)) ControlTabPanelIndexSetter(e, 0, value);
}
RuntimeObject* eWindowParentGetter(RuntimeObject* container, int32_t) {
  RuntimeObject* e = E(container);
  return e ? ControlParentGetter(e, 0) : nullptr;
}
void eWindowParentSetter(RuntimeObject* container, int32_t, RuntimeObject* parent) {
  if (RuntimeObject* e = E(container)) ControlParentSetter(e, 0, parent);
}
RuntimeObject* eWindowContainingWindowGettter(RuntimeObject* container, int32_t) {
  RuntimeObject* e = E(container);
  return e ? controlWindowGetter(e, 0) : nullptr;
}
RuntimeObject* eWindowControlGetter(RuntimeObject* container, int32_t) { return ControlGetterWork(container); }
int32_t eWindowEnabledGetter(RuntimeObject* container, int32_t) {
  RuntimeObject* e = E(container);
  return e ? controlEnabledGetter(e, 0) : 0;
}
void eWindowEnabledSetter(RuntimeObject* container, int32_t, int32_t value) {
  if (RuntimeObject* e = E(container)) controlEnabledSetter(e, 0, value);
}
void eWindowAutoDeactivateSetter(RuntimeObject* container, int32_t, int32_t value) {
  if (RuntimeObject* e = E(container)) controlAutoDeactivateSetter(e, 0, value);
}
void eWindowHelpTagSetter(RuntimeObject* container, int32_t, stringStorage* text) {
  if (RuntimeObject* e = E(container)) controlHelpTagSetter(e, 0, text);
}
void eWindowDisabledBalloonHelpSetter(RuntimeObject* container, int32_t, stringStorage* text) {
  if (RuntimeObject* e = E(container)) controlDisabledBalloonHelpSetter(e, 0, text);
}

}  // extern "C"
