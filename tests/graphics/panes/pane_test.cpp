// Panes: bounds, the delegate, drawing through a native context, the current
// pane and the death receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../context/measuring_graphics.h"
#include "graphics/panes/Pane.h"
#include "graphics/panes/PaneDelegate.h"
#include "support/AlertCapture.h"

namespace {

// Checks panes through what they report to others: calls on the current pane, death notices,
// alerts and the contexts made for drawing. Logging panes append their calls to one shared list,
// so a single comparison covers both which calls came and their order. The current pane, the
// registered receivers and the native context maker are global, so the tests clear, unregister or
// restore what they set.
std::vector<std::string> gLog;

class LoggingPane : public Pane {
 public:
  explicit LoggingPane(const char* name) : Pane(VQ::Point{1, 2}, VQ::Point{11, 22}), mName(name) {}
  void BecomeCurrent() override { gLog.push_back(mName + ".become"); }
  void AfterBecomeCurrent() override { gLog.push_back(mName + ".after"); }
  void ResignCurrent() override { gLog.push_back(mName + ".resign"); }
  void Draw(Graphics* g) override {
    gLog.push_back(mName + ".draw");
    drawnWith = g;
  }
  Graphics* drawnWith = nullptr;

 private:
  std::string mName;
};

class CurrentPane : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  // The current pane is global, so one left set would get a resign call in the next test.
  void TearDown() override { ClearCurrentPane(); }
};

TEST_F(CurrentPane, ChangesCallResignThenBecomeAndAfter) {
  LoggingPane a("a"), b("b");
  SetCurrentPane(&a);
  // Setting the pane that is already current does nothing, which is why "a.become" appears only
  // once in the log. The second clear below is just as silent.
  SetCurrentPane(&a);
  SetCurrentPane(&b);
  EXPECT_EQ(currentPane, &b);
  ClearCurrentPane();
  ClearCurrentPane();
  EXPECT_EQ(currentPane, nullptr);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.become", "a.after", "a.resign", "b.become", "b.after", "b.resign"}));
}

TEST_F(CurrentPane, DestroyingTheCurrentPaneLeavesNone) {
  auto* a = new LoggingPane("a");
  LoggingPane b("b");
  SetCurrentPane(a);
  // Deleting the current pane clears the global without calling ResignCurrent, so no "a.resign" is
  // logged.
  delete a;
  EXPECT_EQ(currentPane, nullptr);
  SetCurrentPane(&b);  // no resign of the dead pane
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.become", "a.after", "b.become", "b.after"}));
}

class Receiver : public PaneDeathNotificationReceiver {
 public:
  void PaneDied(Pane* pane) override { died.push_back(pane); }
  std::vector<Pane*> died;
};

TEST(PaneDeath, EveryRegistrationIsToldAndRemovedWithItsReceiver) {
  Receiver stays;
  RegisterPaneDeathReceiver(&stays);
  auto* twice = new Receiver;
  RegisterPaneDeathReceiver(twice);
  // Registrations are not merged: a receiver registered twice hears of each death twice, and
  // deleting it removes both entries.
  RegisterPaneDeathReceiver(twice);
  Pane* first = new Pane(VQ::Point{0, 0}, VQ::Point{1, 1});
  delete first;
  EXPECT_EQ(twice->died, (std::vector<Pane*>{first, first}));
  delete twice;
  Pane* second = new Pane(VQ::Point{0, 0}, VQ::Point{1, 1});
  delete second;  // the dead receiver is not called (ASan would see it)
  EXPECT_EQ(stays.died, (std::vector<Pane*>{first, second}));
}

TEST(PaneBounds, WidthAndHeightComeFromTheCorners) {
  struct Case {
    VQ::Point topLeft, bottomRight;
    int width, height;
  };
  // Points are given as v, h, so the first case has width 70 - 20 = 50 and height 40 - 10 = 30.
  // The last case spans the full 16-bit range, and its 65535 shows that the difference is not cut
  // to 16 bits.
  const Case cases[] = {
      {{10, 20}, {40, 70}, 50, 30},
      {{5, 5}, {5, 5}, 0, 0},
      {{40, 70}, {10, 20}, -50, -30},  // inverted rectangles are kept as given
      {{-32768, -32768}, {32767, 32767}, 65535, 65535},
  };
  for (const Case& c : cases) {
    Pane p(c.topLeft, c.bottomRight);
    EXPECT_EQ(p.Width(), c.width);
    EXPECT_EQ(p.Height(), c.height);
    EXPECT_EQ(p.Top(), c.topLeft.v);
    EXPECT_EQ(p.Left(), c.topLeft.h);
    EXPECT_EQ(p.SavedBounds().bottom, c.bottomRight.v);
    EXPECT_EQ(p.TextSize(), 12);
    EXPECT_EQ(p.Delegate(), nullptr);
  }
}

