// The cursor chosen while the pointer moves over a window: the application's
// MouseCursor over a pane's, a pane's over the current cursor, the current
// cursor over the window's default; each set only when it changes.
#include <sstream>

#include "input_fixture.h"
#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeGlobals.h"
#include "windows/cursors/NativeCursor.h"
#include "windows/window/WindowCursor.h"

namespace input {
namespace {

Log* gCursorLog = nullptr;

void RecordCursor(GdkWindow* window, GdkCursor* cursor) {
  gCursorLog->push_back(cursor ? std::to_string(int(cursor->type)) : "arrow");
  gdk_window_set_cursor(window, cursor);
}

// A MouseCursor object over a GDK cursor type.
struct FakeMouseCursor {
  explicit FakeMouseCursor(int32_t type) { object.native = NewGdkNativeCursor(type); }
  ~FakeMouseCursor() { DeleteNativeCursor(object.native); }
  RuntimeObject* Object() { return &object.header; }
  MouseCursorObject object = {};
};

class CursorTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    gCursorLog = &mCursors;
    mPrevious = SetCursorSetter(RecordCursor);
    ForgetLastWindowCursor();
  }
  void TearDown() override {
    SetCursorSetter(mPrevious);
    SetCurrentCursor(nullptr);
    gRuntimeGlobals.gApplicationObject = nullptr;
    InputTest::TearDown();
  }
  Log mCursors;
  CursorSetter mPrevious = nullptr;
};

TEST_F(CursorTest, EachCursorIsSetOnceWhileThePointerMoves) {
  Log& log = mLog;
  FakeMouseCursor watch(kGdkCursorWatch), xterm(kGdkCursorXterm), fleur(kGdkCursorFleur);
  LogWindow* w = new LogWindow(&log, "cursors", 100, 100, 300, 200);
  LogPane* a = new LogPane(&log, "a", w, 10, 10, 110, 110);
  new LogPane(&log, "b", w, 150, 10, 250, 110);
  a->SetMouseCursor(watch.Object());
  ASSERT_TRUE(Show(w));
  ApplicationObject app = {};
  enum Change { kNone, kAppCursor, kCurrentCursor };
  const struct {
    const char* step;
    Change change;      // made before the moves
    const char* moves;  // content points, one motion each
    Log cursors;        // the cursors set meanwhile
  } steps[] = {
      {"over a: its cursor once", kNone, "@20,20 @30,30 @40,40", {"150"}},
      {"over b: the default arrow once", kNone, "@160,20 @170,30", {"arrow"}},
      {"back over a", kNone, "@50,50", {"150"}},
      {"the application's cursor overrides a's", kAppCursor, "@60,60 @70,70", {"152"}},
      {"and holds over b", kNone, "@160,20", {}},
      {"the current cursor where no pane has one", kCurrentCursor, "@170,30 @180,40", {"52"}},
      {"a's cursor comes before the current one", kNone, "@20,20", {"150"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    if (s.change == kAppCursor) {
      app.mouseCursor = xterm.Object();
      gRuntimeGlobals.gApplicationObject = &app.header;
    } else if (s.change == kCurrentCursor) {
      gRuntimeGlobals.gApplicationObject = nullptr;
      SetCurrentCursor(fleur.object.native);
    }
    mCursors.clear();
    std::istringstream moves(s.moves);
    std::string point;
    while (moves >> point) {
      Xdo(w, "mousemove --sync " + point);
      Turns(3);
    }
    EXPECT_EQ(s.cursors, mCursors);
  }
  gRuntimeGlobals.gApplicationObject = nullptr;
}

}  // namespace
}  // namespace input
