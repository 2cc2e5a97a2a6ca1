// The FolderItem class's properties and methods: each forwards to one operation
// of the object's imp. Getters answer the zero value without imp; setters and
// methods report the missing imp and do nothing.
#include <cerrno>
#include <cstring>
#include <memory>

#include "files/items/FolderItemEntries.h"
#include "files/items/FolderItemStreams.h"
#include "files/items/FolderItemSupport.h"
#include "files/items/Permissions.h"
#include "files/items/SaveInfo.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/dates/DateObject.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace {

// Turns calls with C linkage on a RuntimeObject into calls on the FolderItemImp behind it,
// converting at the border: stringStorage to string and back, bool to int32_t, Date objects to
// seconds, type codes to four-byte text. Get and Do test for a missing object or imp, so the
// lambdas given to them use imp unchecked. Imps that come back are put into new item objects and
// byte streams into stream objects before they are returned. No state is kept here; what lasts
// between calls, such as mLastError, sits in the imp.
constexpr uint32_t kEncodingMacRoman = 0;

// The getter's answer: fn(imp), or the zero value without imp; a nil object raises
// (Group and Owner report it instead).
template <typename R, typename F>
R Get(RuntimeObject* item, F fn) {
  if (!item) {
    RaiseNilObjectException();
    return R();
  }
  FolderItemImp* imp = AsFolderItem(item)->mImp;
  // R() value-initialises, so the quiet answer is nullptr for objects and strings and 0 for
  // numbers and flags.
  return imp ? fn(imp) : R();
}

// A setter's or method's work on the imp; without it, a report and the zero value.
template <typename R = void, typename F>
R Do(RuntimeObject* item, int line, F fn) {
  // A nil object and an object without imp both end as a null imp here; the report then tells them
  // apart by its condition text, "obj" or "obj->mImp".
  FolderItemImp* imp = item ? AsFolderItem(item)->mImp : nullptr;
  if (!imp) {
    ReportFolderItemAssertion(line, item ? "obj->mImp" : "obj");
    // With the default R this is void(), which a void function may return, so one template serves
    // setters and methods with a result alike.
    return R();
  }
  return fn(imp);
}

// The const reference lets this be called straight on a getter's result: a temporary string lives
// to the end of the full expression, so its storage is extracted before its destructor runs.
stringStorage* Out(const string& s) { return s.ExtractStringStorage(); }
int32_t Flag(bool b) { return b ? 1 : 0; }

__attribute__((noinline)) RuntimeObject* NewDate(double totalSeconds) {
  RuntimeObject* date = ObjectDefinition::NewInstance(GetDateDefinition());
  // When no instance could be made, the setter is skipped and the caller gets nil.
  if (date) dateTotalSecondsSetter(date, 0, totalSeconds);
  return date;
}

__attribute__((noinline)) void SetDate(FolderItemImp* imp, RuntimeObject* date, bool creation) {
  // Assigning nil leaves the file's date as it was.
  if (!date) return;
  // Only the number of seconds goes on to the imp, so the file keeps no tie to the Date object and
  // later changes to that object do not reach it.
  double seconds = dateTotalSecondsGetter(date, 0);
  if (creation)
    imp->SetCreationDate(seconds);
  else
    imp->SetModificationDate(seconds);
}

__attribute__((noinline)) RuntimeObject* DateOf(FolderItemImp* imp, bool creation) {
  // Each read makes a new Date. Changing it does not touch the file until it is assigned back
  // through folderSetCreation or folderSetModified.
  return NewDate(creation ? imp->CreationDate() : imp->ModificationDate());
}

// A four-character code as its four bytes, first character most significant.
stringStorage* CodeText(uint32_t code) {
  // Each cast keeps the low eight bits of the shifted code: 0x54455854 gives 54 45 58 54, the text
  // "TEXT".
  const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
  // The array has no terminating zero, so the length 4 must be passed; it also keeps zero bytes in
  // the code as part of the text.
  return string(bytes, 4, kEncodingMacRoman).ExtractStringStorage();
}

