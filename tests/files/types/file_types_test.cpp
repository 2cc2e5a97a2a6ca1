// The file-type registry: lookups by file name, lists of type names, codes and
// extensions, over types registered as compiled code registers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/types/FileTypes.h"
#include "runtime/memory/FileHandle.h"
#include "runtime/support/FileStreams.h"

namespace {

// One row of registration data, in the order RuntimeRegisterFileType takes it. Several extensions
// are separated by semicolons.
struct Type {
  const char* name;
  const char* creator;
  const char* type;
  const char* extensions;
};

// The registry is shared by the whole process. Tests therefore register what they need, and
// TearDown removes entries from the front until none is left, so no type leaks into the next test.
class FileTypes : public ::testing::Test {
 protected:
  void Register(std::initializer_list<Type> types) {
    for (const Type& t : types)
      RuntimeRegisterFileType(string(t.name).Storage(), string(t.creator).Storage(), string(t.type).Storage(),
                              string(t.extensions).Storage());
  }
  void TearDown() override {
    while (FileTypeEntry* e = FirstFileType()) RuntimeDeregisterFileType(e->name.Storage());
  }
  // Follows the next links from the first entry, so the result also shows the order of
  // registration.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (FileTypeEntry* e = FirstFileType(); e; e = e->next) names.emplace_back(e->name.CString());
    return names;
  }
};

// The temporary string lives until its text has been copied into the returned std::string, so the
// pointer from CString stays valid long enough.
std::string TypeOf(const char* fileName) { return FileTypeForName(string(fileName)).CString(); }

// The extension has to stand at the end of the name: "notes.txt.bak" contains ".txt" but gets no
// type. No match answers an empty string.
TEST_F(FileTypes, NameATypeByItsExtensionCaseBlind) {
  Register({{"Text", "ttxt", "TEXT", ".txt;.text"}, {"Image", "????", "PNGf", ".png"}});
  struct Case {
    const char* file;
    const char* type;
  } cases[] = {
      {"notes.TXT", "Text"}, {"/tmp/a b.text", "Text"}, {"x.png", "Image"},
      {"txt", ""},           // shorter than the extension
      {"notes.txt.bak", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOf(c.file), c.type) << c.file;
}

// Two types claim ".a", and the earlier one answers. Removing it lets the later one through, so a
// duplicate extension is accepted and merely hidden.
TEST_F(FileTypes, TheFirstRegistrationWinsUntilDeregistered) {
  Register({{"A", "", "", ".a"}, {"B", "", "", ".a"}, {"C", "", "", ".c"}});
  EXPECT_EQ(TypeOf("x.a"), "A");
  RuntimeDeregisterFileType(string("a").Storage());  // names compare case-blind
  EXPECT_EQ(TypeOf("x.a"), "B");
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));

  // Registered again, A goes to the end of the list, giving B, C, A, D. Removing C from the middle
  // must relink its neighbours, and removing an unknown name changes nothing.
  Register({{"A", "", "", ".a"}, {"D", "", "", ""}});
  RuntimeDeregisterFileType(string("C").Storage());
  RuntimeDeregisterFileType(string("Nope").Storage());
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A", "D"})) << "the others stay in their order";
  EXPECT_EQ(TypeOf("D"), "") << "no extensions match nothing";
}

TEST_F(FileTypes, TypeListsMatchByNameOrByCode) {
  Register({{"Text", "ttxt", "TEXT", ".txt"}});
  uint32_t text = MacTypeCode(string("TEXT"));
  uint32_t pict = MacTypeCode(string("PICT"));
  struct Case {
    const char* list;
    const char* file;
    uint32_t code;
    bool matches;
  } cases[] = {
      {"????", "anything", pict, true},      {"TEXT", "a.bin", text, true},
      {"TEXT", "a.bin", pict, false},        {"Text", "a.TXT", pict, true},
      {"Nope;Text", "a.txt", pict, true},    {"Text", "a.bin", text, false},
      {"", "a.txt", text, false},            {"TEX", "a.bin", MacTypeCode(string("TEX")), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileMatchesTypeList(string(c.list), string(c.file), c.code), c.matches) << c.list << " " << c.file;

  SimpleVector<FileTypeEntry*> found;
  // Unknown names are skipped and names compare case-blind. A type listed twice is found twice, so
  // callers must expect duplicates.
  FileTypesForList(string("Text;Nope;text"), &found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], FirstFileType());
  EXPECT_EQ(found[1], FirstFileType());
  FileTypesForList(string("Nope"), &found);
  EXPECT_EQ(found.size(), 0u) << "the vector is emptied first";
}

// MacTypeCode packs the first four characters with the first in the highest byte and fills up with
// zeros: "ab" gives 61 62 00 00. The codes of a registered entry are filled up with spaces, 61 62
// 20 20, so a short code differs between the two.
TEST_F(FileTypes, FourCharacterCodes) {
  EXPECT_EQ(MacTypeCode(string("ab")), 0x61620000u);
  EXPECT_EQ(MacTypeCode(string("TEXTS")), 0x54455854u);
  EXPECT_EQ(MacTypeCode(string()), kAnyFileType);
  Register({{"Short", "ab", "ab", ".s"}, {"Blank", "", "", ".b"}});
  EXPECT_EQ(FirstFileType()->TypeCode(), 0x61622020u);
  EXPECT_EQ(FirstFileType()->CreatorCode(), 0x61622020u);
  EXPECT_EQ(FirstFileType()->next->TypeCode(), kAnyFileType);

  FileTypeEntry made;
  // The creator code comes before the type code in this call.
  made.Init(string("Made"), string(".m"), 0x74747874, 0x54455854, nullptr);
  EXPECT_EQ(std::string(made.macType.CString(), 4), "TEXT");
  EXPECT_EQ(made.CreatorCode(), 0x74747874u);
}

