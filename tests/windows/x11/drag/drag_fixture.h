// Drag-and-drop tests over the input tests' real windows: panes whose delegate
// logs the drag events and describes the drag item it is given, and xdotool
// scripts run in the background while this process keeps turning its loop
// (a drag holds the loop inside the pane's mouse-down).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "files/items/FolderItem.h"
#include "support/GtkPeer.h"
#include "windows/drag/DragAndDrop.h"
#include "windows/drag/DragItem.h"
#include "windows/x11/input/input_fixture.h"

namespace drag {

using input::Log;

// The entries of the drag item from its current one on, as the application
// reads them: "text:..." or "file:<path>", joined by " | ".
inline std::string Describe(RuntimeObject* item) {
  std::string out;
  if (!item) return "nil";
  do {
    if (!out.empty()) out += " | ";
    if (RuntimeObject* folder = dragItemFolderItemGetter(item, 0)) {
      FolderItemImp* imp = FolderItemGetImp(folder);
      out += "file:" + std::string(imp ? imp->AbsolutePath().CString() : "?");
      RuntimeUnlockObject(folder);
    } else {
      stringStorage* text = dragItemTextGetter(item, 0);
      out += "text:" + std::string(stringStorage::CString(text), size_t(stringStorage::Length(text)));
      stringStorage::RemoveReference(text);
    }
  } while (DragItemNextItem(item));
  return out;
}

class DragLog : public PaneDelegate {
 public:
  DragLog(Log* log, const char* name) : mLog(log), mName(name) {}
  void DropObject(Pane*, int h, int v) override {
    RuntimeObject* item = GetCurrentDragItem();
    mLog->push_back(mName + " DropObject " + Describe(item) + " action " + std::to_string(DragItemAction(item)));
    if (onDrop) onDrop();
  }
  bool DragEnter(DragItem*) override {
    mLog->push_back(mName + " DragEnter");
    if (onDragEnter) onDragEnter();
    return refuses;
  }
  void DragExit(DragItem*) override {
    mLog->push_back(mName + " DragExit");
    if (onDragExit) onDragExit();
  }
  bool DragOver(int, int, DragItem*) override {
    if (mLog->empty() || mLog->back() != mName + " DragOver") mLog->push_back(mName + " DragOver");
    if (onDragOver) onDragOver();
    return false;
  }
  bool refuses = false;
  std::function<void()> onDragEnter;
  std::function<void()> onDragOver;
  std::function<void()> onDragExit;
  std::function<void()> onDrop;