// The first four bytes of the text over four spaces, as a code.
uint32_t TextCode(stringStorage* text) {
  // Converting comes first because the four bytes are counted in the target encoding: an accented
  // letter that takes two bytes in UTF-8 takes one in Mac Roman.
  string converted = ConvertEncoding(string(text), kEncodingMacRoman);
  // The spaces remain wherever the text is too short: "ab" becomes 0x61622020. Of a longer text,
  // the bytes after the fourth are ignored.
  uint8_t bytes[4] = {' ', ' ', ' ', ' '};
  memcpy(bytes, converted.CString(), size_t(converted.Length() < 4 ? converted.Length() : 4));
  // The casts come before the shifts because a uint8_t promotes to signed int, where a first byte
  // of 0x80 or more shifted by 24 would not fit.
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

__attribute__((noinline)) uint64_t LengthOf(FolderItemImp* imp) { return imp->Length(); }

// Nil for a locked item; otherwise the stream wrapped around what open answers.
template <typename Open>
RuntimeObject* StreamOf(RuntimeObject* item, int line, bool refuseLocked, Open open) {
  // The lambda's return type is spelled out because nullptr and the result of open would otherwise
  // deduce different types. The line is the entry point's own, so a report points there and not at
  // this helper.
  return Do<RuntimeObject*>(item, line, [&](FolderItemImp* imp) -> RuntimeObject* {
    // The lock is tested before open runs, so a refused item is neither opened nor created. The
    // caller just gets nil; no code is stored in mLastError at this step.
    if (refuseLocked && imp->Locked()) return nullptr;
    return open(imp);
  });
}

// Copies or moves the item to a destination, which must be an item with an imp.
void TransferTo(RuntimeObject* item, RuntimeObject* destination, bool (FolderItemImp::*transfer)(FolderItemImp*),
                int line) {
  // The destination is tested before the item, so when both are nil the exception is raised and
  // nothing is reported.
  if (!destination) {
    RaiseNilObjectException();
    return;
  }
  Do(item, line, [&](FolderItemImp* imp) {
    // A destination without imp is reported under the same line as a missing item would be, with
    // its own condition text, and the transfer is not started.
    if (FolderItemImp* target = AsFolderItem(destination)->mImp)
      (imp->*transfer)(target);
    else
      ReportFolderItemAssertion(line, "destination->mImp");
  });
}

RuntimeObject* CreatedTextFile(FolderItemImp* imp) {
  // Shared by FolderItemCreateTextFile and the fallback of FolderItemAppendTextFile. Both come
  // through StreamOf with refuseLocked set, so a locked item has been turned away by now. If no
  // file was created, the wrapper turns the null stream into nil.
  return WrapTextOutputStream(imp->CreateDataFile(string("text")));
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Properties

stringStorage* fileAbsolutePathGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->AbsolutePath()); });
}
int32_t fileCountGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return imp->Count(); });
}
stringStorage* fileNameGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->Name()); });
}
void fileNameSetter(RuntimeObject* item, int32_t, stringStorage* name) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SetName(string(name)); });
}
stringStorage* FileDisplayNameGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->DisplayName()); });
}
uint64_t fileSizeGetter(RuntimeObject* item, int32_t) { return Get<uint64_t>(item, LengthOf); }
int32_t fileRFSizeGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return imp->ResourceForkLength(); });
}
int32_t FileExtensionVisibleGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->ExtensionVisible()); });
}
void FileExtensionVisibleSetter(RuntimeObject* item, int32_t, int32_t visible) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SetExtensionVisible(visible != 0); });
}
int32_t fileLockedGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->Locked()); });
}
void fileLockedSetter(RuntimeObject* item, int32_t, int32_t locked) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SetLocked(locked != 0); });
}
int32_t fileExistsGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->Exists()); });
}
int32_t fileAliasGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->IsAlias()); });
}
int32_t fileVisibleGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->Visible()); });
}
void fileVisibleSetter(RuntimeObject* item, int32_t, int32_t visible) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SetVisible(visible != 0); });
}
int32_t fileDirectoryGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->IsDirectory()); });
}
stringStorage* fileTypeGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->Type()); });
}
RuntimeObject* folderParentGetter(RuntimeObject* item, int32_t) {
  // Besides the imp, the lambda needs item itself, since NewFolderItemLike takes the existing
  // object along with the new imp.
  return Get<RuntimeObject*>(item, [&](FolderItemImp* imp) { return NewFolderItemLike(item, imp->Parent()); });
}
RuntimeObject* folderGetCreation(RuntimeObject* item, int32_t) {
  return Get<RuntimeObject*>(item, [](FolderItemImp* imp) { return DateOf(imp, true); });
}
void folderSetCreation(RuntimeObject* item, int32_t, RuntimeObject* date) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { SetDate(imp, date, true); });
}
RuntimeObject* folderGetModified(RuntimeObject* item, int32_t) {
  return Get<RuntimeObject*>(item, [](FolderItemImp* imp) { return DateOf(imp, false); });
}
void folderSetModified(RuntimeObject* item, int32_t, RuntimeObject* date) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { SetDate(imp, date, false); });
}
stringStorage* fileMacTypeGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return CodeText(imp->MacType()); });
}
void fileMacTypeSetter(RuntimeObject* item, int32_t, stringStorage* code) {
  Do(item, __LINE__, [&](FolderItemImp* imp) {
    // Nil leaves the type unchanged; without this test TextCode would be handed a nil text.
    if (code) imp->SetMacType(TextCode(code));
  });
}
stringStorage* fileMacCreatorGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return CodeText(imp->MacCreator()); });
}
void fileMacCreatorSetter(RuntimeObject* item, int32_t, stringStorage* code) {
  Do(item, __LINE__, [&](FolderItemImp* imp) {
    if (code) imp->SetMacCreator(TextCode(code));
  });
}
RuntimeObject* folderFindFolder(RuntimeObject* item, int32_t code) {
  // Goes through Get and not Do, so an item without imp answers nil with no report.
  return Get<RuntimeObject*>(item, [&](FolderItemImp* imp) { return NewFolderItemLike(item, imp->FindFolder(code)); });
}
int32_t FolderItemIsCurrentlyReadable(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->IsReadable()); });
}
int32_t FolderItemIsCurrentlyWriteable(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return Flag(imp->IsWriteable()); });
}
int32_t FolderItemGetLastError(RuntimeObject* item, int32_t) {
  // Reading does not reset the code; it stays until something stores another.
  return Get<int32_t>(item, [](FolderItemImp* imp) { return imp->mLastError; });
}
void FolderItemSetLastError(RuntimeObject* item, int32_t, int32_t code) {
  // Unlike the setters built on Do, this one raises an exception for a missing imp instead of
  // reporting it.
  FolderItemImp* imp = FolderItemGetImp(item);
  if (!imp) {
    RaiseNilObjectException();
    return;
  }
  imp->mLastError = code;
}
int32_t fileVRefNumGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return imp->MacVRefNum(); });
}
int32_t fileDirIDGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](FolderItemImp* imp) { return imp->MacDirID(); });
}
stringStorage* FileShellPathGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->ShellPath()); });
}
stringStorage* FileURLGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->URLPath()); });
}
stringStorage* FolderItemGroupGetter(RuntimeObject* item, int32_t) {
  // Do is used only for its report: with a nil item its imp is null, so the lambda never runs and
  // is there just to give the template a function. An item that exists but has no imp takes the
  // Get below and answers nil quietly.
  if (!item) return Do<stringStorage*>(item, __LINE__, [](FolderItemImp*) -> stringStorage* { return nullptr; });
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->Group()); });
}
void FolderItemGroupSetter(RuntimeObject* item, int32_t, stringStorage* group) {
  Do(item, __LINE__, [&](FolderItemImp* imp) {
    // A nil group changes nothing.
    if (group) imp->SetGroup(string(group));
  });
}
stringStorage* FolderItemOwnerGetter(RuntimeObject* item, int32_t) {
  // As in FolderItemGroupGetter, nil is diverted to Do so that it is reported and does not reach
  // the raise in Get.
  if (!item) return Do<stringStorage*>(item, __LINE__, [](FolderItemImp*) -> stringStorage* { return nullptr; });
  return Get<stringStorage*>(item, [](FolderItemImp* imp) { return Out(imp->Owner()); });
}
void FolderItemOwnerSetter(RuntimeObject* item, int32_t, stringStorage* owner) {
  Do(item, __LINE__, [&](FolderItemImp* imp) {
    if (owner) imp->SetOwner(string(owner));
  });
}

