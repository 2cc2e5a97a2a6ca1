// Drops from another application: the project's GTK peer drags a URI list or
// text onto the host's panes with xdotool, through GTK's real drag protocol.
// File URLs become folder items (escapes decoded, entries in order, a "%00"
// entry skipped), other URI lists and texts become text, and a pane
// registered only for "utxt" is no drop destination at all. A received-data
// call with an info value outside the target table finishes the drop with
// failure. Text arrives as UTF-8 whatever target the source offers it under.
#include "windows/x11/drag/drag_fixture.h"

namespace drag {
namespace {

class DropTest : public DragTest {
 protected:
  void SetUp() override {
    DragTest::SetUp();
    mWindow = new input::LogWindow(&mLog, "drop host", 40, 60, 420, 300);
    input::LogPane* files = AddPane(mWindow, "files", 10, 10, 200, 140);
    files->AddAcceptedFileType(string("????"));
    input::LogPane* text = AddPane(mWindow, "text", 210, 10, 410, 140);
    text->AddAcceptedDropType(string("TEXT"));
    input::LogPane* utxt = AddPane(mWindow, "utxt", 10, 150, 200, 290);
    utxt->AddAcceptedDropType(string("utxt"));
    ASSERT_TRUE(Show(mWindow));
  }

  input::LogWindow* mWindow = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(DropTest, UriListsBecomeFolderItemsOrText) {
  const struct {
    const char* description;
    std::string list;
    Lines drops;
  } cases[] = {
      {"escaped space", "file:///tmp/a%20b\r\n", {"files DropObject file:/tmp/a b action 1"}},
      {"one slash", "file:/tmp/x", {"files DropObject file:/tmp/x action 1"}},
      {"three files",
       "file:///tmp/one\r\nfile:///tmp/two\r\nfile:///tmp/three\r\n",
       {"files DropObject file:/tmp/one | file:/tmp/two | file:/tmp/three action 1"}},
      {"zero byte skipped", "file:///tmp/ok\r\nfile:///tmp/bad%00x\r\n", {"files DropObject file:/tmp/ok action 1"}},
      {"not files", "http://example.invalid/page", {"files DropObject text:http://example.invalid/page action 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(c.drops, DragFromPeer(mWindow, "text/uri-list", c.list, 60, 60));
  }
}

TEST_F(DropTest, TextNeedsTheTextRegistration) {
  const struct {
    const char* target;
    int h, v;
    Lines drops;
  } cases[] = {
      {"text/plain", 300, 60, {"text DropObject text:dropped text action 1"}},
      {"STRING", 300, 60, {"text DropObject text:dropped text action 1"}},
      {"text/plain", 60, 220, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " at " + std::to_string(c.h) + "," + std::to_string(c.v));
    EXPECT_EQ(c.drops, DragFromPeer(mWindow, c.target, "dropped text", c.h, c.v, !c.drops.empty()));
  }
}

// X defines STRING as Latin-1, and GTK sources offer UTF8_STRING, STRING and
// plain text (ASCII with escapes) alike: every drop reads as the same text.
// Plain text keeps its valid UTF-8 sequences; only a byte of none is Latin-1.
TEST_F(DropTest, ForeignTextArrivesAsUtf8) {
  const char* const cafe = "caf\xC3\xA9";
  const struct {
    const char* description;
    const char* targets;
    std::string data;
    const char* text;
  } cases[] = {
      {"Latin-1 STRING", "STRING", "caf\xE9", cafe},
      {"UTF8_STRING", "UTF8_STRING", "caf\xC3\xA9", cafe},
      {"GTK's text targets", "gtk-text", "caf\xC3\xA9", cafe},
      {"plain text in UTF-8", "text/plain", "caf\xC3\xA9", cafe},
      {"plain text of an older program, Latin-1", "text/plain", "caf\xE9", cafe},
      {"plain text in UTF-8 but for one stray byte", "text/plain", "caf\xC3\xA9\xFF!", "caf\xC3\xA9\xC3\xBF!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(Lines{std::string("text DropObject text:") + c.text + " action 1"},
              DragFromPeer(mWindow, c.targets, c.data, 300, 60));
  }
}

std::vector<std::string> gFinishes;

void CountFinish(GdkDragContext*, gboolean success, gboolean del, guint32) {
  gFinishes.push_back(std::string(success ? "success" : "failure") + (del ? " delete" : ""));
}

TEST_F(DropTest, InfoOutsideTheTargetTableFinishesWithFailure) {
  DragFinisher previous = SetDragFinisher(CountFinish);
  SubPane* text = mWindow->ChildAt(1);
  GtkSelectionData selection = {};
  const char bytes[] = "direct";
  selection.data = reinterpret_cast<guchar*>(const_cast<char*>(bytes));
  selection.length = 6;
  selection.format = 8;
  mLog.clear();
  PaneDragDataReceived(text->GetWidget(), nullptr, 5, 6, &selection, 3, 0, text);
  EXPECT_EQ(Lines{"failure"}, gFinishes);
  EXPECT_EQ(Lines{}, DropLines());
  PaneDragDataReceived(text->GetWidget(), nullptr, 5, 6, &selection, 1, 0, text);
  EXPECT_EQ((Lines{"failure", "success"}), gFinishes);
  EXPECT_EQ(Lines{"text DropObject text:direct action 0"}, DropLines());
  EXPECT_EQ(nullptr, GetCurrentDragItem());
  SetDragFinisher(previous);
}

}  // namespace
}  // namespace drag