TEST_F(FileTypes, MacTypesOfAListAreDistinctAndStopAtAnyType) {
  Register({{"Text", "", "TEXT", ".txt"}, {"Other", "", "TEXT", ".o"}});
  struct Case {
    const char* list;
    const char* codes;
    bool any;
  } cases[] = {
      {"Text;Other;PICT;TEXT", "TEXTPICT", false},
      {"PICT;????;JPEG", "PICT", true},
      {"toolong;abc", "", false},
  };
  for (const Case& c : cases) {
    string codes;
    bool any = false;
    MacTypesForList(string(c.list), &codes, &any);
    EXPECT_EQ(std::string(codes.CString()), c.codes) << c.list;
    EXPECT_EQ(any, c.any) << c.list;
  }
}

TEST_F(FileTypes, AllExtensionsJoinsEveryEntry) {
  Register({{"Text", "", "", ".txt;.text"}, {"Image", "", "", ".png"}});
  // The text starts non-empty to show that extensions are appended to it. Each one is followed by
  // a semicolon, the last included.
  string text("x;");
  int32_t count = 1;
  AllExtensions(&text, &count);
  EXPECT_EQ(std::string(text.CString()), "x;.txt;.text;.png;");
  EXPECT_EQ(count, 3);
}

TEST_F(FileTypes, AStoredListIsAppended) {
  Register({{"First", "", "", ".f"}});
  FileHandle bytes;
  FileOutputStream out{&bytes, kEncodingUTF8};
  // The stored form is a count followed by four strings for each entry: name, creator, type and
  // extensions.
  out.WriteVarInt(2);
  for (const char* text : {"Text", "ttxt", "TEXT", ".txt", "Image", "????", "PNGf", ".png"}) out.WriteString(string(text));
  // Writing left the position at the end, so it is set back before the same bytes are read.
  bytes.SetPosition(0);
  FileInputStream in(kEncodingUTF8);
  in.mechanism = &bytes;
  ASSERT_TRUE(ReadFileTypeList(&in));
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Text", "Image"}));
  EXPECT_EQ(TypeOf("a.png"), "Image");
  EXPECT_EQ(FirstFileType()->next->TypeCode(), MacTypeCode(string("TEXT")));

  // Cut short inside the second entry: the first stays registered.
  FileHandle cut;
  FileOutputStream partial{&cut, kEncodingUTF8};
  partial.WriteVarInt(2);
  // The count promises two entries, but the data stops after the second one's name. The read
  // fails, "Lost" is not registered, and "Cut" is not rolled back.
  for (const char* text : {"Cut", "", "", ".c", "Lost"}) partial.WriteString(string(text));
  cut.SetPosition(0);
  FileInputStream cutIn(kEncodingUTF8);
  cutIn.mechanism = &cut;
  EXPECT_FALSE(ReadFileTypeList(&cutIn));
  EXPECT_EQ(Names().back(), "Cut");

  FileHandle negative;
  FileOutputStream minus{&negative, kEncodingUTF8};
  // A negative count makes the read fail.
  minus.WriteVarInt(-1);
  negative.SetPosition(0);
  FileInputStream negativeIn(kEncodingUTF8);
  negativeIn.mechanism = &negative;
  EXPECT_FALSE(ReadFileTypeList(&negativeIn));
}

// A semicolon ends an item, so "a;bc;" has two items and no empty third one, while ";;x" starts
// with two empty items. An empty list has none.
TEST(FileTypeLists, ItemsSplitAtSemicolons) {
  struct Case {
    const char* list;
    std::vector<std::string> items;
  } cases[] = {
      {"a;bc;", {"a", "bc"}}, {";;x", {"", "", "x"}}, {"", {}}, {"one", {"one"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    // The position carries the scan from one call to the next and has to start at 0 for each list.
    int32_t position = 0;
    string item;
    while (NextListItem(string(c.list), &position, &item)) items.emplace_back(item.CString());
    EXPECT_EQ(items, c.items) << c.list;
  }
}

// A name that already ends in any listed extension stays as it is, compared case-blind. Otherwise
// the old extension is replaced, and a leading dot as in ".profile" does not begin one. The result
// is held to maxLength by shortening the name: with a limit of 8, ".txt" takes 4 and leaves "abcd"
// of "abcdefgh".
TEST(FileTypeExtensions, AddedWhenMissing) {
  struct Case {
    const char* name;
    const char* list;
    const char* extension;
    int32_t maxLength;
    const char* result;
    bool changed;
  } cases[] = {
      {"report.doc", "txt", "txt", 1024, "report.txt", true},
      {"report.TXT", "txt", "txt", 1024, "report.TXT", false},
      {".profile", "txt", "txt", 1024, ".profile.txt", true},
      {"report", "txt;text", "txt", 1024, "report.txt", true},
      {"report.text", "txt;text", "txt", 1024, "report.text", false},
      {"report.doc", "txt", "", 1024, "report.doc", false},
      {"abcdefgh", "txt", "txt", 8, "abcd.txt", true},
      // An extension declared with its dot gets no second one.
      {"report.doc", ".txt", ".txt", 1024, "report.txt", true},
      {"report.txt", ".txt", ".txt", 1024, "report.txt", false},
  };
  for (const Case& c : cases) {
    string name(c.name);
    EXPECT_EQ(AddExtensionIfMissing(&name, string(c.list), string(c.extension), c.maxLength), c.changed) << c.name;
    EXPECT_EQ(std::string(name.CString()), c.result) << c.name;
  }
}

}  // namespace
