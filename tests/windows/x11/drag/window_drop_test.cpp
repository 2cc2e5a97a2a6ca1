// Drops on windows: a window object that accepts text and files through its
// Accept...Drop members gets DropObject for what another application drags
// onto its content (a control that accepts the data takes it first; one that
// accepts nothing lets it through to the window), and the window's DragEnter,
// DragOver, DragExit and DropObject for a drag inside the application started
// in its own MouseDown, interleaved with a control's as the pointer crosses it.
#include "windows/x11/drag/drag_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace drag {
namespace {

using Lines = std::vector<std::string>;

Log* gLog = nullptr;
RuntimeObject* gWindow = nullptr;

std::string NameOf(RuntimeObject* o) {
  return o == gWindow ? std::string("window") : std::string(stringStorage::CString(AsControl(o)->name));
}
void Note(const std::string& line) { gLog->push_back(line); }

int32_t OnDragEnter(RuntimeObject* o, RuntimeObject* item, int32_t action) {
  Note(NameOf(o) + " DragEnter action " + std::to_string(action));
  return 0;
}
void OnDragExit(RuntimeObject* o, RuntimeObject*, int32_t) { Note(NameOf(o) + " DragExit"); }
// The first DragOver after each entry, with its point.
int32_t OnDragOver(RuntimeObject* o, int32_t x, int32_t y, RuntimeObject*, int32_t) {
  std::string name = NameOf(o);
  if (gLog->empty() || gLog->back().rfind(name + " DragOver", 0) != 0)
    Note(name + " DragOver " + std::to_string(x) + "," + std::to_string(y));
  return 0;
}
void OnDropObject(RuntimeObject* o, RuntimeObject* item, int32_t action) {
  Note(NameOf(o) + " DropObject " + Describe(item) + " action " + std::to_string(action));
}
// Drags a rectangle with text from the window's MouseDown, as an application does.
int32_t OnMouseDown(RuntimeObject* window, int32_t, int32_t) {
  RuntimeObject* item = formNewDragItem(window, 10, 10, 50, 40);
  string text("dragged");
  dragItemTextSetter(item, 0, text.Storage());
  DragItemDrag(item);
  RuntimeUnlockObject(item);
  Note("drag returned");
  return 0;
}

class WindowDropTest : public DragTest, protected views::WindowObjects {
 protected:
  void SetUp() override {
    DragTest::SetUp();
    gLog = &mLog;
    mObject = gWindow = NewWindow(40, 60, 420, 300);
    mTaker = AddControl(mObject, "taker", 210, 10, 190, 130);
    mBystander = AddControl(mObject, "bystander", 10, 150, 190, 130);
    for (RuntimeObject* o : {mObject, mTaker, mBystander}) {
      views::Install(o, "DragEnter", reinterpret_cast<void*>(&OnDragEnter));
      views::Install(o, "DragExit", reinterpret_cast<void*>(&OnDragExit));
      views::Install(o, "DragOver", reinterpret_cast<void*>(&OnDragOver));
      views::Install(o, "DropObject", reinterpret_cast<void*>(&OnDropObject));
    }
    CreateWindowImp(mObject);
    mView = AsWindowObject(mObject)->imp;
    ASSERT_NE(mView, nullptr);
    ASSERT_TRUE(Show(mView));
    controlAcceptTextDrop(mTaker);
  }
  void TearDown() override {
    Release();
    DragTest::TearDown();
  }

  RuntimeObject* mObject = nullptr;
  RuntimeObject* mTaker = nullptr;
  RuntimeObject* mBystander = nullptr;
  RuntimeViewWindow* mView = nullptr;
};

TEST_F(WindowDropTest, DropsFromAnotherApplicationReachTheWindowUnlessAControlTakesThem) {
  formAcceptTextDrop(mObject);
  string anyFile("????");
  formAcceptFileDrop(mObject, anyFile.Storage());
  const struct {
    const char* description;
    const char* target;
    std::string data;
    int h, v;
    Lines drops;
  } cases[] = {
      {"file on the window", "text/uri-list", "file:///tmp/a%20b\r\n", 60, 60,
       {"window DropObject file:/tmp/a b action 1"}},
      {"text on the window", "text/plain", "dropped text", 60, 60, {"window DropObject text:dropped text action 1"}},
      {"text on a control that takes it", "STRING", "dropped text", 300, 60,
       {"taker DropObject text:dropped text action 1"}},
      {"text on a control that takes nothing", "text/plain", "dropped text", 60, 200,
       {"window DropObject text:dropped text action 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(c.drops, DragFromPeer(mView, c.target, c.data, c.h, c.v));
  }
}

TEST_F(WindowDropTest, ADragStartedInMouseDownEntersMovesOverLeavesAndDropsOnTheWindow) {
  formAcceptTextDrop(mObject);
  views::Install(mObject, "MouseDown", reinterpret_cast<void*>(&OnMouseDown));
  // The pointer moves on only once the drag has been over the point: a drag
  // starved of the processor would otherwise look at the pointer only after
  // it moved on, and miss the control it crossed.
  ASSERT_EQ(0, DriveScript({"xdotool mousemove --sync " + Root(mView, 30, 30) + " mousedown 1",
                            AwaitLog("window DragOver 30,30"), "xdotool mousemove " + Root(mView, 300, 60),
                            AwaitLog("taker DragOver 90,50"), "xdotool mousemove " + Root(mView, 100, 200),
                            AwaitLog("window DragOver 100,200"), "xdotool mouseup 1"}));
  ASSERT_TRUE(TurnUntil([this] { return std::find(mLog.begin(), mLog.end(), "drag returned") != mLog.end(); }));
  Lines lines;
  for (const std::string& line : mLog)
    if (line.find("Drag") != std::string::npos || line.find("Drop") != std::string::npos) lines.push_back(line);
  // The window is entered where the button went down; the control that takes
  // text interrupts it; the one that takes nothing does not.
  EXPECT_EQ((Lines{"window DragEnter action 0", "window DragOver 30,30", "window DragExit", "taker DragEnter action 0",
                   "taker DragOver 90,50", "taker DragExit", "window DragEnter action 0", "window DragOver 100,200",
                   "window DropObject text:dragged action 0"}),
            lines);
}

// Drops are registered on the native window: a window object without one
// registers nothing, and a nil window is ignored.
TEST_F(WindowDropTest, TheWindowIsATargetOnlyOnceItAccepts) {
  RuntimeObject* item = CreateDragItemForRect(0, 0, 10, 10);
  string text("x");
  dragItemTextSetter(item, 0, text.Storage());
  EXPECT_EQ(nullptr, mView->FindDropTarget(60, 60, item));
  EXPECT_EQ(AsControl(mTaker)->pane, mView->FindDropTarget(300, 60, item));
  formAcceptTextDrop(nullptr);
  RuntimeObject* hidden = NewWindow(0, 0, 100, 100);
  formAcceptTextDrop(hidden);
  CreateWindowImp(hidden);
  ASSERT_NE(nullptr, AsWindowObject(hidden)->imp);
  EXPECT_EQ(nullptr, AsWindowObject(hidden)->imp->FindDropTarget(50, 50, item));
  formAcceptTextDrop(mObject);
  EXPECT_EQ(mView, mView->FindDropTarget(60, 60, item));
  EXPECT_EQ(mView, mView->FindDropTarget(60, 200, item));
  EXPECT_EQ(AsControl(mTaker)->pane, mView->FindDropTarget(300, 60, item));
  RuntimeUnlockObject(item);
}

}  // namespace
}  // namespace drag