struct NamedDelegate : PaneDelegate {};

TEST(PaneDelegateAttachment, ASecondDelegateIsReportedAndThenTakesOver) {
  Pane p(VQ::Point{0, 0}, VQ::Point{1, 1});
  NamedDelegate first, second;
  AlertCapture alerts;
  p.SetDelegate(&first);
  EXPECT_EQ(alerts.count(), 0u);
  // The alert does not stop the change: the second delegate is attached all the same.
  p.SetDelegate(&second);
  ASSERT_EQ(alerts.count(), 1u);
  EXPECT_EQ(alerts.reports()[0].condition, "not mDelegate");
  // The condition text, source name and line number are fixed parts of the report, so they must
  // stay the same when the pane code moves.
  EXPECT_EQ(alerts.reports()[0].sourceFile, "../Common/ClassLib/pane");
  EXPECT_EQ(alerts.reports()[0].line, 459);
  EXPECT_EQ(p.Delegate(), &second);
  VQ::Rect r{1, 2, 3, 4};
  // The base delegate's hooks are neutral: the rectangle stays as it was, the key is not handled
  // and no parent is preferred.
  second.AdjustHitRect(&p, r);
  EXPECT_EQ(r.right, 4);
  EXPECT_FALSE(second.KeyDown(string("x")));
  EXPECT_EQ(second.GetPreferredParent(&p), nullptr);
}

// A context that reports what it erased and its own deletion.
VQ::Rect gErased{};
int gDeleted = 0;
struct ReportingGraphics : MeasuringGraphics {
  explicit ReportingGraphics(Pane* owner) : MeasuringGraphics(owner) {}
  ~ReportingGraphics() override { ++gDeleted; }
  void EraseRect(const VQ::Rect& r) override { gErased = r; }
};
// Keeps the address of the last context made, so it can be compared with the one Draw received
// after that context has been deleted.
Graphics* gMade = nullptr;
Graphics* MakeReporting(Pane* owner) { return gMade = new ReportingGraphics(owner); }

TEST(PaneDrawing, NewContextsStartFromThePaneFontAndClipToItsBounds) {
  LoggingPane p("p");
  p.SetFontName(string("Serif"));
  p.SetTextSize(9);
  p.SetTextStyleBits(kStyleBold);
  p.Redraw();  // no native maker: nothing drawn
  EXPECT_EQ(p.NewGraphics(), nullptr);
  NativeGraphicsMaker previous = SetNativeGraphicsMaker(&MakeReporting);
  gLog.clear();
  Graphics* g = p.NewGraphics();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->OwnerPane(), &p);
  EXPECT_STREQ(g->TextFont().CString(), "Serif");
  EXPECT_EQ(g->TextSize(), 9);
  EXPECT_EQ(g->StyleBits(), kStyleBold);
  ASSERT_TRUE(g->HasClip());
  EXPECT_TRUE(*g->GetClip() == p.Bounds());
  DeleteGraphics(g);
  // The first context was deleted by the test itself. Counting from here, Redraw and Erase each
  // make and delete one of their own, which gives 2.
  gDeleted = 0;
  p.Redraw();
  EXPECT_EQ(gLog, (std::vector<std::string>{"p.draw"}));
  EXPECT_EQ(p.drawnWith, gMade);
  p.Erase();
  EXPECT_TRUE(gErased == p.Bounds());
  EXPECT_EQ(gDeleted, 2);
  // The maker is global, and other tests expect the one that was installed before.
  SetNativeGraphicsMaker(previous);
}

TEST(PaneDrawing, AContextThatOwnsItsPaneDeletesIt) {
  Receiver receiver;
  RegisterPaneDeathReceiver(&receiver);
  Pane* page = new Pane(VQ::Point{0, 0}, VQ::Point{10, 10});
  Graphics* g = new Graphics(page);
  g->SetOwnsPane(true);
  DeleteGraphics(g);
  // The page is already deleted here; its pointer is only compared, not followed.
  EXPECT_EQ(receiver.died, (std::vector<Pane*>{page}));
  DeleteGraphics(nullptr);
}

}  // namespace
