// The FolderItem class's entry points on real files: the constructors, 1-based
// items, children, four-character codes, the kept error code, SaveInfo through
// the class, paths for native callers, and permissions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "files/items/FolderItem.h"
#include "files/items/FolderItemEntries.h"
#include "files/FolderItemTestSupport.h"
#include "files/items/Permissions.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/support/ChildProcess.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"

namespace {

// Exercises the FolderItem and permissions entry points, mostly on real files in a folder made
// afresh for each test. Paths go in as UTF-8 runtime strings, the resulting objects sit in Held so
// that their references are dropped at scope end, and results are read back through the getters or
// straight from the file system. Raised exceptions and alerts are collected by capture objects,
// which must exist before the calls they observe.
string Text(const std::string& s) { return string(s.data(), uint32_t(s.size()), kEncodingUTF8); }


// Creation and construction are separate steps: NewInstance gives an item without a path, and the
// constructor call fills it. The item comes back even when the constructor raised, so a test of
// bad input must look at the captured raises. The caller owns the returned reference. In the tests
// below, mode 0 takes a plain path, 1 a shell path and 2 a file URL.
RuntimeObject* Constructed(const std::string& path, int32_t mode = 0) {
  RuntimeObject* item = ObjectDefinition::NewInstance(GetFolderItemDefinition());
  string text = Text(path);
  FolderItemPathCtor(item, text.Storage(), mode);
  return item;
}

class FolderItemClass : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/vq-folderitem-XXXXXX";
    mDir = mkdtemp(templ);
  }
  void TearDown() override {
    int status, error;
    ChildProcess::Run({"rm", "-rf", mDir}, &status, &error);
  }
  std::string Path(const std::string& name) const { return mDir + "/" + name; }
  void Touch(const std::string& name) const { std::ofstream(Path(name)) << "x"; }
  // The mask keeps the permission bits and the three special bits and drops the file type, so a
  // regular file's 0100640 compares as 0640. A file that cannot be examined gives 0.
  mode_t ModeOf(const std::string& name) const {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  std::string mDir;
};

TEST_F(FolderItemClass, PathConstructorAcceptsNewFilesAndRaisesForMissingFolders) {
  RaiseCapture raises;
  // Only the containing folder has to exist; a missing last component is how a new file is named.
  Held created(Constructed(Path("newfile")));
  EXPECT_EQ(PathOf(created), Path("newfile"));
  EXPECT_FALSE(fileExistsGetter(created, 0));
  Held missing(Constructed("/no/such/dir/f"));
  Held shell(Constructed("tmp/x", 1));
  Held backslash(Constructed(Path("a\\ b"), 1));
  // Four constructions, two raises: the missing folder comes first and the relative shell path
  // second, which the indexes below rely on. The assertion stops the test before it indexes a
  // shorter list.
  ASSERT_EQ(raises.count(), 2u);
  EXPECT_EQ(raises.raised()[0].className, "UnsupportedFormatException");
  EXPECT_EQ(raises.raised()[0].message, "The path passed into new FolderItem was invalid");
  EXPECT_EQ(raises.raised()[1].message, "Passing non-absolute shell paths is not currently supported");
  // Shell escapes are not undone: the name holds the backslash.
  EXPECT_EQ(Adopted(fileNameGetter(backslash, 0)), "a\\ b");
  Held url(Constructed("file://" + Path("a%20b"), 2));
  EXPECT_EQ(PathOf(url), Path("a b"));
}

TEST_F(FolderItemClass, CopyConstructorClonesAndRefusesNil) {
  RaiseCapture raises;
  Held source(Constructed(Path("s")));
  Held copy(ObjectDefinition::NewInstance(GetFolderItemDefinition()));
  FolderItemCopyCtor(copy, source);
  EXPECT_EQ(PathOf(copy), Path("s"));
  // Equal paths are not enough: the copy must hold an implementation object of its own instead of
  // sharing the source's.
  EXPECT_NE(FolderItemGetImp(copy), FolderItemGetImp(source));
  FolderItemCopyCtor(copy, nullptr);
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"NilObjectException"});
}

