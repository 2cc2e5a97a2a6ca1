// When the debugger lets a stopped program go on, the program's front window
// comes forward again over the development side's windows; a hidden front
// window stays hidden.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "runtime/app/WindowHooks.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/core/SocketLayer.h"
#include "support/Desktop.h"
#include "support/XUser.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"
#include "windows/window/WindowServices.h"

// From GDK's X11 header, whose X "Window" type would hide the native window class.
extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);

namespace debugger_front_window_test {

// Checks through a real window manager which window is active after the debugger's RUN. The
// fixture puts a program window on screen and activates a plain GTK window over it. One test then
// stops in the runtime while a thread plays the development side over a local socket; the other
// hands RUN straight to the command dispatcher with the program window hidden. Both compare X
// window ids in decimal, as xdotool prints them. GTK events are handled on the test's own thread,
// so each wait has to pump them between looks.
class ProgramWindow : public Window {
 public:
  // Points are vertical first: top 80, left 60, bottom 280, right 360 make a window 300 wide and
  // 200 high.
  explicit ProgramWindow(const char* title)
      : Window(string(title), VQ::Point{80, 60}, VQ::Point{280, 360}, kWindowDocument, 0, true, 0) {}
};

void Pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// widget->window is null until GTK realizes the widget, so it is tested before GDK is asked.
bool Viewable(GtkWidget* widget) { return widget->window && gdk_window_is_viewable(widget->window); }

std::string Xid(GtkWidget* widget) { return std::to_string(gdk_x11_drawable_get_xid(widget->window)); }

std::string ActiveWindow() {
  // Errors are discarded and trailing newlines cut, so the result compares equal to Xid's bare
  // digits.
  std::string id = xuser::Run("xdotool getactivewindow 2>/dev/null").output;
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

bool ActiveBecomes(const std::string& xid) {
  return xuser::PollUntil(std::chrono::seconds(30), [&] {
    Pump();
    return ActiveWindow() == xid;
  });
}

// The development side on a local path: answers the first stop with RUN,
// then waits for the program to close the connection.
class RunningDevelopmentSide {
 public:
  RunningDevelopmentSide() {
    char folder[] = "/tmp/vqdbgfrontXXXXXX";
    // mkdtemp fills in the X's of the buffer in place, so the folder name is read from it
    // afterwards.
    if (mkdtemp(folder)) mFolder = folder;
    mPath = mFolder + "/debug";
    mListener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", mPath.c_str());
    // Binding and listening finish before the constructor returns, so the program can connect at
    // once, even if the thread has not reached accept yet.
    if (bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(mListener, 1) != 0) {
      close(mListener);
      mListener = -1;
      return;
    }
    // A thread of its own, because the test's thread is held inside RuntimeDebuggerEntry until RUN
    // arrives.
    mThread = std::thread([this] {
      int c = accept(mListener, nullptr, nullptr);
      if (c < 0) return;
      char ch = 0;
      while (read(c, &ch, 1) == 1 && ch != '\r') mFirstLine += ch;
      // RUN goes out only after a whole line, ended by a carriage return, has come in. The loop
      // then discards input until read reports the end of the connection.
      if (write(c, "RUN\r", 4) == 4)
        while (read(c, &ch, 1) == 1) {
        }
      close(c);
    });
  }
  ~RunningDevelopmentSide() {
    // Destroying a std::thread that is still joinable terminates the process; FirstLine may have
    // joined it already.
    if (mThread.joinable()) mThread.join();
    if (mListener >= 0) close(mListener);
    unlink(mPath.c_str());
    rmdir(mFolder.c_str());
  }
  bool Listening() const { return mListener >= 0; }
  const std::string& Path() const { return mPath; }
  // Once the program has closed the connection.
  std::string FirstLine() {
    // The join also makes mFirstLine readable here: the thread that writes it has finished.
    if (mThread.joinable()) mThread.join();
    return mFirstLine;
  }

 private:
  std::string mFolder, mPath, mFirstLine;
  int mListener = -1;
  std::thread mThread;
};

class DebuggerFrontWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The desktop comes first, since gtk_init_check needs a display to connect to.
    ASSERT_TRUE(mDesktop.Start("1024x768x24"));
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    WindowHooks hooks = {};
    InstallWindowServices(&hooks);
    SetWindowHooks(hooks);
  }
  // Closing takes a window out of the chain, so entry 0 is closed until none is left. The hooks
  // stay installed until then.
  void TearDown() override {
    while (GetWindowChainCount() > 0) GetWindowChainEntry(0)->Close();
    SetWindowHooks(WindowHooks{});
    if (mOther) gtk_widget_destroy(mOther);
  }
  // A program window on screen, and another window (the development side's,
  // say) active over it.
  Window* ProgramBehindAnotherWindow() {
    Window* program = new ProgramWindow("program");
    GtkWidget* programWidget = GTK_WIDGET(program->GetGtkWindow());
    if (!xuser::PollUntil(std::chrono::seconds(30), [&] {
          SyncAllWindows();
          Pump();
          return Viewable(programWidget);
        }))
      return nullptr;
    mOther = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(mOther), "development side");
    gtk_window_set_default_size(GTK_WINDOW(mOther), 500, 400);
    gtk_widget_show(mOther);
    if (!xuser::PollUntil(std::chrono::seconds(30), [&] {
          Pump();
          return Viewable(mOther);
        }))
      return nullptr;
    // Activation is a request to the window manager, so the active window is read back before the
    // test relies on it.
    xuser::Run("xdotool windowactivate --sync " + Xid(mOther));
    if (!ActiveBecomes(Xid(mOther))) return nullptr;
    return program;
  }

  Desktop mDesktop;
  GtkWidget* mOther = nullptr;
};

TEST_F(DebuggerFrontWindowTest, RunAfterAStopBringsTheFrontWindowForward) {
  Window* program = ProgramBehindAnotherWindow();
  ASSERT_NE(program, nullptr);
  // The other window is plain GTK and not in the program's window list, so the program's window is
  // still the front one there while the desktop has another active.
  ASSERT_EQ(GetFrontWindow(), program);
  RunningDevelopmentSide side;
  ASSERT_TRUE(side.Listening());
  ASSERT_EQ(InitSocketLayer(), 0);
  SetDebuggerEndpoint(string(side.Path().c_str()), 0);
  RuntimeDebuggerEntry(1);  // stops until the development side's RUN
  // Must precede FirstLine, which joins a thread that waits for this connection to close.
  RuntimeDebuggerShutdown();
  EXPECT_EQ(side.FirstLine(), "BREAK 00000001");
  EXPECT_TRUE(ActiveBecomes(Xid(GTK_WIDGET(program->GetGtkWindow())))) << ActiveWindow();
}

TEST_F(DebuggerFrontWindowTest, RunLeavesAHiddenFrontWindowHidden) {
  Window* program = ProgramBehindAnotherWindow();
  ASSERT_NE(program, nullptr);
  HideWindow(program);
  SyncAllWindows();
  Pump();
  // No socket is involved here: the command is dispatched directly, on this thread.
  EXPECT_EQ(DispatchDebuggerCommand(string("RUN"), string()), 1);
  SyncAllWindows();
  Pump();
  EXPECT_FALSE(program->IsVisible());
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(GTK_WIDGET(program->GetGtkWindow())));
  EXPECT_EQ(ActiveWindow(), Xid(mOther));
}

}  // namespace debugger_front_window_test
