// The plug-in callbacks on Graphics objects, pictures, controls without panes,
// objects by class name, events and interfaces, and Database objects, called
// as a plug-in calls them, on real pictures of an X server.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/interface/ShutdownContext.h"
#include "graphics/context/Graphics.h"
#include "graphics/drawables/Drawable.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "plugins/callbacks/PluginControlCallbacks.h"
#include "runtime/binding/BindingInterfaces.h"
#include "plugins/controls/PluginControls.h"
#include "plugins/callbacks/PluginDatabaseCallbacks.h"
#include "plugins/callbacks/PluginGraphicsCallbacks.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/callbacks/PluginObjectCallbacks.h"
#include "plugins/loading/PluginRegistration.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/AlertCapture.h"
#include "windows/controls/ControlClasses.h"
#include "windows/GtkDefaults.h"

namespace plugin_object_callbacks_test {

// Builds runtime objects by hand in each test, passes them straight to the callbacks and compares
// the answers with the objects' fields, the pictures' pixels and the reference counts. A name,
// font, picture or mask handed out carries a reference for the caller, so the tests release what
// they get, and the counts in between show who holds what. Registered classes, the log of engine
// calls and GTK itself outlast a test: class names differ from test to test, and the log is
// cleared before use.
class PluginObjectCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtk_init_check returns false without a display instead of ending the process, and a fatal
    // failure in SetUp keeps the test body from running without GTK. Calling it again before later
    // tests does no harm.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // The comma expression runs the set-up once per process, in the first test that gets here, and
    // after GTK is initialised.
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
  }
};

// The picture's pixel at (x, y), as 0xRRGGBB.
uint32_t PixelOf(RuntimeObject* picture, int x, int y) {
  // The mask drops the top byte, so the tests compare just the 24 bits of red, green and blue.
  return graphicsPixelGetter(pictureGraphicsGetter(picture, 0), x, y) & 0xFFFFFF;
}

