// Allocations refused around a listbox's rows: the receivers of its
// selection added and told, and its ColumnWidths text cut into the columns'
// expressions, a press on its header found. No exception ever; a refused add
// leaves the list as it was, and every receiver is still told.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/listbox/ColumnLayout.h"
#include "controls/listbox/SelectionReceivers.h"
#include "controls/listbox/WidthExpression.h"
#include "controls/listbox/refusing_allocator.h"

namespace {

struct Receiver {
  int id;
  int locks = 0;
};

// The receivers, what each does when told, and what was told.
struct Receivers {
  std::vector<Receiver*> list;
  std::map<int, std::function<void(Receivers&)>> onTold;
  std::vector<int> told;
  // The list itself, or a view of it read through size() and [] as a list
  // kept elsewhere is.
  struct View {
    const std::vector<Receiver*>* list;
    int32_t size() const { return int32_t(list->size()); }
    Receiver* operator[](size_t i) const { return (*list)[i]; }
  };
  void Tell(bool viewed) {
    auto lock = [](Receiver* r) { r->locks++; };
    auto unlock = [](Receiver* r) { r->locks--; };
    auto tell = [&](Receiver* r) {
      told.push_back(r->id);
      EXPECT_GT(r->locks, 0) << r->id;
      const auto it = onTold.find(r->id);
      if (it != onTold.end()) it->second(*this);
    };
    if (viewed)
      listreceivers::TellEach(View{&list}, lock, unlock, tell);
    else
      listreceivers::TellEach(list, lock, unlock, tell);
  }
  void Remove(Receiver* r) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == r) {
        list.erase(it);
        return;
      }
  }
};