TEST_F(FolderItemClass, ItemsCountFromOneAndChildrenOfFilesAreNil) {
  Touch("only");
  Held folder(Constructed(mDir));
  ASSERT_EQ(fileCountGetter(folder, 0), 1);
  // With one entry in the folder, 1 is the sole valid index; 0 and 2 lie just outside and give
  // nil.
  Held first(FolderItemItem(folder, 1)), none(FolderItemItem(folder, 0)), past(FolderItemItem(folder, 2));
  EXPECT_EQ(PathOf(first), Path("only"));
  EXPECT_EQ(none.object, nullptr);
  EXPECT_EQ(past.object, nullptr);
  string name = Text("x");
  Held ofFile(FolderChild(first, name.Storage()));
  EXPECT_EQ(ofFile.object, nullptr);
  for (int32_t code : {0x6465736B, 0x74727368, 0x656D7074, 0x74656D70}) {
    Held found(folderFindFolder(folder, code));
    EXPECT_EQ(found.object, nullptr) << std::hex << code;
  }
  Held parent(folderParentGetter(first, 0));
  // A folder's absolute path ends in a slash, while mDir is stored without one.
  EXPECT_EQ(PathOf(parent), mDir + "/");
}

TEST_F(FolderItemClass, LastErrorCodeSurvivesSuccessesUntilAssigned) {
  Held item(Constructed(Path("missing")));
  // Deleting a missing file fails with ENOENT, which is 2. The successful folder creation that
  // follows must leave that code in place, so callers have to assign 0 before they can tell a new
  // failure from an old one.
  FolderItemDelete(item);
  EXPECT_EQ(FolderItemGetLastError(item, 0), 2);
  FolderItemCreateAsFolder(item);
  EXPECT_TRUE(fileDirectoryGetter(item, 0));
  EXPECT_EQ(FolderItemGetLastError(item, 0), 2);
  FolderItemSetLastError(item, 0, 0);
  EXPECT_EQ(FolderItemGetLastError(item, 0), 0);
  RaiseCapture raises;
  FolderItemSetLastError(nullptr, 0, 1);
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"NilObjectException"});
}

// Records the code a setter passes, as the implementation sees it.
class CodeRecorder : public FolderItemImp {
 public:
  bool SetMacType(uint32_t code) override {
    type = code;
    return true;
  }
  // The first character sits in the highest byte: 54 45 58 54 reads back as "TEXT" at the end of
  // the test below.
  uint32_t MacType() override { return 0x54455854; }
  uint32_t type = 0;
};

// Codes are always four bytes: "ab" becomes 61 62 20 20, and "abcdef" is cut after its fourth
// character.
TEST(FolderItemCodes, ShortTextsArePaddedWithSpaces) {
  auto* recorder = new CodeRecorder;
  Held item(NewFolderItemWithImp(recorder));
  const struct {
    const char* text;
    uint32_t code;
  } cases[] = {{"ab", 0x61622020}, {"abc", 0x61626320}, {"abcdef", 0x61626364}};
  for (const auto& c : cases) {
    string text(c.text);
    fileMacTypeSetter(item, 0, text.Storage());
    EXPECT_EQ(recorder->type, c.code) << c.text;
  }
  EXPECT_EQ(Adopted(fileMacTypeGetter(item, 0)), "TEXT");
}