TEST_F(PluginObjectCallbacks, PicturesFromBuffersReadEachLayoutFromItsRows) {
  const uint8_t rgb[] = {10, 20, 30};
  const uint8_t bgr[] = {1, 2, 3};
  // The unused byte comes first here: 9 must not show up, and 10, 20, 30 give 0x0A141E, the same
  // colour as the RGB case.
  const uint8_t xrgb[] = {9, 10, 20, 30};
  // Two rows of two pixels, each row 12 bytes apart: the last 4 are not pixels.
  const uint8_t bgrx[] = {1, 2, 3, 0, 4, 5, 6, 0, 99, 99, 99, 99, 7, 8, 9, 0, 10, 11, 12, 0, 99, 99, 99, 99};
  const struct {
    const char* what;
    int32_t width, height, type, rowBytes;
    const uint8_t* data;
    std::vector<uint32_t> pixels;  // row by row
  } cases[] = {
      {"RGB", 1, 1, kPixelRGB, 3, rgb, {0x0A141E}},
      {"BGR", 1, 1, kPixelBGR, 3, bgr, {0x030201}},
      {"xRGB", 1, 1, kPixelXRGB, 4, xrgb, {0x0A141E}},
      {"BGRx with wide rows", 2, 2, kPixelBGRX, 12, bgrx, {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
  };
  for (const auto& c : cases) {
    RuntimeObject* picture = VORNBuildPictureFromBuffer(c.width, c.height, c.type, c.data, c.rowBytes);
    ASSERT_NE(nullptr, picture) << c.what;
    EXPECT_EQ(1, picture->refCount) << c.what;
    // Pixels count row by row: in the 2 by 2 case, i = 3 is (1, 1), whose bytes start at 1 * 12 +
    // 1 * 4 = 16. They are 10, 11, 12 in blue, green, red order, so 0x0C0B0A. Stepping by 8 bytes
    // a row instead of 12 would read the 99s.
    for (int32_t i = 0; i < c.width * c.height; ++i)
      EXPECT_EQ(c.pixels[size_t(i)], PixelOf(picture, i % c.width, i / c.width)) << c.what << " pixel " << i;
    RuntimeUnlockObject(picture);
  }
}

TEST_F(PluginObjectCallbacks, BadBuffersAndSizesThatOverflowGiveNil) {
  const uint8_t data[64] = {};
  // Each row breaks one rule. Two xRGB pixels need 8 bytes, so 7 are too few. In 32 bits
  // 0x40000000 * 4 and 0x10000 * 0x10000 both wrap to 0, and 0x40001 * 0x4000 wraps to 0x4000,
  // which looks like a usable size. The products therefore have to be checked before they are
  // relied on; the buffer holds just 64 bytes.
  const struct {
    const char* what;
    int32_t width, height, type, rowBytes;
    const void* data;
  } cases[] = {
      {"rows shorter than the pixels", 2, 1, kPixelXRGB, 7, data},
      {"no data", 1, 1, kPixelRGB, 3, nullptr},
      {"no width", 0, 1, kPixelRGB, 3, data},
      {"negative height", 1, -1, kPixelRGB, 3, data},
      {"unknown layout", 1, 1, 5, 4, data},
      {"width times pixel size overflows", 0x40000000, 1, kPixelBGRX, 16, data},
      {"row bytes times height overflows", 1, 0x10000, kPixelRGB, 0x10000, data},
      {"row bytes times height wraps to a small value", 1, 0x40001, kPixelRGB, 0x4000, data},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nullptr, VORNBuildPictureFromBuffer(c.width, c.height, c.type, c.data, c.rowBytes)) << c.what;
  EXPECT_EQ(nullptr, VORNBuildPictureFromPictureDescription(nullptr, 0));
  EXPECT_EQ(nullptr, VORNBuildPictureFromGWorld(nullptr, 0));
}

TEST_F(PluginObjectCallbacks, DescriptionsLockOnceAndMasksAreMadeOnlyWhenAsked) {
  RuntimeObject* picture = newPicture(5, 4, 32);
  Drawable* drawable = PictureDrawable(picture);
  // The count before any lock is the baseline; the checks below look at the difference, not at an
  // absolute number.
  int32_t refs = drawable->RefCount();
  VORNpictureDescription d = {};
  // A kind that is not offered returns 0 and must leave the count alone, since the caller has
  // nothing to unlock after a refusal.
  EXPECT_EQ(0, VORNLockPictureDescription(picture, &d, 1));
  EXPECT_EQ(refs, drawable->RefCount());
  // Kind 0 is accepted as well as the pixmap kind, and both describe the picture in the same way.
  for (int32_t kind : {0, int32_t(kPictureDescriptionPixmap)}) {
    // Cleared each time round, so that the values checked come from this lock and not from the one
    // before.
    d = {};
    EXPECT_EQ(1, VORNLockPictureDescription(picture, &d, kind)) << kind;
    EXPECT_EQ(5, d.description.width);
    EXPECT_EQ(4, d.description.height);
    EXPECT_EQ(32, d.depth);
    EXPECT_EQ(refs + 1, drawable->RefCount()) << kind;  // one lock, which the unlock gives back
    // The unlock takes the picture, not the description, so the caller has to keep the picture
    // until it is done with the pixels.
    unlockPictureDescription(picture);
    EXPECT_EQ(refs, drawable->RefCount()) << kind;
  }

  // With 0 the call just looks for a mask, and a new picture has none; with 1 it makes one. The
  // picture keeps that mask, so the later call with 0 finds the same object.
  EXPECT_EQ(nullptr, VORNGetPictureMask(picture, 0));
  RuntimeObject* mask = VORNGetPictureMask(picture, 1);
  ASSERT_NE(nullptr, mask);
  RuntimeObject* again = VORNGetPictureMask(picture, 0);
  EXPECT_EQ(mask, again);
  EXPECT_EQ(3, mask->refCount);  // the picture's and the two handed out
  RuntimeUnlockObject(again);
  RuntimeUnlockObject(mask);
  RuntimeUnlockObject(picture);
}

TEST_F(PluginObjectCallbacks, TextStyleAndOriginOfAGraphicsObject) {
  RuntimeObject* picture = newPicture(40, 40, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  // The 7 and the 9 are marks: after the reads word0 must still be 7, as it is left alone, while
  // last must have been overwritten with 0.
  VORNfontStyle style = {7, nullptr, 0, 0, 0, 0, 0, 9};
  style.font = string("Serif").ExtractStringStorage();
  style.size = 15;
  style.colour = 0x123456;
  style.italic = 1;
  style.underline = 2;
  VORNSetGraphicsStyle(g, &style);
  // The record's own reference goes as soon as the style is set; the graphics object must hold one
  // of its own for the reads below to find the font.
  stringStorage::RemoveReference(style.font);
  // The font has to be nil before the first read, because a read releases the font it finds in the
  // record. A stale pointer here would be released a second time.
  style = {7, nullptr, 0, 0, 0, 0, 0, 9};
  VORNGetGraphicsFontStyle(g, &style);
  VORNGetGraphicsFontStyle(g, &style);
  EXPECT_EQ(7, style.word0);
  EXPECT_STREQ("Serif", stringStorage::CString(style.font));
  // The context's reference and the record's one: the second read let the first go.
  EXPECT_EQ(2, style.font->refCount);
  EXPECT_EQ(15, style.size);
  EXPECT_EQ(0x123456u, style.colour);
  // Underline was set as 2 and reads back as 1: flags come back as 0 or 1, whatever non-zero value
  // went in.
  EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), (std::vector<int>{style.bold, style.italic, style.underline, style.last}));
  stringStorage::RemoveReference(style.font);

  VORNSetGraphicsOrigin(g, 10, 10);
  int32_t x = 0, y = 0;
  VORNGetGraphicsOrigin(g, &x, &y);
  EXPECT_EQ(10, x);
  EXPECT_EQ(10, y);
  graphicsForeColorSetter(g, 0, 0xFF0000);
  // With the origin at (10, 10), a fill at (20, 20) lands on the picture at 20 - 10 = 10 in both
  // directions and covers pixels 10 and 11. The pixel at (20, 20) therefore stays as it was.
  RuntimeGraphicsFillRect(g, 20, 20, 2, 2);
  // The origin goes back to zero before the pixels are read, so that the coordinates given to
  // PixelOf are the picture's own.
  VORNSetGraphicsOrigin(g, 0, 0);
  EXPECT_EQ(0xFF0000u, PixelOf(picture, 10, 10));
  EXPECT_NE(0xFF0000u, PixelOf(picture, 20, 20));
  EXPECT_NE(nullptr, VORNGraphicsGdkDrawable(g));
  RuntimeUnlockObject(picture);
}

TEST_F(PluginObjectCallbacks, NilObjectsAreReportedAndTouchNothing) {
  AlertCapture alerts;
  // Each number differs from the others, so a field that was written to would show; size keeps its
  // 2.
  VORNfontStyle style = {1, nullptr, 2, 3, 4, 5, 6, 7};
  VORNGetGraphicsFontStyle(nullptr, &style);
  EXPECT_EQ(2, style.size);
  int32_t x = 5, y = 5;
  VORNGetGraphicsOrigin(nullptr, &x, &y);
  // Unlike the style record, the two results of the origin call are set, from 5 to 0, even though
  // there is no object.
  EXPECT_EQ(0, x + y);
  EXPECT_EQ(nullptr, VORNGetPictureMask(nullptr, 1));
  EXPECT_EQ(0, VORNLockPictureDescription(nullptr, nullptr, 0));
  EXPECT_EQ(nullptr, VORNGetControlName(nullptr));
  EXPECT_EQ(0, GetControlVisible(nullptr));
  EXPECT_EQ(nullptr, VORNGetDBHost(nullptr));
  VORNConstructDBDatabase(nullptr, nullptr, nullptr);
  // Eight calls with nil so far, one alert for each. The three lookups below come after the count
  // and are checked for their nil answer alone.
  EXPECT_EQ(8u, alerts.count());
  EXPECT_EQ(nullptr, PluginNewInstance(nullptr));
  EXPECT_EQ(nullptr, GetEventInstance(nullptr, nullptr));
  EXPECT_EQ(nullptr, GetInterfaceRoutine(nullptr, "a", "b"));
}

// A control class of the plug-in's, registered once by name. An instance makes
// it a class for good, so a test that makes one names its own, and the one a
// test needs unmade stays unmade whatever ran before it.
ObjectDefinition* RegisterUnmadeControl(const char* name) {
  // A map does not move its entries when others are added, so the addresses of the record and the
  // plug-in given out at registration stay good for the rest of the process.
  static std::map<std::string, std::pair<VORNcontrol, LoadedPlugin>> registered;
  if (!FindPluginControl(string(name))) {
    auto& [record, plugin] = registered[name];
    record.version = 4;
    record.name = name;
    // The loading plug-in is set just around the registration and cleared again, so that it does
    // not stay current for later registrations.
    SetLoadingPlugin(&plugin);
    PluginRegisterControl(&record);
    SetLoadingPlugin(nullptr);
  }
  return FindPluginControl(string(name));
}

// The lookups below compare the addresses of these two functions; the test never calls them.
int32_t OnOpen(RuntimeObject*) { return 0; }
void PerformAction(RuntimeObject*) {}

TEST_F(PluginObjectCallbacks, ObjectsByClassNameAndTheHandlersOfTheirClass) {
  // A class of the application's, and a definition never made into a class.
  RuntimeClass* control = ObjectDefinition::GetRuntimeClass(GetControlDefinition());
  // The new class takes the table sizes of its superclass, so the inherited slots fit, and below
  // also its instance size, so that an instance has room for the control's fields.
  RuntimeClass* meter = RuntimeNewClass(control, control->methodCount, control->interfaceCount, control->eventCount,
                                        control->namedMethodCount, control->propertyCount);
  meter->name = string("MeterOfTheApp").ExtractStringStorage();
  meter->instanceSize = control->instanceSize;
  // The one handler this class fills in; the close event stays empty, so that the lookups below
  // meet both cases.
  meter->eventTable[kControlOpen].vector = reinterpret_cast<void*>(OnOpen);
  RuntimeRegisterClass(meter);
  ASSERT_NE(nullptr, RegisterUnmadeControl("CallbackUnmade"));
  // The built-in classes are registered as at start-up (RecordSet is all this needs).
  if (!FindIntrinsicClass(string("RecordSet"))) RegisterIntrinsicClass(GetRecordSetDefinition());

  // Class names match whatever the case of their letters, and the new object belongs to the caller
  // with one reference.
  RuntimeObject* o = PluginNewInstance("meterOFtheapp");
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(meter, o->classPtr);
  EXPECT_EQ(1, o->refCount);
  RuntimeObject* same = PluginNewOfSameClass(o);
  EXPECT_EQ(meter, same->classPtr);
  // This name leads to the class registered as RecordSet, so the object's class name differs from
  // the name asked for.
  RuntimeObject* set = PluginNewInstance("DatabaseCursor");
  ASSERT_NE(nullptr, set);
  EXPECT_STREQ("RecordSet", stringStorage::CString(set->classPtr->name));
  EXPECT_EQ(nullptr, PluginNewInstance("NoClassHasThisName"));
  EXPECT_EQ(nullptr, PluginNewOfSameClass(nullptr));

  EXPECT_EQ(meter, pluginObjectType("METEROFTHEAPP"));
  // The definition is registered under this name, yet the answer is nil: asking for a type does
  // not turn a definition into a class.
  EXPECT_EQ(nullptr, pluginObjectType("CallbackUnmade"));
  EXPECT_EQ(nullptr, pluginObjectType("NoClassHasThisName"));
  // Only the whole name: its start, or more than it, names no class.
  for (const char* name : {"MeterOf", "meter", "MeterOfTheAppX"}) {
    EXPECT_EQ(nullptr, pluginObjectType(name)) << name;
    EXPECT_EQ(nullptr, PluginNewInstance(name)) << name;
  }

  EXPECT_EQ(reinterpret_cast<void*>(OnOpen), GetEventInstance(o, ControlEventHook(kControlOpen)));
  EXPECT_EQ(nullptr, GetEventInstance(o, ControlEventHook(kControlClose)));
  EXPECT_EQ(nullptr, GetEventInstance(o, nullptr));
  EXPECT_EQ(nullptr, GetInterfaceRoutine(o, "NoSuchInterface", "Run"));

  // A class of the application's implementing a built-in interface.
  if (!FindIntrinsicClass(string("actionNotificationReceiver")))
    RegisterIntrinsicClass(GetActionNotificationReceiverDefinition());
  // A class without a superclass and with room for one interface. It is not registered by name;
  // the object below is made straight from the class pointer.
  RuntimeClass* receiver = RuntimeNewClass(nullptr, 0, 1, 0, 0, 0);
  receiver->instanceSize = int32_t(sizeof(RuntimeObject));
  MethodEntry* methods = RuntimeNewVtable(1);
  methods[0].code = reinterpret_cast<void*>(PerformAction);
  // The method is found by the name between the dot and the first percent sign, in any case of
  // letters but only whole: "performaction" matches and "Perform" does not.
  methods[0].signature = string("actionNotificationReceiver.PerformAction%%").ExtractStringStorage();
  receiver->Interfaces()[0] = {ObjectDefinition::GetRuntimeClass(GetActionNotificationReceiverDefinition()), 1,
                               methods};
  receiver->interfaceCount = 1;
  RuntimeObject* r = RuntimeNewObject(receiver);
  EXPECT_EQ(reinterpret_cast<void*>(PerformAction), GetInterfaceRoutine(r, "actionNotificationReceiver", "performaction"));
  EXPECT_EQ(nullptr, GetInterfaceRoutine(r, "actionNotificationReceiver", "Perform"));
  EXPECT_EQ(nullptr, GetInterfaceRoutine(o, "actionNotificationReceiver", "PerformAction"));
  RuntimeUnlockObject(r);
  for (RuntimeObject* x : {set, same, o}) RuntimeUnlockObject(x);
}

TEST_F(PluginObjectCallbacks, AControlWithoutPaneAnswersFromItsOwnFields) {
  // Making the instance turns the definition into a class, hence a name of its own here. The
  // object is never added to a window, so it gets no pane.
  RuntimeObject* o = ObjectDefinition::NewInstance(RegisterUnmadeControl("CallbackWithoutPane"));
  ControlObject* c = AsControl(o);
  c->name = string("Gauge").ExtractStringStorage();
  c->bounds = VQ::Rect{1, 2, 3, 4};
  for (uint8_t on : {0, 1}) {
    c->visible = c->enabled = on;
    EXPECT_EQ(on, GetControlVisible(o));
    EXPECT_EQ(on, VORNGetControlEnabled(o));
  }
  VQ::Rect r = {};
  GetControlBounds(o, &r);
  EXPECT_TRUE(VQ::EqualRect(&r, &c->bounds));
  stringStorage* name = VORNGetControlName(o);
  EXPECT_EQ(2, name->refCount);
  stringStorage::RemoveReference(name);
  EXPECT_EQ(0, GetTabPanelVisible(o));
  EXPECT_EQ(nullptr, VORNGetControlGraphics(o));
  EXPECT_EQ(nullptr, VORNGetControlHandle(o));
  EXPECT_EQ(nullptr, VORNGetControlParent(o));
  EXPECT_EQ(nullptr, getControlWindow(o));
  // Whatever pane has the focus now must still have it after the call, since a control without a
  // pane can neither take nor clear it.
  SubPane* focus = GetFocusPane();
  VORNSetControlFocus(o, 0);
  EXPECT_EQ(focus, GetFocusPane());
  EXPECT_EQ(0, VORNGetControlFocus(o));
  EXPECT_EQ(0, VORNIsHIViewWindow(nullptr));
  RuntimeUnlockObject(o);
}

std::vector<std::string> gEngineCalls;
void EngineClose(dbDatabase d) { gEngineCalls.push_back("close " + std::to_string(intptr_t(d))); }
void EngineExecute(dbDatabase d, stringStorage* sql) {
  gEngineCalls.push_back(std::to_string(intptr_t(d)) + ": " + stringStorage::CString(sql));
}

TEST_F(PluginObjectCallbacks, APluginFillsInADatabaseOverItsEngine) {
  // Static, so that the record outlives whatever the database or the shutdown context keeps of it.
  // The entries not set here stay nil.
  static VORNdbEngineDefinition engine = {};
  engine.version = 4;
  engine.close = EngineClose;
  engine.directSQLExecute = EngineExecute;
  RuntimeObject* db = ObjectDefinition::NewInstance(GetDatabaseDefinition());
  DatabaseObject* d = AsDatabase(db);
  d->host = string("db.example").ExtractStringStorage();
  d->databaseName = string("stock").ExtractStringStorage();
  d->userName = string("clerk").ExtractStringStorage();
  d->password = string("secret").ExtractStringStorage();
  const struct {
    // The noexcept is part of the pointer type, so this table compiles only while the getters are
    // declared noexcept.
    stringStorage* (*get)(RuntimeObject*) noexcept;
    const char* text;
  } strings[] = {{VORNGetDBHost, "db.example"},
                 {VORNGetDBDatabaseName, "stock"},
                 {VORNGetDBUserName, "clerk"},
                 {VORNGetDBPassword, "secret"}};
  for (const auto& s : strings) {
    stringStorage* value = s.get(db);
    EXPECT_STREQ(s.text, stringStorage::CString(value));
    EXPECT_EQ(2, value->refCount) << s.text;
    stringStorage::RemoveReference(value);
  }

  gEngineCalls.clear();
  // The handle is opaque: the engine functions above print it as a number and never follow it as a
  // pointer.
  auto* handle = reinterpret_cast<dbDatabase>(intptr_t(42));
  VORNConstructDBDatabase(db, handle, &engine);
  // Filling in the same database again must not enter it into the shutdown context twice, or the
  // log would end with two closes.
  VORNConstructDBDatabase(db, handle, &engine);
  EXPECT_EQ(handle, VORNGetDBFromVORNdbDatabase(db));
  EXPECT_EQ(1, d->connected);
  databaseSQLExecute(db, string("DELETE FROM t").Storage());
  // Only the low byte counts: 0x100 is not zero as a 32-bit value, but its low byte is, so the
  // database reads as not connected.
  VORNSetDBIsConnected(db, 0x100);
  EXPECT_EQ(0, d->connected);
  VORNSetDBIsConnected(db, 1);
  // Closed once: it was entered once into the shutdown context.
  GetDBShutdownContext()->CloseAll();
  EXPECT_EQ((std::vector<std::string>{"42: DELETE FROM t", "close 42"}), gEngineCalls);
  RuntimeUnlockObject(db);
}

}  // namespace plugin_object_callbacks_test
