// The MoviePlayer control on a shown window over a recording back-end: what
// reaches the back-end from the Controller property (kinds 0 to 2 only, the
// value kept either way) and from the bound play and stop actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RecordingMediaPlayer.h"
#include "windows/movies/MovieClasses.h"
#include "windows/movies/RuntimeMedia.h"
#include "windows/x11/views/view_fixture.h"

namespace {

using Calls = std::vector<std::string>;

class MoviePlayerControlTest : public views::ViewFixture {
 protected:
  // A MoviePlayer without a movie, its Controller set before its pane exists.
  RuntimeObject* AddPlayer(RuntimeObject* w, int32_t controller) {
    RuntimeObject* p = ObjectDefinition::NewInstance(GetMoviePlayerDefinition());
    string name("Player");
    stringSetter(p, int32_t(offsetof(ControlObject, name)), name.Storage());
    AsControl(p)->visible = AsControl(p)->enabled = 1;
    VQ::SetRect(&AsControl(p)->bounds, 10, 10, 170, 130);
    MediaControllerSetter(p, 0, controller);
    TestWindowAddControl(w, p);
    mControls.push_back(p);
    return p;
  }
  static int32_t Controller(RuntimeObject* p) { return reinterpret_cast<MoviePlayerObject*>(p)->controller; }
  RecordingMediaPlayers players;
};

TEST_F(MoviePlayerControlTest, OnlyControllerKindsUpTo2ReachTheBackEnd) {
  struct Case {
    int32_t before;
    Calls atCreation;
  } cases[] = {{5, {"Open \"\" paused"}}, {2, {"SetController 2", "Open \"\" paused"}}};
  for (const Case& c : cases) {
    players.calls.clear();
    RuntimeObject* w = NewWindow(100, 100, 200, 150);
    RuntimeObject* p = AddPlayer(w, c.before);
    EXPECT_TRUE(players.calls.empty()) << "no pane, no back-end";
    Show(w);
    EXPECT_EQ(players.calls, c.atCreation) << c.before;
    EXPECT_EQ(Controller(p), c.before);
  }
  RuntimeObject* p = mControls.back();
  players.calls.clear();
  MediaControllerSetter(p, 0, 1);
  EXPECT_EQ(Controller(p), 1);
  MediaControllerSetter(p, 0, 5);
  EXPECT_EQ(Controller(p), 5);
  MediaControllerSetter(p, 0, -1);
  EXPECT_EQ(Controller(p), -1);
  EXPECT_EQ(players.calls, (Calls{"SetController 1"}));
  EXPECT_EQ(players.made, 2);
}

TEST_F(MoviePlayerControlTest, BoundActionsPlayAndStopTheMovie) {
  RuntimeObject* w = NewWindow(100, 100, 200, 150);
  RuntimeObject* p = AddPlayer(w, 0);
  Show(w);
  players.calls.clear();
  struct Case {
    const char* name;
    const char* call;  // nil: no part
  } cases[] = {{"getStopAction", "Stop"}, {"GETPLAYACTION", "Play"}, {"getPauseAction", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    string name(c.name);
    RuntimeObject* part = mediaGetBoundPart(p, name.Storage());
    if (!c.call) {
      EXPECT_EQ(part, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(part, nullptr) << c.name;
    players.calls.clear();
    mediaActionPerformAction(part);
    EXPECT_EQ(players.calls, (Calls{c.call})) << c.name;
    RuntimeUnlockObject(part);
  }
}

// A movie the back-end refuses goes to the platform movie service, which is
// never installed here: the player reports False, keeps no controller, and
// playing and stopping still reach the back-end.
TEST_F(MoviePlayerControlTest, AMovieNoBackEndTakesIsReportedRefused) {
  RuntimeObject* w = NewWindow(100, 100, 200, 150);
  RuntimeObject* p = AddPlayer(w, 0);
  Show(w);
  auto* pane = static_cast<RuntimeMedia*>(AsControl(p)->pane);
  ASSERT_NE(pane, nullptr);
  RuntimeObject* movie = ObjectDefinition::NewInstance(GetMovieDefinition());
  reinterpret_cast<MovieObject*>(movie)->path = string("/tmp/clip.mov").ExtractStringStorage();
  mediaMovieSetter(p, 0, movie);
  RuntimeUnlockObject(movie);
  for (bool takes : {true, false}) {
    players.takesMovies = takes;
    players.calls.clear();
    EXPECT_EQ(pane->LoadMovie(), takes);
    EXPECT_FALSE(pane->OnPlatformService());
    RuntimeMediaPlay(p);
    RuntimeMediaStop(p);
    EXPECT_EQ(players.calls, (Calls{"Open \"/tmp/clip.mov\" paused", "Play", "Stop"})) << takes;
    EXPECT_EQ(mediaMovieControllerGetter(p, 0), 0);
  }
}

}  // namespace
