// The purge list: least recently used first, with marking, removal and the
// destructor keeping the list whole.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/memory/PurgableObject.h"

namespace {

class Probe : public purgableObject {
 public:
  bool Purge() override { return false; }
};

std::vector<purgableObject*> OldestToNewest() {
  std::vector<purgableObject*> order;
  for (purgableObject* o = purgableObject::Oldest(); o; o = o->Newer()) order.push_back(o);
  return order;
}

TEST(PurgableObject, MarkUsedMovesAnObjectToTheNewestEnd) {
  Probe a, b, c;
  a.AddToPurgeList();
  b.AddToPurgeList();
  c.AddToPurgeList();
  a.AddToPurgeList();  // already listed: nothing
  EXPECT_EQ(OldestToNewest(), (std::vector<purgableObject*>{&a, &b, &c}));
  a.MarkUsed();
  EXPECT_EQ(purgableObject::Oldest(), &b);
  EXPECT_EQ(OldestToNewest(), (std::vector<purgableObject*>{&b, &c, &a}));
  c.RemoveFromPurgeList();
  c.RemoveFromPurgeList();
  EXPECT_FALSE(c.IsListed());
  EXPECT_EQ(OldestToNewest(), (std::vector<purgableObject*>{&b, &a}));
  EXPECT_EQ(a.Older(), &b);
  {
    Probe d;
    d.AddToPurgeList();
    EXPECT_EQ(purgableObject::Newest(), &d);
  }
  EXPECT_EQ(purgableObject::Newest(), &a);  // the destructor unlinked d
  b.RemoveFromPurgeList();
  a.RemoveFromPurgeList();
  EXPECT_EQ(purgableObject::Oldest(), nullptr);
  EXPECT_EQ(purgableObject::Newest(), nullptr);
}

}  // namespace
