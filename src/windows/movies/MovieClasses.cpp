// The MoviePlayer control's definition and members, and its actions.
#include "windows/movies/MovieClasses.h"

#include <algorithm>
#include <cstddef>

#include "files/items/FolderItemImp.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/InertServices.h"
#include "windows/controls/ControlClasses.h"
#include "windows/movies/RuntimeMedia.h"
#include "windows/views/RuntimeViewWindow.h"

namespace {

// Ties the MoviePlayer control's properties, methods and events to its native pane. The class
// tables name C functions, which find the pane through PaneOf and its back-end through PlayerOf
// and pass the call on when there is one. Settings such as the controller and the movie live in
// the object, so they can be set before the pane exists and are picked up when it loads. Back-end
// reports return through FireMoviePlayerEvent, and data binding gets action objects that end in
// the same play and stop functions as direct calls.
constexpr int32_t kPlayAction = 1, kStopAction = 2;

MoviePlayerObject* AsPlayer(RuntimeObject* o) { return reinterpret_cast<MoviePlayerObject*>(o); }

// The order has to match MoviePlayerEvent, whose values index this table: kMoviePlayerStopEvent is
// 1 and picks "Stop". A new event needs its place in both.
EventDescriptor gEvents[] = {
    {0, "Play", nullptr, nullptr, nullptr, 0},
    {0, "Stop", nullptr, nullptr, nullptr, 0},
    {0, "ControllerSizeChanged", nullptr, nullptr, nullptr, 0},
};

// The cast is unchecked and relies on CreatePane, which stores a RuntimeMedia here. Null for a nil
// control or one without a pane.
RuntimeMedia* PaneOf(RuntimeObject* o) {
  return o ? static_cast<RuntimeMedia*>(AsPlayer(o)->control.pane) : nullptr;
}

// Null whenever PaneOf is, so callers need just one test before they use the back-end.
MediaPlayer* PlayerOf(RuntimeObject* o) {
  RuntimeMedia* pane = PaneOf(o);
  return pane ? pane->Player() : nullptr;
}

__attribute__((noinline)) void CreatePane(RuntimeObject* o) {
  MoviePlayerObject* m = AsPlayer(o);
  RuntimeViewWindow* window = static_cast<RuntimeViewWindow*>(m->control.nativeWindow);
  // Without a native window no pane is made, and the members that need one stay without effect.
  if (!window) return;
  RuntimeMedia* pane = new RuntimeMedia(m, window);
  m->control.pane = pane;
  // The pane starts as a child of the window and moves into the parent control only if that
  // control already has its own pane.
  if (m->control.initialParent && AsControl(m->control.initialParent)->pane)
    pane->SetParent(AsControl(m->control.initialParent)->pane);
}

__attribute__((noinline)) void SetMovie(RuntimeObject* o, RuntimeObject* movie) {
  MoviePlayerObject* m = AsPlayer(o);
  // Moves the counted reference from the old movie to the new one. The old pointer is needed for
  // this, so the field changes afterwards.
  RuntimeLockUnlockObjects(movie, m->movie);
  m->movie = movie;
  // Without a pane the movie just waits in the object; the RuntimeMedia constructor loads it
  // later.
  if (RuntimeMedia* pane = PaneOf(o)) pane->LoadMovie();
}

// Turns a binding name into an action object: "getStopAction" gives action 2, whose PerformAction
// stops this player. An unknown name leaves the action 0, which is no valid action, and answers
// nil, as does a nil control.
__attribute__((noinline)) RuntimeObject* BoundPart(RuntimeObject* o, stringStorage* name) {
  string text(name);
  int32_t action = text.Compare(string("getPlayAction")) == 0   ? kPlayAction
                   : text.Compare(string("getStopAction")) == 0 ? kStopAction
                                                                 : 0;
  if (!o || !action) return nullptr;
  RuntimeObject* part = ObjectDefinition::NewInstance(GetMoviePlayerActionDefinition());
  if (!part) return nullptr;
  MoviePlayerActionObject* a = reinterpret_cast<MoviePlayerActionObject*>(part);
  // The action keeps its player alive until mediaActionDestructor gives this reference back.
  RuntimeLockObject(o);
  a->player = o;
  a->action = action;
  return part;
}

}  // namespace

void FireMoviePlayerEvent(MoviePlayerObject* control, MoviePlayerEvent event) {
  RuntimeObject* o = &control->control.header;
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(o, gEvents[event].hook))) handler(o);
}

#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function
// The field's byte offset in the object, by which the generic accessors find it. Getter and field
// have to agree in width, as boolGetter does with the uint8_t flags.
#define VQ_FIELD(field) int32_t(offsetof(MoviePlayerObject, field))

