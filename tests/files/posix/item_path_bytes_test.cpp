// The bytes of an item's path: the same text whether they sit in the item or
// in a block of their own, across every change that moves them from one to the other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/posix/ItemPathBytes.h"

namespace {

void ExpectHolds(const ItemPathBytes& path, const std::string& bytes) {
  EXPECT_EQ(std::string(path.View()), bytes);
  EXPECT_EQ(path.size(), bytes.size());
  EXPECT_EQ(path.c_str()[bytes.size()], '\0') << "zero-terminated";
}

TEST(ItemPathBytes, KeepsItsBytesAcrossTheInlineEdge) {
  const size_t kEdge = ItemPathBytes::kInlineBytes;
  for (size_t length : {size_t(0), size_t(1), kEdge - 1, kEdge, kEdge + 1, 3 * kEdge}) {
    SCOPED_TRACE(length);
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += char('a' + i % 26);
    ItemPathBytes path(bytes);
    ExpectHolds(path, bytes);

    path += '/';  // grows past the edge for the lengths at it
    ExpectHolds(path, bytes + "/");
    path.pop_back();
    ExpectHolds(path, bytes);

    ItemPathBytes copy(path);
    copy += 'x';
    ExpectHolds(copy, bytes + "x");
    ExpectHolds(path, bytes);  // the copy has bytes of its own

    if (length > 0) {
      path = path.View().substr(1);  // a part of itself
      ExpectHolds(path, bytes.substr(1));
    }
    path = copy;
    ExpectHolds(path, bytes + "x");
    path = std::string(3 * kEdge + 5, 'L');
    ExpectHolds(path, std::string(3 * kEdge + 5, 'L'));
    path = "/";
    ExpectHolds(path, "/");
    EXPECT_TRUE(path == "/");
  }
}

}  // namespace