 private:
  Log* mLog;
  std::string mName;
};

class DragTest : public input::InputTest {
 protected:
  void SetUp() override {
    input::InputTest::SetUp();
    InstallInternalDragSeams();
    mMirror = g_timeout_add(20, MirrorLog, this);
  }
  void TearDown() override {
    g_source_remove(mMirror);
    unlink(mLogFile.c_str());
    input::InputTest::TearDown();
  }
  // A pane over a drawing area (a GdkWindow of its own) with a logging delegate.
  input::LogPane* AddPane(Window* window, const char* name, int left, int top, int right, int bottom,
                          DragLog** delegate = nullptr) {
    auto* pane = new input::LogPane(&mLog, name, window, left, top, right, bottom, input::Widget::kFocusable);
    mDelegates.push_back(std::make_unique<DragLog>(&mLog, name));
    DragLog* log = mDelegates.back().get();
    pane->SetDelegate(log);
    if (delegate) *delegate = log;
    return pane;
  }
  static void TurnOnce() {
    while (gtk_events_pending()) gtk_main_iteration();
  }
  // Runs the xdotool commands (joined by " && ") in the background while turning.
  static int DriveWhileTurning(const std::string& commands) {
    std::string output;
    return RunWhileTurning(commands, TurnOnce, &output);
  }
  // Runs a script of the user's steps in the background while turning: shell
  // lines, among them AwaitLog's. A drag holds this process in its own loop
  // inside a mouse-down, so the script cannot be driven from here step by
  // step; it waits on the log instead, which the loop's turns write to a file
  // (the drag's loop included). The status is the script's: a step that failed
  // or a wait that timed out ends it, saying which on the standard error.
  int DriveScript(const std::vector<std::string>& steps) const {
    std::string script = "set -e\n"
                         "await() {\n"
                         "  n=0\n"
                         "  until grep -qxE -e \"$1\" '" + mLogFile + "' 2>/dev/null; do\n"
                         "    n=$((n + 1))\n"
                         "    if [ $n -ge 1200 ]; then echo \"after a minute the log still shows no line $1\" >&2; exit 1; fi\n"
                         "    sleep 0.05\n"
                         "  done\n"
                         "}\n";
    for (const std::string& step : steps) script += step + "\n";
    return DriveWhileTurning(script);
  }
  // A script step that waits until a line of the log matches the extended
  // regular expression (as a whole; without single quotes).
  static std::string AwaitLog(const std::string& pattern) { return "await '" + pattern + "'"; }
  // The log lines that mention drags and drops, in order.
  std::vector<std::string> DragLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : mLog)
      if (line.find("Drag") != std::string::npos || line.find("Drop") != std::string::npos ||
          line.find("outline") != std::string::npos || line.find("highlight") != std::string::npos)
        lines.push_back(line);
    return lines;
  }
  // Counts the ends of drags over this process's windows, whatever GTK then
  // makes of them: a source whose drag no place here accepts leaves at the
  // button's release instead of dropping, and a drop onto a place that is no
  // destination logs nothing; either end is the sign that nothing will come.
  static inline int sDragEnds = 0;
  static void CountDragEnds(GdkEvent* event, gpointer) {
    if (event->type == GDK_DROP_START || event->type == GDK_DRAG_LEAVE) ++sDragEnds;
    gtk_main_do_event(event);
  }
  // The peer drags the data under the targets onto the content point; the
  // drop lines logged, once the expected one came, or once the drop reached
  // this process where none is expected. Each step waits until the drag has
  // taken the last: the peer's drag has begun before the pointer leaves its
  // window (a drag that begins later starts where the pointer already rests,
  // and no motion takes it over this window), and this window has answered
  // the drag's position before the pointer moves on or the button goes up (a
  // release before the answer cancels the drag).
  std::vector<std::string> DragFromPeer(Window* window, const char* targets, const std::string& data, int h, int v,
                                        bool dropExpected = true) {
    mLog.clear();
    sDragEnds = 0;
    gdk_event_handler_set(CountDragEnds, nullptr, nullptr);
    GtkPeer peer({"drag-source", targets, data});
    EXPECT_TRUE(peer.Start());
    EXPECT_TRUE(peer.WaitReady(TurnOnce));
    std::string id = xuser::WaitForWindow("^peer source$", std::chrono::seconds(20));
    xuser::Rect source;
    EXPECT_TRUE(xuser::WindowGeometry(id, &source));
    std::string from = std::to_string(source.x + 60) + " " + std::to_string(source.y + 60);
    std::string near = std::to_string(source.x + 70) + " " + std::to_string(source.y + 75);
    // How many lines the peer said that begin with the words.
    auto said = [&peer](const std::string& words) {
      std::istringstream lines(peer.Output());
      size_t count = 0;
      for (std::string line; std::getline(lines, line);) count += line.compare(0, words.size(), words) == 0;
      return count;
    };
    auto statuses = [&] { return said("status "); };
    auto moveAndAwaitAnswer = [&](const std::string& to) {
      size_t before = statuses();
      EXPECT_EQ(0, DriveWhileTurning("xdotool mousemove " + to));
      EXPECT_TRUE(peer.WaitFor([&] { return peer.Poll(), statuses() > before; }, TurnOnce))
          << "no answer to the drag's position at " << to << "; the peer said:\n" << peer.Output();
    };
    EXPECT_EQ(0, DriveWhileTurning("xdotool mousemove --sync " + from + " mousedown 1 mousemove " + near));
    EXPECT_TRUE(peer.WaitFor([&] { return peer.Poll(), said("drag-begin") > 0; }, TurnOnce))
        << "the peer's drag did not begin; it said:\n" << peer.Output();
    moveAndAwaitAnswer(Root(window, h, v));
    moveAndAwaitAnswer(Root(window, h + 3, v + 3));
    EXPECT_EQ(0, DriveWhileTurning("xdotool mouseup 1"));
    EXPECT_TRUE(TurnUntil([&] { return dropExpected ? !DropLines().empty() : sDragEnds > 0; }));
    for (int i = 0; i < 20; ++i) TurnOnce(), g_usleep(20000);
    gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(gtk_main_do_event), nullptr, nullptr);
    return DropLines();
  }
  std::vector<std::string> DropLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : mLog)
      if (line.find("DropObject") != std::string::npos) lines.push_back(line);
    return lines;
  }
  // The panes' delegates, kept until the windows are gone.
  std::vector<std::unique_ptr<DragLog>> mDelegates;
  std::string mLogFile = "/tmp/vq-drag-log-" + std::to_string(getpid());

  static std::string Root(Window* w, int h, int v) {
    int x = 0, y = 0;
    ContentToRoot(w, h, v, &x, &y);
    return std::to_string(x) + " " + std::to_string(y);
  }

 private:
  // Writes the log to its file when it changed, whole, under a temporary name
  // first: a reader sees the last whole log.
  static gboolean MirrorLog(gpointer data) {
    auto* self = static_cast<DragTest*>(data);
    if (self->mLog.size() == self->mMirrored.size() &&
        (self->mLog.empty() || self->mLog.back() == self->mMirrored.back()))
      return TRUE;
    self->mMirrored = self->mLog;
    std::string text;
    for (const std::string& line : self->mLog) text += line + "\n";
    std::string temporary = self->mLogFile + ".new";
    if (FILE* f = fopen(temporary.c_str(), "w")) {
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
      rename(temporary.c_str(), self->mLogFile.c_str());
    }
    return TRUE;
  }
  guint mMirror = 0;
  Log mMirrored;
};

}  // namespace drag
