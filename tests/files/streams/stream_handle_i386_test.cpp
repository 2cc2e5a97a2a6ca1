// The handle constructors with a stdio FILE*, which fits the 32-bit handle only
// in the i386 build: the stream reads through it, answers it as its handle of
// kind 2 and closes it with the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/streams/BinaryStream.h"
#include "files/StreamTestSupport.h"
#include "files/TempFolderTest.h"
#include "files/streams/TextStreams.h"
#include "support/StringText.h"

namespace {

class StreamHandleTest : public TempFolderTest {};

TEST_F(StreamHandleTest, AFilePointerIsWrappedAndAnsweredBack) {
  WriteFile("in", std::string("line one\r\n\x00\x00\x00\x07", 14));
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "BinaryStream" : "TextInputStream");
    FILE* file = fopen(Path("in").c_str(), "r");
    ASSERT_NE(file, nullptr);
    int32_t handle = int32_t(reinterpret_cast<intptr_t>(file));
    RuntimeObject* s =
        ObjectDefinition::NewInstance(binary ? GetBinaryStreamDefinition() : GetTextInputStreamDefinition());
    if (binary) {
      BinaryStreamHandleCtor(s, handle, 2);
      EXPECT_EQ(BinaryStreamHandleGetter(s, 2), handle);
      BinaryStreamSetPosition(s, 0, 10);
      EXPECT_EQ(BinaryStreamReadLong(s), 7);
    } else {
      TextInputStreamHandleCtor(s, handle, 2);
      EXPECT_EQ(TextInputStreamHandleGetter(s, 2), handle);
      EXPECT_EQ(TakeText(TextInputStreamReadLine(s, nullptr)), "line one");
    }
    RuntimeUnlockObject(s);  // closes the FILE*
  }
}

}  // namespace