ObjectDefinition* GetMoviePlayerDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* real = BuiltinType(kTypeDouble);
  // Rows with a field offset are read straight from the object, some with a setter of their own
  // where storing the raw value is not enough. Rows with offset 0 ask a function for the value
  // instead, and those without a setter are read-only.
  static PropertyDescriptor properties[] = {
      {0, "AutoPlay", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter), VQ_FIELD(autoPlay), 0},
      {0, "PlayerType", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(intSetter), VQ_FIELD(playerType), 0},
      {0, "Controller", integer, VQ_ACCESSOR(intGetter), VQ_ACCESSOR(MediaControllerSetter), VQ_FIELD(controller), 0},
      {0, "Looping", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(mediaControllerLoopingSetter), VQ_FIELD(looping),
       0},
      {0, "Palindrome", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(mediaControllerPalindromeSetter),
       VQ_FIELD(palindrome), 0},
      {0, "AutoResize", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter), VQ_FIELD(autoResize), 0},
      {0, "Border", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter), VQ_FIELD(border), 0},
      {0, "Speaker", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter), VQ_FIELD(speaker), 0},
      {0, "HasStep", boolean, VQ_ACCESSOR(boolGetter), VQ_ACCESSOR(boolSetter), VQ_FIELD(hasStep), 0},
      {0, "Movie", &kMovieClass, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(mediaMovieSetter), VQ_FIELD(movie), 0},
      {0, "ControllerWidth", integer, VQ_ACCESSOR(mediaControllerWidthGetter), nullptr, nullptr, 0, 0},
      {0, "ControllerHeight", integer, VQ_ACCESSOR(mediaControllerHeightGetter), nullptr, nullptr, 0, 0},
      {0, "QTMovieController", integer, VQ_ACCESSOR(mediaMovieControllerGetter), nullptr, nullptr, 0, 0},
      {0, "MovieController", &kOLEObjectClass, VQ_ACCESSOR(WMPMovieControllerGetter), nullptr, nullptr, 0,
       0},
      {0, "Position", real, VQ_ACCESSOR(MediaPositionGetter), VQ_ACCESSOR(MediaPositionSetter), 0, 0},
      {0, "Volume", integer, VQ_ACCESSOR(MediaVolumeGetter), VQ_ACCESSOR(MediaVolumeSetter), 0, 0},
      {0, "Duration", real, VQ_ACCESSOR(MediaDurationGetter), nullptr, nullptr, 0, 0},
  };
  static ParameterRecord nameParameter[] = {{"v", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Play", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeMediaPlay), {}, kExtendsNone, 0, 0},
      {"Stop", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeMediaStop), {}, kExtendsNone, 0, 0},
      {"getBoundPart", &kObjectClass, nameParameter, 1, VQ_FUNCTION_REF(mediaGetBoundPart), {}, kExtendsNone, 0, 0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(MediaCreatePane)}};
  ClassDescription description = {};
  description.className = "MoviePlayer";
  description.superGetter = GetRectControlDefinition;
  // Takes the larger size, so that neither the fixed 144 bytes nor a struct with wider pointers is
  // cut short.
  description.objectSize = std::max(kMoviePlayerInstanceSize, int32_t(sizeof(MoviePlayerObject)));
  description.finalizer = VQ_FUNCTION_REF(RuntimeMediaDestructor);
  SetMemberTables(description, properties, methods, gEvents, handlers);
  DefineBuiltinClass(definition, description);
  // Marks the class as a binding part, which getBoundPart in the methods above serves.
  ObjectDefinition::AddInterface(&definition, GetBindingPartInterfaceDefinition());
  return &definition;
}

#undef VQ_FIELD

ObjectDefinition* GetMoviePlayerActionDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static MethodDescriptor methods[] = {
      {"PerformAction", nullptr, nullptr, 0, VQ_FUNCTION_REF(mediaActionPerformAction), {}, kExtendsNone, 0, 0},
  };
  ClassDescription description = {};
  description.className = "MoviePlayerAction";
  description.objectSize = int32_t(sizeof(MoviePlayerActionObject));
  description.finalizer = VQ_FUNCTION_REF(mediaActionDestructor);
  SetMemberTables(description, methods);
  DefineBuiltinClass(definition, description);
  // Lets an action object stand where a receiver of action notifications is wanted; PerformAction
  // is its one method.
  ObjectDefinition::AddInterface(&definition, GetActionNotificationReceiverDefinition());
  return &definition;
}

#undef VQ_ACCESSOR

