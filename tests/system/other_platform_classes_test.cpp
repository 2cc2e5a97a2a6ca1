// The classes and hooks of other platforms: every entry name binds, the
// registry raises RegistryAccessErrorException, and everything else answers
// neutrally without touching its arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/image/RelocTable.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/variants/Variant.h"
#include "support/RaiseCapture.h"
#include "system/NotePlayerClass.h"
#include "system/OtherPlatformClasses.h"
#include "system/SystemClass.h"
#include "windows/InertServices.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/MDIWindowClass.h"

namespace other_platform_classes_test {

TEST(OtherPlatformClasses, EveryEntryNameBindsOnceTheClassesAreRegistered) {
  // All six definitions are registered before the first lookup, so the names are checked against
  // the state after registration.
  for (ObjectDefinition* (*getter)() : {GetRegistryItemDefinition, GetKeyChainDefinition, GetKeyChainItemDefinition,
                                        GetQuicktimeInstallStatusDefinition, GetDockItemDefinition,
                                        GetNotePlayerDefinition})
    RegisterIntrinsicClass(getter());
  // These names are written out by hand, so a new entry is covered only once it is added here. The
  // test checks that each name leads to some code, not to which function.
  const char* names[] = {"RegistryItemPathCtor",         "RegistryItemCopyCtor",          "RegistryItemDestructor",
                         "RegistryParentGetter",         "RegistryItemKeyCountGetter",    "RegistryItemFolderCountGetter",
                         "RegistryItemPathGetter",       "RegistryItemAddFolder",         "RegistryItemDelete",
                         "RegistryItemValueGetter",      "RegistryItemValueSetter",       "RegistryItemNumValueGetter",
                         "RegistryItemNumValueSetter",   "RegistryItemDefaultValueGetter", "RegistryItemDefaultValueSetter",
                         "RegistryItemChild",            "RegistryItemItem",              "RegistryItemNameGetter",
                         "RegistryItemKeyTypeGetter",    "KeyChainConstructor",           "KeyChainUnlock",
                         "KeyChainLock",                 "KeyChainAddPassword",           "KeyChainFindPassword",
                         "KeyChainItemConstructor",      "KeyChainItemDestructor",        "KeyChainItemAttributeGetter",
                         "KeyChainItemAttributeSetter",  "KeyChainItemDelete",            "QTInstalledGetter",
                         "DockItemInitializer",          "DockItemFinalizer",             "DockItemIconGraphicsGetter",
                         "DockItemResetIcon",            "DockItemIconUpdate",            "RuntimeNotePlayerConstructor",
                         "RuntimeNotePlayerDestructor",  "notePlayerInstrumentSetter",    "notePlayerPlayNote"};
  for (const char* name : names) {
    RelocEntry* entry = FindRelocEntry(string(name));
    // A missing entry ends the test, because the next line reads through the pointer; an entry
    // without code is only reported and the loop goes on.
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_NE(entry->code, nullptr) << name;
  }
}

TEST(OtherPlatformClasses, TheRegistryRaisesRegistryAccessErrorWithoutMessage) {
  RuntimeObject* item = ObjectDefinition::NewInstance(GetRegistryItemDefinition());
  ASSERT_NE(item, nullptr);
  RaiseCapture capture;
  // The temporary string lives until the end of the whole statement, so its storage stays valid
  // throughout the call.
  RegistryItemPathCtor(item, string("HKEY_CURRENT_USER\\Software").Storage(), 1);
  RegistryItemCopyCtor(item, item);
  EXPECT_EQ(RuntimeGetDefaultApplicationRegistryItem(), nullptr);
  // One exception for each of the three calls above: the two constructors and the default item.
  // The check is fatal, so the message loop runs only over the expected three.
  ASSERT_EQ(capture.classNames(), std::vector<std::string>(3, "RegistryAccessErrorException"));
  for (const auto& r : capture.raised()) EXPECT_EQ(r.message, "");
  // Without this, the three exceptions above would still be counted in the final check for 0.
  capture.clear();
  // The members answer neutrally and raise nothing.
  EXPECT_EQ(RegistryParentGetter(item, 0), nullptr);
  // Numeric members answer -1, which cannot be mistaken for an empty item's count of 0, while
  // object and text members answer nil.
  EXPECT_EQ(RegistryItemKeyCountGetter(item, 0), -1);
  EXPECT_EQ(RegistryItemFolderCountGetter(item, 0), -1);
  EXPECT_EQ(RegistryItemPathGetter(item, 0), nullptr);
  EXPECT_EQ(RegistryItemKeyTypeGetter(item, 0), -1);
  EXPECT_EQ(RegistryItemValueGetter(item, string("x").Storage()), nullptr);
  EXPECT_EQ(capture.count(), 0u);
  RuntimeUnlockObject(item);
}

TEST(OtherPlatformClasses, KeyChainsRevealNothingAndLeaveTheirArguments) {
  RuntimeObject* chain = ObjectDefinition::NewInstance(GetKeyChainDefinition());
  RuntimeObject* item = ObjectDefinition::NewInstance(GetKeyChainItemDefinition());
  // KeyChainFindPassword gets the address of an object variable and could therefore replace the
  // object in it. Pointing the variable at a known item makes both a swapped pointer and a changed
  // count visible.
  RuntimeObject* argument = item;
  // Taken before the first call, so a reference kept by either KeyChainAddPassword or
  // KeyChainFindPassword would show in the later comparison.
  int32_t references = item->refCount;
  KeyChainAddPassword(chain, item, string("secret").Storage());
  EXPECT_EQ(KeyChainFindPassword(chain, &argument), nullptr);
  EXPECT_EQ(argument, item);
  EXPECT_EQ(item->refCount, references);
  KeyChainItemAttributeSetter(item, 0, string("label").Storage());
  // Still nil after the setter ran: the attribute is not stored.
  EXPECT_EQ(KeyChainItemAttributeGetter(item, 0), nullptr);
  RuntimeUnlockObject(item);
  RuntimeUnlockObject(chain);
}

TEST(OtherPlatformClasses, NotePlayerIsAPanelessControlThatKeepsItsInstrument) {
  ObjectDefinition* definition = GetNotePlayerDefinition();
  // The live count covers the whole process, so the test compares with the value at its start and
  // does not assume 0.
  int32_t live = LiveNotePlayerCount();
  RuntimeObject* player = ObjectDefinition::NewInstance(definition);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(LiveNotePlayerCount(), live + 1);
  EXPECT_TRUE(ObjectIsA(player, GetControlDefinition()));
  auto* fields = reinterpret_cast<NotePlayerObject*>(player);
  EXPECT_EQ(fields->instrument, 0);
  // The repeated 19 covers setting a value that is already there, -1 shows that a negative number
  // is stored unchanged, and 0 returns to the initial value.
  for (int32_t instrument : {19, 19, -1, 0}) {
    notePlayerInstrumentSetter(player, 0, instrument);
    EXPECT_EQ(fields->instrument, instrument);
  }
  // Nothing is checked about the note itself; the call only has to return and leave the player fit
  // to be unlocked.
  notePlayerPlayNote(player, 60, 127);
  RuntimeUnlockObject(player);
  // The unlock drops the last reference, and the player's destruction takes it out of the live
  // count again.
  EXPECT_EQ(LiveNotePlayerCount(), live);
}

TEST(OtherPlatformClasses, SpeechAndTheMovieServiceDoNothing) {
  RaiseCapture capture;
  RuntimeObject* three = Int32ToVariant(3);
  // Speech is given a variant holding a number and then nil, so neither a value that is not text
  // nor a missing one may raise.
  RuntimeSpeak(three, 0);
  RuntimeSpeak(nullptr, 1);
  RuntimeUnlockObject(three);
  EXPECT_EQ(capture.count(), 0u);
  // A status object comes back even for a nil system object, and the caller owns it. Its getter
  // reports 0, not installed.
  RuntimeObject* status = systemGetQTInstallStatus(nullptr, 0);
  EXPECT_EQ(QTInstalledGetter(status, 0), 0);
  RuntimeUnlockObject(status);
  EXPECT_FALSE(QuickTimeAvailable());
  // The hooks are called with null arguments on purpose: they must give their false or 0 answer
  // without reading through them.
  EXPECT_FALSE(QuickTimeAttachMovie(nullptr, nullptr));
  EXPECT_FALSE(CanExportPictures(nullptr));
  EXPECT_EQ(FindMovieController(nullptr), 0);
}

}  // namespace other_platform_classes_test