// Told over a copy, or (the copy refused) over the list itself: every
// receiver there when the walk began is told once, whatever the receivers do
// to the list meanwhile; one added meanwhile is told only without the copy.
TEST(ListboxSelectionReceivers, EveryReceiverIsToldOnceWithOrWithoutTheRoomForACopy) {
  Receiver ra{1}, rb{2}, rc{3}, rd{4};
  struct Case {
    const char* shape;
    std::function<void(Receivers&)> onSecond;
    std::vector<int> toldWithCopy, toldWithout;
  };
  const Case cases[] = {
      {"nothing changed", nullptr, {1, 2, 3}, {1, 2, 3}},
      {"the receiver removing itself", [&](Receivers& r) { r.Remove(&rb); }, {1, 2, 3}, {1, 2, 3}},
      {"the receiver removing the first", [&](Receivers& r) { r.Remove(&ra); }, {1, 2, 3}, {1, 2, 3}},
      {"a receiver added", [&](Receivers& r) { r.list.push_back(&rd); }, {1, 2, 3}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases)
    for (bool viewed : {false, true})
      for (bool copy : {true, false}) {
        SCOPED_TRACE(std::string(c.shape) + (copy ? ", with the copy" : ", without it") + (viewed ? ", viewed" : ""));
        Receivers receivers;
        receivers.list = {&ra, &rb, &rc};
        // The walk's own copy is the only allocation refused.
        receivers.list.reserve(8);
        receivers.told.reserve(8);
        if (c.onSecond) receivers.onTold[2] = c.onSecond;
        gGranted = copy ? -1 : 0;
        try {
          receivers.Tell(viewed);
        } catch (...) {
          gGranted = -1;
          ADD_FAILURE() << "an exception";
        }
        gGranted = -1;
        EXPECT_EQ(copy ? c.toldWithCopy : c.toldWithout, receivers.told);
        for (const Receiver* r : {&ra, &rb, &rc, &rd}) EXPECT_EQ(0, r->locks) << r->id;
      }
}

// Without the room for a copy, receivers that each move themselves to the end
// of the list when told: the walk ends once each was told, instead of taking
// them in turn forever (a tell past the room kept for the log throws here).
TEST(ListboxSelectionReceivers, ReceiversPuttingThemselvesBackEndTheWalk) {
  Receiver receivers[3] = {{1}, {2}, {3}};
  for (size_t moving : {size_t(2), size_t(3)})
    for (bool viewed : {false, true}) {
      SCOPED_TRACE(std::to_string(moving) + " moving" + (viewed ? ", viewed" : ""));
      Receivers r;
      r.list = {&receivers[0], &receivers[1], &receivers[2]};
      r.list.reserve(8);
      r.told.reserve(8);
      for (size_t i = 3 - moving; i < 3; ++i) {
        Receiver* self = &receivers[i];
        r.onTold[self->id] = [self](Receivers& all) {
          all.Remove(self);
          all.list.push_back(self);
        };
      }
      gGranted = 0;
      try {
        r.Tell(viewed);
      } catch (...) {
        gGranted = -1;
        ADD_FAILURE() << "an exception: the walk went on";
      }
      gGranted = -1;
      EXPECT_EQ((std::vector<int>{1, 2, 3}), r.told);
      for (const Receiver& one : receivers) EXPECT_EQ(0, one.locks) << one.id;
    }
}

TEST(ListboxSelectionReceivers, AReceiverWithoutRoomIsNotAddedNorKept) {
  std::vector<Receiver*> list;
  Receiver receivers[6] = {{0}, {1}, {2}, {3}, {4}, {5}};
  auto lock = [](Receiver* r) { r->locks++; };
  for (Receiver& r : receivers) {
    const size_t before = list.size();
    // Refused whenever the list must grow.
    gGranted = 0;
    bool added = false;
    try {
      added = listreceivers::Add(list, &r, lock);
    } catch (...) {
      gGranted = -1;
      ADD_FAILURE() << "an exception";
    }
    gGranted = -1;
    if (!added) {
      EXPECT_EQ(before, list.size()) << r.id;
      EXPECT_EQ(0, r.locks) << r.id;
      ASSERT_TRUE(listreceivers::Add(list, &r, lock)) << r.id;
    }
    EXPECT_EQ(before + 1, list.size()) << r.id;
    EXPECT_EQ(&r, list.back()) << r.id;
    EXPECT_EQ(1, r.locks) << r.id;
  }
}

std::vector<std::string> Texts(const std::vector<string>& expressions) {
  std::vector<std::string> texts;
  for (const string& e : expressions) texts.push_back(e.IsEmpty() ? std::string() : std::string(e.CString()));
  return texts;
}

// The ColumnWidths text cut for the columns there are; refused, none is had
// and nothing is thrown.
TEST(ListboxColumnWidths, TheTextIsCutIntoEveryColumnsExpressionOrNone) {
  struct Case {
    const char* text;
    int32_t columns;
    std::vector<std::string> expressions;
  };
  const Case cases[] = {
      {"", 2, {"1*", "1*"}},
      {"80, 25% ,2*", 3, {"80", "25%", "2*"}},
      {"80,,", 3, {"80", "", "1*"}},
      {"80", 3, {"80", "1*", "1*"}},
      {" 10 , 20 , 30 , 40", 2, {"10", "20"}},
      {"   ", 1, {""}},
      {"5", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<string> expressions;
    ASSERT_TRUE(SplitColumnWidths(c.text, c.columns, &expressions));
    EXPECT_EQ(c.expressions, Texts(expressions));
    std::vector<string> refused;
    gGranted = 0;
    bool split = true;
    try {
      split = SplitColumnWidths(c.text, c.columns, &refused);
    } catch (...) {
      gGranted = -1;
      ADD_FAILURE() << "an exception";
    }
    gGranted = -1;
    if (c.columns > 0) EXPECT_FALSE(split);
    if (!split) EXPECT_TRUE(refused.empty());
  }
}

// A press on the header is found without any room, on a button, on a
// divider, past the columns: the same answers with every allocation refused.
TEST(ListboxHeader, APressIsFoundWithoutRoom) {
  ColumnLayout layout(303);
  layout.SetListArea(1, 301);
  layout.SetColumnCount(4);
  const char* widths[] = {"100", "100", "0", "*"};
  for (int32_t c = 0; c < 4; c++) layout.SetWidthExpression(c, string(widths[c]));
  layout.SetColumnsUserResizable(true);
  for (int32_t x = -5; x < 310; x++) {
    bool onDivider = false, onDividerRefused = true;
    const int32_t column = layout.HeaderHitTest(x, 5, 0, 20, &onDivider);
    int32_t refused = -2;
    gGranted = 0;
    try {
      refused = layout.HeaderHitTest(x, 5, 0, 20, &onDividerRefused);
    } catch (...) {
      gGranted = -1;
      ADD_FAILURE() << "an exception at " << x;
    }
    gGranted = -1;
    EXPECT_EQ(column, refused) << x;
    EXPECT_EQ(onDivider, onDividerRefused) << x;
  }
}

}  // namespace
