// The callbacks a real i386 plug-in (libraries/callbacks_plugin.c) makes into
// the runtime, loaded as an image carries it: each case is the plug-in's own
// printed line, so what is compared is what the plug-in saw.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/items/FolderItemEntries.h"
#include "files/posix/FolderItemImpUnix.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/callbacks/PluginProperties.h"
#include "plugins/callbacks/PluginReflection.h"
#include "plugins/loading/PluginRegistration.h"
#include "plugins/callbacks/PluginValueCallbacks.h"
#include "runtime/objects/PluginReferences.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/image/ExecutablePath.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/variants/Variant.h"
#include "support/AlertCapture.h"
#include "runtime/strings/StringStorage.h"

namespace plugin_callbacks_i386_test {

void* gCallbacks = nullptr;  // the library, kept mapped whatever other tests close

// Answers null when the library does not export the name, so the tests check the pointer before
// they call it.
template <typename T>
T CallbacksSymbol(const char* name) {
  return reinterpret_cast<T>(dlsym(gCallbacks, name));
}

// A missing function gives a text such as "(no callbacks_missing)", so the comparison fails with
// the name in its message instead of calling through null.
std::string PluginText(const char* function) {
  auto run = CallbacksSymbol<const char* (*)()>(function);
  return run ? run() : std::string("(no ") + function + ")";
}

// The resolver answers each callback name, in any letter case, with the
// runtime's own function. (Naming them here also links them into this test
// program, which holds only what it refers to.)
const struct {
  const char* name;
  // Two names may share one function: the UInt8 reads and writes are answered by the Boolean ones.
  void* function;
} kCallbackNames[] = {
    {"StringGetCString", reinterpret_cast<void*>(StringGetCString)},
    {"stringgetpstring", reinterpret_cast<void*>(StringGetPString)},
    {"VORNBuildString", reinterpret_cast<void*>(VORNBuildString)},
    {"VORNLockObject", reinterpret_cast<void*>(VORNLockObject)},
    {"VORNUnlockObject", reinterpret_cast<void*>(VORNUnlockObject)},
    {"VORNLockString", reinterpret_cast<void*>(VORNLockString)},
    {"VORNUnlockString", reinterpret_cast<void*>(VORNUnlockString)},
    {"VORNGetVQVersion", reinterpret_cast<void*>(VORNGetVQVersion)},
    {"VORNInDebugMode", reinterpret_cast<void*>(VORNInDebugMode)},
    {"VORNinRuntime", reinterpret_cast<void*>(VORNinRuntime)},
    {"VORNYieldToVQ", reinterpret_cast<void*>(VORNYieldToVQ)},
    {"VORNGetProjectFolder", reinterpret_cast<void*>(VORNGetProjectFolder)},
    {"VORNGetStackLimit", reinterpret_cast<void*>(VORNGetStackLimit)},
    {"VORNSetStackLimit", reinterpret_cast<void*>(VORNSetStackLimit)},
    {"VORNGetStringEncoding", reinterpret_cast<void*>(VORNGetStringEncoding)},
    {"VORNSetStringEncoding", reinterpret_cast<void*>(VORNSetStringEncoding)},
    {"VORNGetFontEncoding", reinterpret_cast<void*>(VORNGetFontEncoding)},
    {"VORNConvertString", reinterpret_cast<void*>(VORNConvertString)},
    {"VORNStripAmpersands", reinterpret_cast<void*>(VORNStripAmpersands)},
    {"VORNCountClassMethods", reinterpret_cast<void*>(VORNCountClassMethods)},
    {"VORNGetClassMethod", reinterpret_cast<void*>(VORNGetClassMethod)},
    {"VORNCountClassProperties", reinterpret_cast<void*>(VORNCountClassProperties)},
    {"VORNGetClassProperty", reinterpret_cast<void*>(VORNGetClassProperty)},
    {"VORNLoadObjectMethod", reinterpret_cast<void*>(VORNLoadObjectMethod)},
    {"VORNLoadGlobalMethod", reinterpret_cast<void*>(VORNLoadGlobalMethod)},
    {"VORNGetPropValueInt", reinterpret_cast<void*>(VORNGetPropValueInt)},
    {"VORNGetPropValueInt64", reinterpret_cast<void*>(VORNGetPropValueInt64)},
    {"VORNGetPropValueUInt64", reinterpret_cast<void*>(VORNGetPropValueUInt64)},
    {"VORNGetPropValueUInt32", reinterpret_cast<void*>(VORNGetPropValueUInt32)},
    {"VORNGetPropValueUInt16", reinterpret_cast<void*>(VORNGetPropValueUInt16)},
    {"VORNGetPropValueInt16", reinterpret_cast<void*>(VORNGetPropValueInt16)},
    {"VORNGetPropValueBool", reinterpret_cast<void*>(VORNGetPropValueBool)},
    {"VORNGetPropValueUInt8", reinterpret_cast<void*>(VORNGetPropValueBool)},
    {"VORNGetPropValueInt8", reinterpret_cast<void*>(VORNGetPropValueInt8)},
    {"VORNGetPropValueDouble", reinterpret_cast<void*>(VORNGetPropValueDouble)},
    {"VORNGetPropValueSingle", reinterpret_cast<void*>(VORNGetPropValueSingle)},
    {"VORNGetPropValueString", reinterpret_cast<void*>(VORNGetPropValueString)},
    {"VORNGetPropValueObject", reinterpret_cast<void*>(VORNGetPropValueObject)},
    {"VORNSetPropValueInt", reinterpret_cast<void*>(VORNSetPropValueInt)},
    {"VORNSetPropValueUInt32", reinterpret_cast<void*>(VORNSetPropValueUInt32)},
    {"VORNSetPropValueUInt64", reinterpret_cast<void*>(VORNSetPropValueUInt64)},
    {"VORNSetPropValueInt64", reinterpret_cast<void*>(VORNSetPropValueInt64)},
    {"VORNSetPropValueUInt16", reinterpret_cast<void*>(VORNSetPropValueUInt16)},
    {"VORNSetPropValueInt16", reinterpret_cast<void*>(VORNSetPropValueInt16)},
    {"VORNSetPropValueBoolean", reinterpret_cast<void*>(VORNSetPropValueBoolean)},
    {"VORNSetPropValueUInt8", reinterpret_cast<void*>(VORNSetPropValueBoolean)},
    {"VORNSetPropValueInt8", reinterpret_cast<void*>(VORNSetPropValueInt8)},
    {"VORNSetPropValueSingle", reinterpret_cast<void*>(VORNSetPropValueSingle)},
    {"VORNSetPropValueDouble", reinterpret_cast<void*>(VORNSetPropValueDouble)},
    {"VORNSetPropValueString", reinterpret_cast<void*>(VORNSetPropValueString)},
    {"VORNSetPropValueObject", reinterpret_cast<void*>(VORNSetPropValueObject)},
    {"StringDBCSLen", reinterpret_cast<void*>(StringDBCSLen)},
};

// Classes as an image's start code makes them: GaugeBase with a method Count,
// Gauge below it overriding Count, with more methods, a named method and five
// properties; Square implementing the interface IShape, and Unrelated.
extern "C" {
// The base answers 3 and the override 7, so a result tells which of the two methods was found.
int32_t CallbacksBaseCount(RuntimeObject*) { return 3; }
int32_t CallbacksGaugeCount(RuntimeObject*) { return 7; }
// The caller receives a reference of its own, so the object is locked before it is returned.
RuntimeObject* CallbacksGaugeClone(RuntimeObject* self) {
  RuntimeLockObject(self);
  return self;
}
// Changes the caller's variable through the pointer, so 5 becomes 6. This is the by-reference case
// for Reflection and MethodsByPrototype.
void CallbacksGaugeBump(RuntimeObject*, int32_t* amount) { ++*amount; }
// Writes at offset 24, where Width lives, so a plug-in that sets Size to 12 then reads 12 from
// Width.
void CallbacksGaugeSize(RuntimeObject* self, int32_t size) { intSetter(self, 24, size); }
// Shares its name with the String property Label. If an integer read of Label ever gives 99, the
// lookup went on to methods although a property of that name exists.
int32_t CallbacksGaugeLabelNumber(RuntimeObject*) { return 99; }
stringStorage* CallbacksGaugeDescribe(RuntimeObject*) { return string("a gauge").ExtractStringStorage(); }
// Label at 40 and Shape at 44 are the only fields that hold references. Setting them to nil
// releases them; without this, ReferenceLedgerBalances would find the square still held after its
// gauge is gone.
void CallbacksGaugeDestructor(RuntimeObject* self) {
  stringSetter(self, 40, nullptr);
  objSetter(self, 44, nullptr);
}
}

// The storage is extracted from the temporary string, so its reference passes to whoever stores
// the result.
stringStorage* CallbacksText(const char* text) { return string(text).ExtractStringStorage(); }
void* CallbacksCode(const void* function) { return const_cast<void*>(function); }

// The name is set before registration, so the class is already named when the runtime takes it in.
RuntimeClass* CallbacksClass(RuntimeClass* cls, const char* name) {
  cls->name = CallbacksText(name);
  return RuntimeRegisterClass(cls);
}

struct CallbacksClasses {
  RuntimeClass* shape;
  RuntimeClass* square;
  RuntimeClass* unrelated;
  RuntimeClass* base;
  RuntimeClass* gauge;
};

// Made once: classes live as long as the program, and the callbacks' caches key on them.
const CallbacksClasses& ImageClasses() {
  static CallbacksClasses classes = [] {
    CallbacksClasses c{};
    // The numbers passed to RuntimeNewClass fix how many slots each table has: the second is
    // methods, the third interfaces, the fifth named methods and the sixth properties. They must
    // cover the entries filled in below.
    c.shape = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    c.shape->isAnInterface = 1;
    c.shape->instanceSize = 24;
    CallbacksClass(c.shape, "IShape");
    c.square = RuntimeNewClass(nullptr, 0, 1, 0, 0, 0);
    c.square->instanceSize = 24;
    // Square has to list IShape here for PropertiesByName, where the Shape property accepts a
    // square and refuses an Unrelated object.
    c.square->Interfaces()[0].interfaceClass = c.shape;
    CallbacksClass(c.square, "Square");
    c.unrelated = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    c.unrelated->instanceSize = 24;
    CallbacksClass(c.unrelated, "Unrelated");

    c.base = RuntimeNewClass(nullptr, 1, 0, 0, 0, 0);
    // No fields are added by the base, so its size stays at 24 and the first field of Gauge begins
    // there.
    c.base->instanceSize = 24;
    // A signature holds the name, the result type and the parameters, separated by percent signs,
    // with the object itself as first parameter. Reflection shows how they read: i4 is Int32,
    // o<Gauge> is Gauge, an empty result makes a Sub, & marks ByRef and a leading = makes the last
    // parameter Assigns.
    c.base->methods[0] = {CallbacksCode(reinterpret_cast<const void*>(CallbacksBaseCount)),
                          CallbacksText("GaugeBase.Count%i4%o<GaugeBase>")};
    CallbacksClass(c.base, "GaugeBase");

    // Five methods, one named method and five properties, the same numbers as the loop and the
    // assignments below. The base is passed in as super class, which lets "Super.Count" reach the
    // 3.
    RuntimeClass* g = c.gauge = RuntimeNewClass(c.base, 5, 0, 0, 1, 5);
    // Width takes 24 to 27, Ratio 28 to 35 and Level the byte at 36. Label follows at 40 and Shape
    // at 44, each a 4-byte pointer on i386, which ends the object at 48. A new field needs a
    // larger size as well as its own offset.
    g->instanceSize = 48;
    g->destructor = CallbacksGaugeDestructor;
    const struct {
      const void* code;
      const char* signature;
    } methods[] = {
        {reinterpret_cast<const void*>(CallbacksGaugeCount), "Gauge.Count%i4%o<Gauge>"},
        {reinterpret_cast<const void*>(CallbacksGaugeClone), "Gauge.Clone%o<Gauge>%o<Gauge>"},
        {reinterpret_cast<const void*>(CallbacksGaugeBump), "Gauge.Bump%%o<Gauge>&i4"},
        {reinterpret_cast<const void*>(CallbacksGaugeSize), "Gauge.=Size%%o<Gauge>i4"},
        {reinterpret_cast<const void*>(CallbacksGaugeLabelNumber), "Gauge.Label%i4%o<Gauge>"},
    };
    for (int i = 0; i < 5; ++i) g->methods[i] = {CallbacksCode(methods[i].code), CallbacksText(methods[i].signature)};
    // Kept in a table apart from the ordinary methods. Reflection counts both, which makes six,
    // and lists this one last.
    g->namedMethods[0] = {CallbacksCode(reinterpret_cast<const void*>(CallbacksGaugeDescribe)),
                          CallbacksText("Gauge.Describe%s%o<Gauge>")};
    // A value of 1 in place of an accessor asks for the standard one of the declared type:
    // Reflection expects intGetter for Width and objGetter for Shape.
    void* marker = reinterpret_cast<void*>(1);
    g->properties[0] = {CallbacksText("Width%i4%"), 24, marker, marker};
    g->properties[1] = {CallbacksText("Ratio%f8%"), 28, marker, marker};
    // The one property that names its accessors outright, so both ways of filling a property entry
    // are covered.
    g->properties[2] = {CallbacksText("Level%u1%"), 36, CallbacksCode(reinterpret_cast<const void*>(byteGetter)),
                        CallbacksCode(reinterpret_cast<const void*>(byteSetter))};
    g->properties[3] = {CallbacksText("Label%s%"), 40, marker, marker};
    g->properties[4] = {CallbacksText("Shape%o<IShape>%"), 44, marker, marker};
    // Registered only after its tables are complete.
    CallbacksClass(g, "Gauge");
    return c;
  }();
  return classes;
}

class PluginCallbacksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The handle outlives the suite, so a repeated run of the suite does not load and register the
    // plug-in twice.
    if (gCallbacks) return;
    // The built-in classes are made before the plug-in registers its own.
    InitIntrinsicClasses();
    std::string path = VQ_CALLBACKS_PLUGIN;
    std::string name = path.substr(path.rfind('/') + 1);
    std::ifstream in(path, std::ios::binary);
    // Builds the record the loader expects: one byte with the length of the file name, the name,
    // then the library's bytes. For a name such as "a.so" the first byte is 4. One byte holds at
    // most 255, so the name must not be longer.
    std::vector<uint8_t> record(1, uint8_t(name.size()));
    record.insert(record.end(), name.begin(), name.end());
    // This iterator reads raw bytes; one that used formatted input would skip those that look like
    // white space.
    record.insert(record.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only points into record, which therefore has to stay alive and unchanged during the load.
    PluginSource source{record.data(), record.size()};
    std::string error;
    // A failed load returns from here with gCallbacks still null, and the first check in SetUp
    // then fails each test.
    ASSERT_TRUE(LoadPluginLibraries(&source, 1, path.substr(0, path.rfind('/')), error)) << error;
    // The plug-in registers classes: completed as at start-up.
    CompletePendingPluginClasses();
    // RTLD_NOLOAD gives a handle only to a library that is already mapped, so this reaches the
    // copy the loader opened, with its resolved callbacks, and answers null if there is none.
    // RTLD_NODELETE keeps it mapped after others close it.
    gCallbacks = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  void SetUp() override {
    // Fatal checks, so a test body does not run when the library is absent or one of the two
    // preparation calls reports something. An empty text means there is nothing to report.
    ASSERT_NE(gCallbacks, nullptr);
    ASSERT_EQ(PluginText("callbacks_missing"), "");
    ASSERT_EQ(PluginText("callbacks_resolve_members"), "");
  }
};

TEST_F(PluginCallbacksTest, ResolverAnswersTheRuntimeFunctions) {
  // The entry "stringgetpstring" is in lower case on purpose, to show that the resolver ignores
  // case.
  for (const auto& callback : kCallbackNames)
    EXPECT_EQ(ResolvePluginEntryName(callback.name), callback.function) << callback.name;
}

TEST_F(PluginCallbacksTest, StringCalls) {
  // The length byte of a Pascal string stops at 255, while the 300 bytes behind it are all there.
  // For strip, text without an ampersand comes back as the same record, now with two references; a
  // changed text is a new record with one, and the old record is back to one.
  EXPECT_EQ(PluginText("callbacks_string_table"),
            "empty: cstring zero byte, pstring zero length\n"
            "build 0: nil, build -1: nil\n"
            "hello: hello, length byte 5, refs 1\n"
            "encodings: nil 600, built ffff, set 8000100\n"
            "lock answers it, refs 2 then 1\n"
            "300 bytes: length byte 255, bytes after it all, cstring length 300\n"
            "strip &Word: Word, variable refs 1, old refs 1\n"
            "strip a&&b: a&b, variable refs 1, old refs 1\n"
            "strip plain: same record, refs 2\n"
            "strip end&: end, variable refs 1, old refs 1\n"
            "strip nil: nil\n"
            "convert: length 1, byte E9, encoding 201, refs 1, argument refs 1\n"
            "font encoding 8000100\n");
}

TEST_F(PluginCallbacksTest, StateCalls) {
  // The stack limit is changed and put back within the call, so later tests find the first value.
  EXPECT_EQ(PluginText("callbacks_state_table"),
            "version 2007.02 exact yes\n"
            "in runtime 1, in debug mode 0\n"
            "stack limit 262144, then 300000, restored 262144\n"
            "yield ran the task: yes\n");

  // The project folder is the folder of the running program.
  std::string program = std::string(VQ_CALLBACKS_PLUGIN) + "-program";
  // The remembered application path must be dropped after the name is set, or the lookup could
  // answer with a path worked out earlier.
  SetInvokedProgramName(program.c_str());
  ForgetApplicationPath();
  auto folder = CallbacksSymbol<RuntimeObject* (*)()>("callbacks_project_folder");
  ASSERT_NE(folder, nullptr);
  RuntimeObject* item = folder();
  // Undone before the checks below, because a fatal check leaves the test at once and would
  // otherwise leave the false program name to later tests.
  SetInvokedProgramName(nullptr);
  ForgetApplicationPath();
  ASSERT_NE(item, nullptr);
  // The plug-in hands over the only reference, which the unlock at the end gives back.
  EXPECT_EQ(item->refCount, 1);
  // Adopt takes over the reference that came with the returned storage instead of adding one, so
  // the string releases it.
  string path = string::Adopt(VORNpathFromFolderItem(item));
  // The expected folder keeps its last slash: for "/x/y-program" it is "/x/".
  EXPECT_EQ(std::string(path.CString()), program.substr(0, program.rfind('/') + 1));
  RuntimeUnlockObject(item);
}

// Whatever a plug-in builds, reads, locks and unlocks, given objects and strings
// of every kind it can be handed, the runtime's live objects and string records
// are back where they started.
TEST_F(PluginCallbacksTest, ReferenceLedgerBalances) {
  auto round = CallbacksSymbol<void (*)(RuntimeObject*, stringStorage*)>("callbacks_ledger_round");
  ASSERT_NE(round, nullptr);
  RuntimeObject* folder = RuntimeGetFolderItem(nullptr, 0);
  RuntimeObject* gauge = RuntimeNewObject(ImageClasses().gauge);
  RuntimeObject* square = RuntimeNewObject(ImageClasses().square);
  // The property takes a reference of its own, which brings the square to two.
  objSetter(gauge, 44, square);
  string text("handed in");
  round(gauge, text.Storage());  // warms whatever is made once
  // Taken after the warming round, so that objects and strings made once and kept do not count as
  // leaks.
  int32_t objects = GetLiveObjectCount(), strings = LiveStringRecordCount();
  // Several rounds with a filled gauge, a folder item without text and nil for both, so that a
  // reference lost in any of these paths adds up and shows.
  for (int i = 0; i < 3; ++i) {
    round(gauge, text.Storage());
    round(folder, nullptr);
    round(nullptr, nullptr);
  }
  EXPECT_EQ(GetLiveObjectCount(), objects);
  EXPECT_EQ(LiveStringRecordCount(), strings);
  // Checked one by one as well, since an extra reference on an object that is alive anyway would
  // not change the number of live objects.
  EXPECT_EQ(folder->refCount, 1);
  EXPECT_EQ(gauge->refCount, 1);
  EXPECT_EQ(square->refCount, 2);  // the test's and the property's
  EXPECT_EQ(text.Storage()->refCount, 1);
  // Releasing the gauge runs its destructor, which gives up the reference held by Shape; the next
  // line then drops the last one on the square.
  RuntimeUnlockObject(gauge);
  RuntimeUnlockObject(square);
  RuntimeUnlockObject(folder);
}

// Properties of an image class read and written by name: names in any case,
// the declared type deciding the conversion, methods tried only where no
// property answers, and the variant conversions last.
TEST_F(PluginCallbacksTest, PropertiesByName) {
  const CallbacksClasses& c = ImageClasses();
  RuntimeObject* gauge = RuntimeNewObject(c.gauge);
  RuntimeObject* square = RuntimeNewObject(c.square);
  RuntimeObject* unrelated = RuntimeNewObject(c.unrelated);
  // Not a gauge but a bare variant, used for the conversions that the table prints last.
  RuntimeObject* variant = DoubleToVariant(2.5);
  auto table = CallbacksSymbol<const char* (*)(RuntimeObject*, RuntimeObject*, RuntimeObject*, RuntimeObject*)>(
      "callbacks_property_table");
  ASSERT_NE(table, nullptr);
  // Narrow writes keep the low bits: 70000 - 65536 = 4464 as Int16, 300 - 256 = 44 as a byte, and
  // 0x1FF leaves 255. Reading Ratio as an integer cuts toward zero, so -2.9 gives -2. The number
  // 12345678901 survives in a Double because it lies below 2 to the power 53. A 0 followed by -1
  // means the read failed and left the caller's variable alone.
  EXPECT_EQ(std::string(table(gauge, square, unrelated, variant)),
            "set width 1, int 1 640, double 1 640.0\n"
            "ratio 2.9: set 1, as int 1 2\n"
            "ratio -2.9: set 1, as int 1 -2\n"
            "ratio 2.0: set 1, as int 1 2\n"
            "int16 70000 into width: set 1, int 4464, int16 1 4464\n"
            "uint64 ratio: set 1, read 1 12345678901\n"
            "label as int: 0 -1\n"  // a String property: the method Label is not tried
            "count: 1 7\n"          // no property: the method Count() As Integer
            "level 300: set 1, int 44, uint8 1 44\n"
            "level 0x1FF as uint8: set 1, 255\n"
            "size through its assigns method: 1, width 12\n"
            "label: set 1, read 1 meter, refs 3\n"  // the plug-in's, the property's, the one read
            "string into width: 0\n"
            "shape: square 1, read 1 square, unrelated 0 (still square), nil 1 (nil)\n"
            "width as object: 0\n"
            "date of a gauge: 0 untouched\n"  // no date conversion: false, nothing raised
            "variant value: 1 2.50, type 1 5, gauge type 1 9, gauge value 0 -1\n"
            "nothing: 0 0, left -1; no out 0; nil object 0\n");
  // Back to one because the last write to Shape was nil, which released the property's reference
  // to the square.
  EXPECT_EQ(square->refCount, 1);
  EXPECT_EQ(gauge->refCount, 1);
  RuntimeUnlockObject(variant);
  RuntimeUnlockObject(unrelated);
  RuntimeUnlockObject(square);
  RuntimeUnlockObject(gauge);
}

// The properties a plug-in gives its own classes have no slot in the property
// table: the plug-in reads and writes them by name all the same, through their
// accessors and with the type checks of the table's, the inherited ones from a
// subclass's object too.
TEST_F(PluginCallbacksTest, PlugInClassPropertiesByName) {
  // Found by name among the classes the plug-in registered, which SetUpTestSuite has completed by
  // now.
  ObjectDefinition* dialClass = FindRegisteredPluginClass(string("CallbacksDial"));
  ObjectDefinition* fineClass = FindRegisteredPluginClass(string("CallbacksFineDial"));
  // Fatal, as the next lines make instances from both definitions.
  ASSERT_TRUE(dialClass && fineClass);
  RuntimeObject* dial = ObjectDefinition::NewInstance(dialClass);
  RuntimeObject* fine = ObjectDefinition::NewInstance(fineClass);
  RuntimeObject* unrelated = RuntimeNewObject(ImageClasses().unrelated);
  ASSERT_TRUE(dial && fine);
  auto table = CallbacksSymbol<const char* (*)(RuntimeObject*, RuntimeObject*, RuntimeObject*)>(
      "callbacks_own_class_table");
  ASSERT_NE(table, nullptr);
  // Each write is followed by a look at a neighbour: Gain must leave Turns at 42, and setting the
  // inherited Turns of the fine dial to 9 must leave the plain dial's alone. Serial has no way to
  // be set, so the write answers 0. Step belongs to the subclass only, so asking a plain dial for
  // it fails and leaves -1.
  EXPECT_EQ(std::string(table(dial, fine, unrelated)),
            "turns: set 1, int 1 42, double 1 42.0, data 42\n"
            "gain -2.9: set 1, as int 1 -2, double 1 -2.90, turns still 42\n"
            "title: set 1, read 1 knob, refs 3; as int 0 -1; string into turns 0\n"
            "lit: set 1, read 1 1, as int 0 -1\n"
            "serial, read-only: read 1 4242 (getter ran 1), set 0\n"
            "scaled, own accessors: read 1 1000, set 1 (parameter 0, value 7)\n"
            "peer: fine 1, read 1 fine, unrelated 0, nil 1 (nil)\n"
            "fine: step 1 3 (data 3), inherited turns 1 9, dial's turns untouched\n"
            "step of a dial 0, absent 0, left -1\n");
  // Peer held this object for a while; one reference shows that writing nil gave it back.
  EXPECT_EQ(fine->refCount, 1);
  RuntimeUnlockObject(unrelated);
  RuntimeUnlockObject(fine);
  RuntimeUnlockObject(dial);
}

// Reads in a loop take the last property found first: each read still answers
// for the object, the text in the caller's buffer (rewritten in place) and the
// field's value at that moment.
TEST_F(PluginCallbacksTest, RepeatedReadsFollowTheObjectTextAndValue) {
  const CallbacksClasses& c = ImageClasses();
  RuntimeObject* first = RuntimeNewObject(c.gauge);
  RuntimeObject* second = RuntimeNewObject(c.gauge);
  RuntimeObject* square = RuntimeNewObject(c.square);
  intSetter(first, 24, 640);
  // A different value from the first gauge, so an answer remembered for the wrong object of the
  // same class is noticed.
  intSetter(second, 24, -5);
  // Above 127, so a read that took the byte as signed would give -56 instead of 200.
  byteSetter(first, 36, 200);
  const struct {
    RuntimeObject* object;
    const char* text;
    // Zero stands for no write, so a step cannot use it to set Width to 0.
    int32_t field;  // written to the first gauge's Width before the read, when not 0
    int32_t found;
    int32_t value;  // -1: left untouched
  } steps[] = {
      {first, "Width", 0, 1, 640},  {first, "Width", 641, 1, 641}, {second, "Width", 0, 1, -5},
      {first, "WIDTH", 0, 1, 641},  {first, "Widt", 0, 0, -1},     {first, "Widths", 0, 0, -1},
      {first, "Width", 0, 1, 641},  {first, "Level", 0, 1, 200},   {first, "Count", 0, 1, 7},
      {square, "Width", 0, 0, -1},  {first, "Width", 7, 1, 7},
  };
  // One buffer for all steps keeps the address the same while the text changes. A lookup that
  // compared only the pointer would answer "Widt" or "Level" with the Width found before. The
  // longest text has six characters, so 16 bytes are enough.
  char buffer[16];
  for (const auto& step : steps) {
    snprintf(buffer, sizeof buffer, "%s", step.text);
    // Done just before the read, so the answer 641 shows that the property is remembered and not
    // its value.
    if (step.field) intSetter(first, 24, step.field);
    // Set anew for each step; otherwise a value left from the step before could pass for an
    // untouched one.
    int32_t value = -1;
    // Called straight in the runtime, not through the plug-in, because the test needs control of
    // the buffer's address.
    EXPECT_EQ(VORNGetPropValueInt(step.object, buffer, &value), step.found) << step.text;
    EXPECT_EQ(value, step.value) << step.text;
  }
  RuntimeUnlockObject(square);
  RuntimeUnlockObject(second);
  RuntimeUnlockObject(first);
}

// A name the class does not have, asked again, and a prototype it has no
// method for, asked again: the second time nothing is searched.
TEST_F(PluginCallbacksTest, AnswersThatFindNothingAreRemembered) {
  RuntimeObject* gauge = RuntimeNewObject(ImageClasses().gauge);
  auto getInt = CallbacksSymbol<int32_t (*)(RuntimeObject*, const char*, int32_t*)>("callbacks_get_int");
  auto load = CallbacksSymbol<void* (*)(RuntimeObject*, const char*)>("callbacks_load_object_method");
  ASSERT_TRUE(getInt && load);
  int32_t value = -1;
  // The counter runs on through the whole program, so only differences are compared.
  int32_t before = PluginMemberSearchCount();
  EXPECT_EQ(getInt(gauge, "Absent", &value), 0);
  // The property table, then the methods for "Absent() as Integer" and "Absent() as Int32".
  EXPECT_EQ(PluginMemberSearchCount() - before, 3);
  before = PluginMemberSearchCount();
  // Different letter case must reach the same remembered answer, so the count does not move.
  EXPECT_EQ(getInt(gauge, "ABSENT", &value), 0);
  EXPECT_EQ(PluginMemberSearchCount(), before);
  // Neither of the two failed reads may write to the caller's variable.
  EXPECT_EQ(value, -1);

  before = PluginMemberSearchCount();
  EXPECT_EQ(load(gauge, "Missing(x As Integer) As Integer"), nullptr);
  EXPECT_EQ(load(gauge, "Missing(x As Integer) As Integer"), nullptr);
  // Two loads but one search: the first one looks, the second takes the remembered nil.
  EXPECT_EQ(PluginMemberSearchCount() - before, 1);
  // A found answer is remembered as well; another class searches its own tables.
  EXPECT_NE(load(gauge, "Count() As Integer"), nullptr);
  // Counted from here because the load just above may or may not have searched, depending on which
  // tests ran before.
  before = PluginMemberSearchCount();
  EXPECT_NE(load(gauge, "Count() As Integer"), nullptr);
  EXPECT_EQ(PluginMemberSearchCount(), before);
  RuntimeObject* square = RuntimeNewObject(ImageClasses().square);
  EXPECT_EQ(load(square, "Count() As Integer"), nullptr);
  // The count was last taken before the gauge's repeated load, which added nothing, so the one
  // search belongs to Square. What is remembered for Gauge must not answer for another class.
  EXPECT_EQ(PluginMemberSearchCount() - before, 1);
  RuntimeUnlockObject(square);
  RuntimeUnlockObject(gauge);
}

TEST_F(PluginCallbacksTest, Reflection) {
  auto reflect = CallbacksSymbol<const char* (*)(RuntimeClass*)>("callbacks_reflection");
  ASSERT_NE(reflect, nullptr);
  // The six are the five methods and the named one; the Count of GaugeBase is not listed, so only
  // the class's own tables are read. The index past the end and the negative one both answer 0 and
  // leave the caller's variables alone.
  EXPECT_EQ(std::string(reflect(ImageClasses().gauge)),
            "6 methods\n"
            "  1 code Function Count(param0 As Gauge) As Int32\n"
            "  1 code Function Clone(param0 As Gauge) As Gauge\n"
            "  1 code Sub Bump(param0 As Gauge, ByRef param1 As Int32)\n"
            "  1 code Sub Size(param0 As Gauge, Assigns param1 As Int32)\n"
            "  1 code Function Label(param0 As Gauge) As Int32\n"
            "  1 code Function Describe(param0 As Gauge) As String\n"  // the named method, after the others
            "past the end 0, negative 0, untouched yes\n"
            "5 properties\n"
            "  1 intGetter intSetter 24 Width As Int32\n"
            "  1 doubleGetter doubleSetter 28 Ratio As Double\n"
            "  1 byteGetter byteSetter 36 Level As UInt8\n"
            "  1 stringGetter stringSetter 40 Label As String\n"
            "  1 objGetter objSetter 44 Shape As IShape\n"
            "past the end 0, nil class 0\n");

  // A built-in class, made from its definition.
  RuntimeClass* builtin = RuntimeLookupClass(string("Dictionary").Storage());
  // Fatal, because the class is handed to the plug-in right below.
  ASSERT_NE(builtin, nullptr);
  auto declarations = CallbacksSymbol<const char* (*)(RuntimeClass*)>("callbacks_declarations");
  ASSERT_NE(declarations, nullptr);
  std::string text = declarations(builtin);
  // Looks for single lines instead of comparing the whole text, so other members of the class may
  // change without breaking this. The newline before Count makes the match start at the beginning
  // of a line.
  for (const char* line : {"Function HasKey(param0 As Dictionary, param1 As Variant) As Boolean\n",
                           "Sub Value(param0 As Dictionary, param1 As Variant, Assigns param2 As Variant)\n",
                           "Function Keys(param0 As Dictionary) As Variant()\n", "\nCount As Int32\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

  // A nil class is the caller's error: reported, and nothing is written.
  AlertCapture alerts;
  // A value that is not null, so a write of null through the pointer would be noticed too.
  void* code = reinterpret_cast<void*>(1);
  EXPECT_EQ(VORNCountClassMethods(nullptr), 0);
  EXPECT_EQ(VORNGetClassMethod(nullptr, 0, &code, nullptr), 0);
  EXPECT_EQ(code, reinterpret_cast<void*>(1));
  // One condition for each of the two calls, in the order they were made.
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>({"classDef", "classDef"}));
}

// Methods found by prototype: the prefix "Super.", by-reference parameters, a
// class result matched by the looked-for class or a super class of the result.
TEST_F(PluginCallbacksTest, MethodsByPrototype) {
  RuntimeObject* gauge = RuntimeNewObject(ImageClasses().gauge);
  auto load = CallbacksSymbol<void* (*)(RuntimeObject*, const char*)>("callbacks_load_object_method");
  ASSERT_NE(load, nullptr);
  auto code = [](const void* function) { return const_cast<void*>(function); };
  void* count = code(reinterpret_cast<const void*>(CallbacksGaugeCount));
  void* clone = code(reinterpret_cast<const void*>(CallbacksGaugeClone));
  // A null in expected means that the prototype must find nothing. The cases cover letter case,
  // the optional Function keyword, a wrong result type, a wrong number of parameters, a missing
  // ByRef and text that does not parse.
  const struct {
    const char* prototype;
    void* expected;
  } cases[] = {
      {"Count() As Integer", count},
      {"function COUNT() as int32", count},
      {"Super.Count() As Integer", code(reinterpret_cast<const void*>(CallbacksBaseCount))},
      {"Super.Clone() As Gauge", nullptr},
      {"Count() As Double", nullptr},
      {"Count(x As Integer) As Integer", nullptr},
      {"Sub Count()", nullptr},
      {"Bump(ByRef n As Integer)", code(reinterpret_cast<const void*>(CallbacksGaugeBump))},
      {"Bump(n As Integer)", nullptr},
      {"Clone() As Gauge", clone},
      {"Clone() As gaugebase", clone},
      {"Clone() As Unrelated", nullptr},
      {"Size(Assigns v As Int32)", code(reinterpret_cast<const void*>(CallbacksGaugeSize))},
      {"Describe() As String", code(reinterpret_cast<const void*>(CallbacksGaugeDescribe))},
      {"Count( As Integer", nullptr},
      {"", nullptr},
  };
  // Compares addresses, so finding the override where the base method is wanted fails, although
  // both have the same prototype.
  for (const auto& c : cases) EXPECT_EQ(load(gauge, c.prototype), c.expected) << c.prototype;
  // A nil object has no class to search and must answer nil, not crash.
  EXPECT_EQ(load(nullptr, "Count() As Integer"), nullptr);

  auto global = CallbacksSymbol<void* (*)(const char*, const char*)>("callbacks_load_global_method");
  ASSERT_NE(global, nullptr);
  void* len = code(reinterpret_cast<const void*>(StringDBCSLen));
  // The module name does not take part in the match: an unknown one and nil both find Len, by
  // prototype alone.
  EXPECT_EQ(global("NoSuchModule", "Len(s As String) As Integer"), len);
  EXPECT_EQ(global(nullptr, "function len(text as string) as int32"), len);
  // The name exists but the result type differs, so the result must match as well; the next line
  // tries a name that does not exist.
  EXPECT_EQ(global("Strings", "Len(s As String) As Double"), nullptr);
  EXPECT_EQ(global("Strings", "NoSuchFunction() As Integer"), nullptr);

  // Called from the plug-in, the methods found answer what they should.
  auto calls = CallbacksSymbol<const char* (*)(RuntimeObject*)>("callbacks_method_calls");
  ASSERT_NE(calls, nullptr);
  // Matching addresses do not show that the calls work, so here the plug-in runs what it found.
  // Super gives 3 where the override gives 7, 6 is the number written back through the reference,
  // and the described text arrives with a single reference.
  EXPECT_EQ(std::string(calls(gauge)), "count 7, super count 3, bumped 6, described a gauge (refs 1), len 4\n");
  RuntimeUnlockObject(gauge);
}

}  // namespace plugin_callbacks_i386_test