// ---------------------------------------------------------------------------
// Methods

RuntimeObject* FolderItemItem(RuntimeObject* item, int32_t index) {
  return Do<RuntimeObject*>(item, __LINE__, [&](FolderItemImp* imp) {
    // Callers count from 1 and the imp from 0: index 1 asks for item 0. There is no range check
    // here, so index 0 reaches the imp as -1.
    return NewFolderItemLike(item, imp->Item(index - 1, kResolveAliasFlag));
  });
}
RuntimeObject* FolderItemTrueItem(RuntimeObject* item, int32_t index) {
  // The flag 0 is the difference from FolderItemItem: the imp is not asked to resolve an alias, so
  // the alias itself can be answered.
  return Do<RuntimeObject*>(item, __LINE__,
                            [&](FolderItemImp* imp) { return NewFolderItemLike(item, imp->Item(index - 1, 0)); });
}
RuntimeObject* FolderChild(RuntimeObject* item, stringStorage* name) {
  return Do<RuntimeObject*>(item, __LINE__, [&](FolderItemImp* imp) {
    // Resolves an alias like FolderItemItem does; FolderTrueChild passes 0 to leave it unresolved.
    return NewFolderItemLike(item, imp->Child(string(name), kResolveAliasFlag));
  });
}
RuntimeObject* FolderTrueChild(RuntimeObject* item, stringStorage* name) {
  return Do<RuntimeObject*>(item, __LINE__,
                            [&](FolderItemImp* imp) { return NewFolderItemLike(item, imp->Child(string(name), 0)); });
}
RuntimeObject* FolderItemOpenTextFile(RuntimeObject* item) {
  // Opened without write access, so a locked item is not refused.
  return StreamOf(item, __LINE__, false,
                  [](FolderItemImp* imp) { return WrapTextInputStream(imp->OpenDataFile(kDataFork, false)); });
}
RuntimeObject* FolderItemAppendTextFile(RuntimeObject* item) {
  return StreamOf(item, __LINE__, true, [](FolderItemImp* imp) {
    // Opening is tried first and creation only when no stream comes back, so a file that opens
    // keeps its text and is added to.
    RandomAccessMechanism* file = imp->OpenDataFile(kDataFork, true);
    if (!file) return CreatedTextFile(imp);
    // Writing from anywhere but the end would overwrite the file's text.
    if (!PositionAtEnd(file)) {
      // The code must be copied before the stream is deleted. A stream that recorded none is given
      // EIO, so nil from this path leaves a nonzero mLastError.
      imp->mLastError = file->mLastError != 0 ? file->mLastError : EIO;
      // No wrapper has taken the stream over yet, so this path still owns it and must both close
      // and delete it.
      file->Close();
      delete file;
      // The cast gives this return the same type as the others; a bare nullptr would break the
      // deduction of the lambda's return type.
      return static_cast<RuntimeObject*>(nullptr);
    }
    return WrapTextOutputStream(file);
  });
}
RuntimeObject* FolderItemCreateTextFile(RuntimeObject* item) { return StreamOf(item, __LINE__, true, CreatedTextFile); }
RuntimeObject* FolderItemOpenBinaryFile(RuntimeObject* item, int32_t readWrite) {
  return StreamOf(item, __LINE__, false, [&](FolderItemImp* imp) {
    // Any nonzero readWrite asks for a stream that can be written.
    return WrapBinaryStream(imp->OpenDataFile(kDataFork, readWrite != 0));
  });
}
RuntimeObject* FolderItemCreateBinaryFile(RuntimeObject* item, stringStorage* type) {
  return StreamOf(item, __LINE__, true,
                  [&](FolderItemImp* imp) { return WrapBinaryStream(imp->CreateDataFile(string(type))); });
}
// Resource forks do not exist on this platform.
RuntimeObject* folderOpenResourceFork(RuntimeObject*) { return nullptr; }
RuntimeObject* folderCreateResourceFork(RuntimeObject*, stringStorage*) { return nullptr; }
// The imp answers no cursor on this platform, so no MouseCursor is made.
RuntimeObject* FolderItemOpenAsCursor(RuntimeObject* item) {
  return Do<RuntimeObject*>(item, __LINE__, [](FolderItemImp* imp) -> RuntimeObject* {
    // Going through Do means a nil object or a missing imp is still reported, although the answer
    // is nil in each case.
    imp->OpenAsCursor();
    return nullptr;
  });
}
RuntimeArray* FolderItemOpenAsIcons(RuntimeObject* item) {
  // Stays empty when the item or its imp is missing, so after the report the code below goes on to
  // build an empty array.
  SimpleVector<RuntimeObject*> pictures;
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->OpenAsIcons(&pictures); });
  int32_t count = int32_t(pictures.size());
  // The bound is the last index, not the count: three pictures give 2, and none gives -1.
  RuntimeArray* array = CreateArray(1, kArrayObject, count - 1);
  // Null when the array could not be made; the loop then only releases the pictures.
  RuntimeObject** slots = array ? static_cast<RuntimeObject**>(array->storage) : nullptr;
  // Each picture's reference is used up exactly once, either moved into a slot or unlocked. Adding
  // a lock to the first branch would leak the picture, and unlocking there would leave the array
  // with a reference it no longer holds.
  for (int32_t i = 0; i < count; ++i) {
    if (slots) {
      slots[i] = pictures[i];  // the list's reference moves into the array
    } else {
      RuntimeUnlockObject(pictures[i]);
    }
  }
  return array;
}
RuntimeObject* FolderItemOpenImage(RuntimeObject* item) {
  // This 0 against the 1 in FolderItemOpenVectorImage is all that separates the two methods.
  return Do<RuntimeObject*>(item, __LINE__, [](FolderItemImp* imp) { return imp->OpenAsPicture(0); });
}
RuntimeObject* FolderItemOpenVectorImage(RuntimeObject* item) {
  return Do<RuntimeObject*>(item, __LINE__, [](FolderItemImp* imp) { return imp->OpenAsPicture(1); });
}
RuntimeObject* FolderItemOpenSound(RuntimeObject* item) {
  return Do<RuntimeObject*>(item, __LINE__, [](FolderItemImp* imp) { return imp->OpenAsSound(); });
}
RuntimeObject* FolderItemOpenMovie(RuntimeObject* item) {
  return Do<RuntimeObject*>(item, __LINE__, [](FolderItemImp* imp) { return imp->OpenAsMovie(); });
}
RuntimeObject* FolderItemOpenResourceMovie(RuntimeObject*, int32_t) { return nullptr; }
void FolderItemOpenStyledEditField(RuntimeObject* item, RuntimeObject* field) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->OpenStyledEditField(field); });
}
void FolderItemSaveStyledEditField(RuntimeObject* item, RuntimeObject* field) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SaveStyledEditField(field); });
}
void FolderItemSaveAsPicture(RuntimeObject* item, RuntimeObject* picture, int32_t format) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SaveAsPicture(picture, format); });
}
void FolderItemSaveAsJPEG(RuntimeObject* item, RuntimeObject* picture) {
  // Tested before the item, so a nil picture raises even when the item is nil too.
  // FolderItemSaveAsPicture has no such test and hands the picture to the imp as it is.
  if (!picture) {
    RaiseNilObjectException();
    return;
  }
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SaveAsJPEG(picture); });
}
void FolderItemDelete(RuntimeObject* item) {
  Do(item, __LINE__, [](FolderItemImp* imp) { imp->Delete(); });
}
void FolderItemCreateAsFolder(RuntimeObject* item) {
  Do(item, __LINE__, [](FolderItemImp* imp) { imp->CreateAsFolder(); });
}
void FolderItemLaunch(RuntimeObject* item, int32_t activate) {
  // Same imp call as FolderItemLaunchWithParameters, with a default-constructed string for the
  // parameters.
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->Launch(string(), activate != 0); });
}
void FolderItemLaunchWithParameters(RuntimeObject* item, stringStorage* parameters, int32_t activate) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->Launch(string(parameters), activate != 0); });
}
void FolderItemCopyFileTo(RuntimeObject* item, RuntimeObject* destination) {
  // TransferTo takes the operation as a member pointer, so copying and moving share their checks
  // and differ only in this argument.
  TransferTo(item, destination, &FolderItemImp::CopyFileTo, __LINE__);
}
void FolderItemMoveFileTo(RuntimeObject* item, RuntimeObject* destination) {
  TransferTo(item, destination, &FolderItemImp::MoveFileTo, __LINE__);
}
stringStorage* FolderItemGetSaveInfo(RuntimeObject* item, RuntimeObject* relativeTo, int32_t mode) {
  return Do<stringStorage*>(item, __LINE__, [&](FolderItemImp* imp) {
    string info = imp->GetSaveInfo(FolderItemGetImp(relativeTo), mode);
    // The encoding has to be cleared before Out, because the extracted storage is what the caller
    // receives.
    info.SetEncoding(kEncodingUnknown);
    return Out(info);
  });
}
RuntimeObject* FolderItemGetRelative(RuntimeObject* item, stringStorage* saveInfo) {
  FolderItemImp* imp = FolderItemGetImp(item);
  // Raises where the methods built on Do would report. The item's own imp is the base from which
  // the save info is looked up, so it cannot be done without.
  if (!imp) {
    RaiseNilObjectException();
    return nullptr;
  }
  return NewFolderItemWithImp(ItemFromSaveInfo(string(saveInfo), imp));
}
void FolderItemImpMakeFileExecutable(RuntimeObject* item) {
  Do(item, __LINE__, [](FolderItemImp* imp) { imp->MakeExecutable(); });
}
int32_t FolderItemGetPermissions(RuntimeObject* item) {
  // A 0 can mean an item without imp as well as a mode with no bits set.
  return Get<int32_t>(item, [](FolderItemImp* imp) { return imp->Permissions(); });
}
void FolderItemSetPermissionsInteger(RuntimeObject* item, int32_t mode) {
  Do(item, __LINE__, [&](FolderItemImp* imp) { imp->SetPermissions(mode); });
}
void FolderItemSetPermissionsClass(RuntimeObject* item, RuntimeObject* permissions) {
  // Must come before the mode is read below, which goes through this pointer.
  if (!permissions) {
    RaiseNilObjectException();
    return;
  }
  Do(item, __LINE__, [&](FolderItemImp* imp) {
    // Only the mode word is taken, so changing the Permissions object later does not alter the
    // file. The cast checks no type: the argument has to be a Permissions instance.
    imp->SetPermissions(reinterpret_cast<PermissionsObject*>(permissions)->mode);
  });
}

}  // extern "C"
