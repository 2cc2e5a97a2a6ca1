// Drags inside the application, driven with xdotool: a pane starts the drag of
// a drag item in its mouse-down, the outlines (four one-pixel widgets per
// rectangle) follow the pointer, targets get DragEnter, DragOver and DragExit
// in order and the pane under the pointer gets the drop; a pane that refuses
// in DragEnter is neither highlighted (GTK's highlight handler) nor asked DragOver; a release over the
// desktop drops nothing; the drag's loop waits instead of spinning. The choice
// of target by file types is asked of the panes directly. A target that closes
// during the drag (its handlers, a timer) is neither left nor dropped on.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "files/types/FileTypes.h"
#include "windows/x11/drag/drag_fixture.h"

namespace drag {
namespace {

double ProcessorSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The outline widgets in the window's content: drawing areas one pixel wide or high.
std::vector<GtkWidget*> Outlines(Window* window) {
  std::vector<GtkWidget*> found;
  GList* children = gtk_container_get_children(GTK_CONTAINER(window->ContentFixed()));
  for (GList* c = children; c; c = c->next) {
    GtkWidget* w = GTK_WIDGET(c->data);
    gint width = 0, height = 0;
    gtk_widget_get_size_request(w, &width, &height);
    if (GTK_IS_DRAWING_AREA(w) && (width == 1 || height == 1)) found.push_back(w);
  }
  g_list_free(children);
  return found;
}

// Whether GTK's drag highlight is on the pane's widget: it draws its frame from
// an expose handler of its own, connected without data (the pane's handlers
// have the pane as data).
bool Highlighted(SubPane* pane) {
  GtkWidget* w = pane->GetWidget();
  guint expose = g_signal_lookup("expose-event", GTK_TYPE_WIDGET);
  auto mask = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA);
  guint handlers = g_signal_handlers_block_matched(w, mask, expose, 0, nullptr, nullptr, nullptr);
  g_signal_handlers_unblock_matched(w, mask, expose, 0, nullptr, nullptr, nullptr);
  return handlers > 0;
}

class InternalDragTest : public DragTest {
 protected:
  void SetUp() override {
    DragTest::SetUp();
    mWindow = new input::LogWindow(&mLog, "drag host", 40, 60, 460, 320);
    mSource = AddPane(mWindow, "source", 10, 10, 110, 110);
    DragLog* targetLog = nullptr;
    mTarget = AddPane(mWindow, "target", 200, 10, 350, 150, &targetLog);
    targetLog->onDragEnter = [this] {
      mEntered = {ProcessorSeconds(), std::chrono::steady_clock::now()};
      Probe(this);
    };
    // Before the outlines follow a motion the target is asked: each probe sees them where the last motion put them.
    targetLog->onDragOver = [this] { Probe(this); };
    mTarget->AddAcceptedDropType(string("TEXT"));
    DragLog* refuserLog = nullptr;
    mRefuser = AddPane(mWindow, "refuser", 200, 170, 350, 300, &refuserLog);
    mRefuser->AddAcceptedDropType(string("TEXT"));
    refuserLog->refuses = true;
    mSource->onMouseDown = [this] { StartDrag(); };
    ASSERT_TRUE(Show(mWindow));
  }
  void StartDrag() {
    RuntimeObject* item = CreateDragItemForRect(10, 10, 50, 40);
    string text("dragged");
    dragItemTextSetter(item, 0, text.Storage());
    guint probe = g_timeout_add(40, Probe, this);
    DragItemDrag(item);
    // From the last entry into the target to the release the pointer mostly stands still.
    mCpuShare = (ProcessorSeconds() - mEntered.cpu) /
                std::chrono::duration<double>(std::chrono::steady_clock::now() - mEntered.wall).count();
    g_source_remove(probe);
    RuntimeUnlockObject(item);
    mLog.push_back("outlines left " + (mWindowClosed ? std::string("with the window") : std::to_string(Outlines(mWindow).size())));
  }
  // Notes where the left outline is (and how many outlines are shown) when
  // that changes, and the highlight of each target pane when it comes.
  static gboolean Probe(gpointer data) {
    auto* self = static_cast<InternalDragTest*>(data);
    if (self->mWindowClosed) return TRUE;
    std::vector<GtkWidget*> outlines = Outlines(self->mWindow);
    int shown = 0;
    std::string where;
    for (GtkWidget* w : outlines) {
      if (!GTK_WIDGET_VISIBLE(w)) continue;
      ++shown;
      gint width = 0, height = 0;
      gtk_widget_get_size_request(w, &width, &height);
      if (width == 1 && where.empty() && w->allocation.width == 1) {
        // The left side is the first of its rectangle's four in the fixed.
        where = std::to_string(w->allocation.x - self->mWindow->GetWidget()->allocation.x) + "," +
                std::to_string(w->allocation.y - self->mWindow->GetWidget()->allocation.y);
      }
    }
    std::string line = "outline " + std::to_string(outlines.size()) + "/" + std::to_string(shown) + " " + where;
    if (shown > 0 && line != self->mLastOutline) self->mLog.push_back(self->mLastOutline = line);
    for (input::LogPane* pane : {self->mTarget, self->mRefuser})
      if (pane && Highlighted(pane)) {
        std::string h = pane->Name() + " highlighted";
        if (std::find(self->mLog.begin(), self->mLog.end(), h) == self->mLog.end()) self->mLog.push_back(h);
      }
    return TRUE;
  }
  // Whether the drag has returned (crossing events may be logged after it).
  bool DragEnded() const {
    return std::any_of(mLog.begin(), mLog.end(), [](const std::string& l) { return l.rfind("outlines left", 0) == 0; });
  }
  // The steps that press in the source and wait until the drag has begun
  // there and shows its outlines where the item is, before the pointer moves
  // on: a loaded machine may take the press late, and the pane under the
  // pointer when it is taken gets it.
  std::vector<std::string> Press() {
    return {"xdotool mousemove --sync " + Root(mWindow, 30, 30) + " mousedown 1", AwaitLog(OutlineAt(30, 30))};
  }
  // The steps that move the pointer to the content point and wait until the
  // drag has followed it there (the targets under it asked first): a drag
  // starved of the processor would otherwise look at the pointer only once it
  // has moved on, and miss the panes it crossed.
  std::vector<std::string> MoveTo(int h, int v) {
    return {"xdotool mousemove " + Root(mWindow, h, v), AwaitLog(OutlineAt(h, v))};
  }
  // The outline line of the item's rectangle (10, 10 in the source pressed
  // at 30, 30) when the pointer is at the content point.
  static std::string OutlineAt(int h, int v) {
    return "outline [0-9]+/[0-9]+ " + std::to_string(h - 20) + "," + std::to_string(v - 20);
  }
  // The steps joined.
  static std::vector<std::string> Steps(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  input::LogWindow* mWindow = nullptr;
  input::LogPane* mSource = nullptr;
  input::LogPane* mTarget = nullptr;
  input::LogPane* mRefuser = nullptr;
  struct Mark {
    double cpu = 0;
    std::chrono::steady_clock::time_point wall;
  } mEntered;
  double mCpuShare = 1;
  std::string mLastOutline;
  bool mWindowClosed = false;  // the probes look at the window only while it is open
};

using Lines = std::vector<std::string>;

std::string Joined(const Lines& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// The pane events of the lines (no outlines, no highlights), repeats of one line in a row counted once.
Lines Events(const Lines& lines) {
  Lines events;
  for (const std::string& line : lines)
    if (line.find("outline") == std::string::npos && line.find("highlighted") == std::string::npos &&
        (events.empty() || events.back() != line))
      events.push_back(line);
  return events;
}

TEST_F(InternalDragTest, TargetsAreEnteredMovedOverLeftAndDroppedOn) {
  // The pointer rests two seconds at (270, 70) for the processor's share below.
  ASSERT_EQ(0, DriveScript(Steps({Press(), MoveTo(250, 50), MoveTo(260, 60), MoveTo(250, 200), MoveTo(255, 205),
                                  MoveTo(270, 70), {"sleep 2"}, MoveTo(272, 72), {"xdotool mouseup 1"}})));
  ASSERT_TRUE(TurnUntil([this] { return DragEnded(); })) << Joined(mLog);
  Lines lines = DragLines();
  auto at = [&](const std::string& line) {
    return int(std::find(lines.begin(), lines.end(), line) - lines.begin());
  };
  // Outlines start shown in the start window at the item's rectangle, then
  // move with the pointer: (30,30) to (250,50) moves them by (220,20).
  EXPECT_LT(at("outline 4/4 10,10"), at("target DragOver"));
  EXPECT_LT(at("outline 4/4 230,30"), int(lines.size()));
  Lines events = Events(lines);
  EXPECT_EQ((Lines{"target DragEnter", "target DragOver", "target DragExit", "refuser DragEnter", "refuser DragExit",
                   "target DragEnter", "target DragOver", "target DropObject text:dragged action 0"}),
            events);
  EXPECT_LT(at("target highlighted"), at("target DragExit"));
  EXPECT_EQ(at("refuser highlighted"), int(lines.size()));
  EXPECT_FALSE(Highlighted(mTarget));
  EXPECT_NE(std::find(mLog.begin(), mLog.end(), "outlines left 0"), mLog.end());
  // Held still for two of the last two and a half seconds, the drag used little of the processor.
  EXPECT_LT(mCpuShare, 0.15);
}

TEST_F(InternalDragTest, ReleaseOverTheDesktopDropsNothing) {
  ASSERT_EQ(0, DriveScript(Steps({Press(), MoveTo(250, 50),
                                  {"xdotool mousemove 1000 740", AwaitLog("target DragExit"), "xdotool mouseup 1"}})));
  ASSERT_TRUE(TurnUntil([this] { return DragEnded(); })) << Joined(mLog);
  Lines events = Events(DragLines());
  EXPECT_EQ((Lines{"target DragEnter", "target DragOver", "target DragExit"}), events);
  EXPECT_NE(std::find(mLog.begin(), mLog.end(), "target highlighted"), mLog.end());
  EXPECT_FALSE(Highlighted(mTarget));
}

// The target closes while the drag is over it: in its DragEnter, in its
// DragOver, or from a timer between them. The drag goes on to the refuser and
// off the window without reaching the closed pane (the native build runs this
// under ASan).
enum class TargetCloses { kInDragEnter, kInDragOver, kFromAnIdleCall };

class ClosingTargetDragTest : public InternalDragTest, public ::testing::WithParamInterface<TargetCloses> {
 protected:
  // Closes the target once, and forgets it (the probes look at it otherwise).
  void CloseTarget() {
    if (!mTarget) return;
    input::LogPane* target = mTarget;
    mTarget = nullptr;
    target->Close();
    mLog.push_back("target closed");
  }
  static gboolean CloseTargetLater(gpointer data) {
    static_cast<ClosingTargetDragTest*>(data)->CloseTarget();
    return FALSE;
  }
};

TEST_P(ClosingTargetDragTest, ATargetThatClosesIsNeitherLeftNorDroppedOn) {
  DragLog* log = mDelegates[1].get();  // the target's
  std::function<void()> probe = log->onDragOver;
  if (GetParam() == TargetCloses::kInDragEnter) log->onDragEnter = [this] { CloseTarget(); };
  else if (GetParam() == TargetCloses::kInDragOver) log->onDragOver = [this] { CloseTarget(); };
  else log->onDragOver = [this, probe] { probe(), g_idle_add(CloseTargetLater, this); };
  ASSERT_EQ(0, DriveScript(Steps({Press(), {"xdotool mousemove " + Root(mWindow, 250, 50), AwaitLog("target closed")},
                                  MoveTo(250, 200),
                                  {"xdotool mousemove 1000 740", AwaitLog("refuser DragExit"), "xdotool mouseup 1"}})));
  ASSERT_TRUE(TurnUntil([this] { return DragEnded(); })) << Joined(mLog);
  Lines expected = {"target DragEnter", "target DragOver", "refuser DragEnter", "refuser DragExit"};
  if (GetParam() == TargetCloses::kInDragEnter) expected.erase(expected.begin() + 1);
  EXPECT_EQ(expected, Events(DragLines()));
}

INSTANTIATE_TEST_SUITE_P(Closing, ClosingTargetDragTest,
                         ::testing::Values(TargetCloses::kInDragEnter, TargetCloses::kInDragOver,
                                           TargetCloses::kFromAnIdleCall));

// The window closes during the drag: in the target's DragExit, in the
// refuser's DragEnter, in the target's drop, or from an idle call while over
// the target. The drag ends without reaching its panes or its outlines again
// (the native build runs this under ASan).
enum class WindowCloses { kInDragExit, kInTheNextDragEnter, kInDrop, kFromAnIdleCall };

class ClosingWindowDragTest : public InternalDragTest, public ::testing::WithParamInterface<WindowCloses> {
 protected:
  void CloseWindow() {
    if (mWindowClosed) return;
    mWindowClosed = true;
    mTarget = mRefuser = nullptr;
    mWindow->Close();
    mLog.push_back("window closed");
  }
  static gboolean CloseWindowLater(gpointer data) {
    static_cast<ClosingWindowDragTest*>(data)->CloseWindow();
    return FALSE;
  }
};

TEST_P(ClosingWindowDragTest, TheDragEndsWithoutReachingTheClosedWindow) {
  DragLog* target = mDelegates[1].get();
  DragLog* refuser = mDelegates[2].get();
  std::function<void()> probe = target->onDragOver;
  const std::string overTarget = "xdotool mousemove " + Root(mWindow, 250, 50);
  const std::string overRefuser = "xdotool mousemove " + Root(mWindow, 250, 200);
  std::vector<std::string> steps;
  switch (GetParam()) {
    case WindowCloses::kInDragExit:
      target->onDragExit = [this] { CloseWindow(); };
      steps = Steps({Press(), MoveTo(250, 50), {overRefuser, AwaitLog("window closed"), "xdotool mouseup 1"}});
      break;
    case WindowCloses::kInTheNextDragEnter:
      refuser->onDragEnter = [this] { CloseWindow(); };
      steps = Steps({Press(), MoveTo(250, 50), {overRefuser, AwaitLog("window closed"), "xdotool mouseup 1"}});
      break;
    case WindowCloses::kInDrop:
      target->onDrop = [this] { CloseWindow(); };
      steps = Steps({Press(), MoveTo(250, 50), {"xdotool mouseup 1", AwaitLog("window closed")}});
      break;
    case WindowCloses::kFromAnIdleCall:
      target->onDragOver = [this, probe] {
        probe();
        g_idle_add(CloseWindowLater, this);
      };
      steps = Steps({Press(), {overTarget, AwaitLog("window closed"), overRefuser, "xdotool mouseup 1"}});
      break;
  }
  ASSERT_EQ(0, DriveScript(steps)) << Joined(mLog);
  ASSERT_TRUE(TurnUntil([this] { return DragEnded(); })) << Joined(mLog);
  EXPECT_TRUE(std::find(mLog.begin(), mLog.end(), "window closed") != mLog.end()) << Joined(mLog);
}

INSTANTIATE_TEST_SUITE_P(Closing, ClosingWindowDragTest,
                         ::testing::Values(WindowCloses::kInDragExit, WindowCloses::kInTheNextDragEnter,
                                           WindowCloses::kInDrop, WindowCloses::kFromAnIdleCall));

TEST_F(InternalDragTest, FileTypesDecideForFolderItemsEvenWithDropTypes) {
  string name("Text"), creator("ttxt"), type("TEXT"), extensions(".txt");
  RuntimeRegisterFileType(name.Storage(), creator.Storage(), type.Storage(), extensions.Storage());
  mTarget->AddAcceptedFileType(string("Text"));
  const struct {
    const char* file;
    SubPane* target;
  } cases[] = {{"/tmp/notes.txt", mTarget}, {"/tmp/picture.png", nullptr}};
  for (const auto& c : cases) {
    RuntimeObject* item = CreateDragItemForRect(0, 0, 10, 10);
    RuntimeObject* folder = NewFolderItem(string(c.file));
    dragItemFolderItemSetter(item, 0, folder);
    RuntimeUnlockObject(folder);
    EXPECT_EQ(c.target, mWindow->FindDropTarget(260, 60, item)) << c.file;
    // Text beside the file makes the entry acceptable to the drop types.
    string text("x");
    dragItemTextSetter(item, 0, text.Storage());
    EXPECT_EQ(mTarget, mWindow->FindDropTarget(260, 60, item)) << c.file;
    RuntimeUnlockObject(item);
  }
  // A pane with drop types only is no target for a file.
  RuntimeObject* item = CreateDragItemForRect(0, 0, 10, 10);
  RuntimeObject* folder = NewFolderItem(string("/tmp/notes.txt"));
  dragItemFolderItemSetter(item, 0, folder);
  RuntimeUnlockObject(folder);
  EXPECT_EQ(nullptr, mWindow->FindDropTarget(260, 200, item));
  // Outside every pane, and for an item of text in an accepting pane.
  EXPECT_EQ(nullptr, mWindow->FindDropTarget(150, 60, item));
  RuntimeUnlockObject(item);
  EXPECT_EQ(mRefuser, mWindow->FindDropTarget(260, 200, nullptr));
}

}  // namespace
}  // namespace drag