extern "C" {

void MediaCreatePane(RuntimeObject* control) { CreatePane(control); }
// The field is cleared before the unlock, so code run by the movie's release cannot find it
// through the control. The pane is not touched here.
void RuntimeMediaDestructor(RuntimeObject* control) {
  MoviePlayerObject* m = AsPlayer(control);
  RuntimeObject* movie = m->movie;
  m->movie = nullptr;
  RuntimeUnlockObject(movie);
}
// LoadMovie decides the route: the platform service plays the movie if it took what the back-end
// refused, otherwise the back-end does. With no pane both tests fail and nothing happens.
void RuntimeMediaPlay(RuntimeObject* control) {
  RuntimeMedia* pane = PaneOf(control);
  if (pane && pane->OnPlatformService()) QuickTimeMoviePlay(control);
  else if (MediaPlayer* p = PlayerOf(control)) p->Play();
}
// Follows the same route as RuntimeMediaPlay, so a movie is stopped by whichever side plays it.
void RuntimeMediaStop(RuntimeObject* control) {
  RuntimeMedia* pane = PaneOf(control);
  if (pane && pane->OnPlatformService()) QuickTimeMovieStop(control);
  else if (MediaPlayer* p = PlayerOf(control)) p->Stop();
}
// Stores any value but passes on only 0 to 2. A 5 is read back as 5 and never reaches the
// back-end; LoadMovie applies the same range when it makes one.
void MediaControllerSetter(RuntimeObject* control, int32_t, int32_t value) {
  AsPlayer(control)->controller = value;
  MediaPlayer* p = PlayerOf(control);
  if (p && value >= 0 && value <= 2) p->SetController(value);
}
double MediaDurationGetter(RuntimeObject* control, int32_t) {
  MediaPlayer* p = PlayerOf(control);
  return p ? p->Duration() : 0;
}
double MediaPositionGetter(RuntimeObject* control, int32_t) {
  MediaPlayer* p = PlayerOf(control);
  return p ? p->Position() : 0;
}
// The object has no field for the position, so a value set before there is a back-end is dropped
// rather than applied later.
void MediaPositionSetter(RuntimeObject* control, int32_t, double value) {
  if (MediaPlayer* p = PlayerOf(control)) p->SetPosition(value);
}
int32_t MediaVolumeGetter(RuntimeObject* control, int32_t) {
  MediaPlayer* p = PlayerOf(control);
  return p ? p->Volume() : 0;
}
// Dropped without a back-end, like the position. The range is left to the back-end; the GStreamer
// one limits it to 0 to 256.
void MediaVolumeSetter(RuntimeObject* control, int32_t, int32_t value) {
  if (MediaPlayer* p = PlayerOf(control)) p->SetVolume(value);
}
int32_t mediaControllerWidthGetter(RuntimeObject*, int32_t) { return 0; }
int32_t mediaControllerHeightGetter(RuntimeObject*, int32_t) { return 0; }
int32_t mediaMovieControllerGetter(RuntimeObject* control, int32_t) {
  return int32_t(FindMovieController(control));
}
RuntimeObject* WMPMovieControllerGetter(RuntimeObject*, int32_t) { return nullptr; }
// Comparing with 0 first matters because the field is one byte: 256 cast directly would become 0,
// but here it becomes 1. The flag is only stored, not sent to the back-end.
void mediaControllerLoopingSetter(RuntimeObject* control, int32_t, int32_t value) {
  AsPlayer(control)->looping = uint8_t(value != 0);
}
// Stored as 0 or 1 in the same way as looping.
void mediaControllerPalindromeSetter(RuntimeObject* control, int32_t, int32_t value) {
  AsPlayer(control)->palindrome = uint8_t(value != 0);
}
void mediaMovieSetter(RuntimeObject* control, int32_t, RuntimeObject* movie) { SetMovie(control, movie); }
RuntimeObject* mediaGetBoundPart(RuntimeObject* control, stringStorage* name) { return BoundPart(control, name); }
// Gives back the reference BoundPart took, clearing the field first as the control's destructor
// does.
void mediaActionDestructor(RuntimeObject* action) {
  MoviePlayerActionObject* a = reinterpret_cast<MoviePlayerActionObject*>(action);
  RuntimeObject* player = a->player;
  a->player = nullptr;
  RuntimeUnlockObject(player);
}
// Goes through the public play and stop functions, so the choice between service and back-end
// holds for bound actions too. Other action values do nothing.
void mediaActionPerformAction(RuntimeObject* action) {
  MoviePlayerActionObject* a = reinterpret_cast<MoviePlayerActionObject*>(action);
  if (a->action == kPlayAction) RuntimeMediaPlay(a->player);
  else if (a->action == kStopAction) RuntimeMediaStop(a->player);
}

}  // extern "C"