// A zero byte would end the path early, so the item would act on another file than
// the one it names: no path type gives an item for such a text.
TEST_F(FolderItemClass, AZeroByteInAPathGivesNoItem) {
  Touch("victim");
  // Built by count because a std::string made from the literal "\0" would stop at the zero and be
  // empty.
  const std::string zero(1, '\0');
  struct Case {
    int32_t type;
    std::string text;
  } cases[] = {
      {0, Path("victim") + zero + "/other.txt"},
      {1, Path("victim") + zero + "/other.txt"},
      {2, "file://" + Path("victim") + zero + "/other.txt"},
      {1, Path("victim") + zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path type " + std::to_string(c.type));
    string text = Text(c.text);
    for (auto get : {RuntimeGetFolderItem, RuntimeGetTrueFolderItem}) {
      RuntimeObject* item = get(text.Storage(), c.type);
      EXPECT_EQ(item, nullptr);
      if (item) {
        // Runs if an item was wrongly returned: deleting through it shows whether it reached the
        // file before the zero byte, which the final access check would then report.
        FolderItemDelete(item);
        RuntimeUnlockObject(item);
      }
    }
  }
  EXPECT_EQ(access(Path("victim").c_str(), F_OK), 0);
}

TEST_F(FolderItemClass, SaveInfoThroughTheClassHasNoEncodingAndReadsBack) {
  Touch("doc");
  Held doc(Constructed(Path("doc"))), base(Constructed(mDir));
  // The caller owns this string. Both lookups below read the same reference, so it is released
  // only after them.
  stringStorage* info = FolderItemGetSaveInfo(doc, base, 0);
  EXPECT_EQ(stringStorage::Encoding(info), uint32_t(kEncodingUnknown));
  Held found(FolderItemGetRelative(base, info));
  Held global(RuntimeGetFolderItem(info, 0));
  EXPECT_EQ(PathOf(found), Path("doc"));
  EXPECT_EQ(PathOf(global), Path("doc"));
  stringStorage::RemoveReference(info);
}

TEST_F(FolderItemClass, CopiedPathsMustFitTheCallersBuffer) {
  Held item(FolderItemFromPath(Path("f").c_str()));
  std::string expected = Path("f");
  char exact[64];
  ASSERT_LT(expected.size(), sizeof exact);
  // The size must count the terminating zero: the 27 characters of this path need 28 bytes.
  EXPECT_TRUE(CopyFolderItemPath(exact, expected.size() + 1, item));
  EXPECT_EQ(std::string(exact), expected);
  // Filled beforehand so that the empty result proves the failed call wrote a terminator instead
  // of leaving the old text.
  char small[8] = "garbage";
  EXPECT_FALSE(CopyFolderItemPath(small, sizeof small, item));
  EXPECT_EQ(std::string(small), "");
  EXPECT_FALSE(CopyFolderItemPath(exact, sizeof exact, nullptr));
}

TEST(PermissionsObjects, BitsReadAndChangeTheModeWord) {
  Held p(ObjectDefinition::NewInstance(GetPermissionsDefinition()));
  EXPECT_EQ(reinterpret_cast<PermissionsObject*>(p.object)->mode, 0);
  PermissionsCtor(p, 0755);
  const struct {
    int32_t mask;
    bool set;
  } bits[] = {{0400, true},  {0200, true},  {0100, true}, {040, true},   {020, false},   {010, true},
              {04, true},    {02, false},   {01, true},   {01000, false}, {02000, false}, {04000, false}};
  for (const auto& b : bits) EXPECT_EQ(PermissionsGetter(p, b.mask), b.set ? 1 : 0) << std::oct << b.mask;
  PermissionsCtor(p, 0644);
  // Each setter call touches just the bits of its mask: 0644 without 0200 is 0444, and adding
  // 01000 gives 01444.
  PermissionsSetter(p, 0200, 0);
  EXPECT_EQ(reinterpret_cast<PermissionsObject*>(p.object)->mode, 0444);
  PermissionsSetter(p, 01000, 1);
  EXPECT_EQ(reinterpret_cast<PermissionsObject*>(p.object)->mode, 01444);
}

TEST_F(FolderItemClass, AssignedPermissionsChangeTheFileMode) {
  Touch("f");
  Held item(Constructed(Path("f")));
  Held p(ObjectDefinition::NewInstance(GetPermissionsDefinition()));
  PermissionsCtor(p, 0640);
  FolderItemSetPermissionsClass(item, p);
  EXPECT_EQ(ModeOf("f"), mode_t(0640));
  FolderItemSetPermissionsInteger(item, 0604);
  EXPECT_EQ(FolderItemGetPermissions(item), 0604);
}

// NewInstance without a constructor call leaves the item with no implementation. The expected list
// holds two alerts, one each for FolderItemDelete and FolderItemItem, so it also proves that the
// two getters stayed silent.
TEST(FolderItemWithoutImp, GettersAnswerZeroAndMethodsReport) {
  Held empty(ObjectDefinition::NewInstance(GetFolderItemDefinition()));
  AlertCapture alerts;
  EXPECT_EQ(fileCountGetter(empty, 0), 0);
  EXPECT_EQ(fileAbsolutePathGetter(empty, 0), nullptr);
  FolderItemDelete(empty);
  EXPECT_EQ(FolderItemItem(empty, 1), nullptr);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"obj->mImp", "obj->mImp"}));
}

}  // namespace
