// The default bodies of the file-system item interface that do real work: the
// file URL, the stream copy, the recursive delete, the write probe, and the task
// that retries a failed deletion.
#include "files/items/FolderItemImp.h"

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "runtime/support/RandomAccessMechanism.h"
#include "runtime/text/URLComponent.h"

namespace {

constexpr int32_t kCopyChunk = 4096;
constexpr char kProbeName[] = "$$TestFile$$";

using ItemPtr = std::unique_ptr<FolderItemImp>;

// Closes and deletes a stream; answers what Close answered.
bool CloseStream(RandomAccessMechanism* stream) {
  bool closed = stream->Close();
  delete stream;
  return closed;
}

// Copies the whole source into the target in chunks of at most kCopyChunk bytes.
bool CopyBytes(RandomAccessMechanism* source, RandomAccessMechanism* target) {
  int64_t remaining = source->Length();
  if (remaining <= 0) return true;
  int32_t chunk = remaining < kCopyChunk ? int32_t(remaining) : kCopyChunk;
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
  while (remaining > 0) {
    int32_t got = 0;
    if (!source->Read(buffer.data(), chunk, &got) || got <= 0) return false;
    if (!target->Write(buffer.data(), got)) return false;
    remaining -= got;
    if (remaining < chunk) chunk = int32_t(remaining);
  }
  return true;
}

// The probe of an existing file: reads its first byte and writes it back in place.
bool ProbeFile(FolderItemImp* item) {
  double modified = item->ModificationDate();
  RandomAccessMechanism* stream = item->OpenDataFile(kDataFork, true);
  if (!stream) return false;
  uint8_t byte = 0;
  int32_t got = 0;
  if (!stream->Read(&byte, 1, &got) || got != 1) {
    // An empty file is writeable: only an error of the read says otherwise.
    bool clean = stream->mLastError == 0;
    CloseStream(stream);
    return clean;
  }
  if (!stream->SetPosition(0) || !stream->Write(&byte, 1)) {
    CloseStream(stream);
    return false;
  }
  bool closed = CloseStream(stream);
  item->SetModificationDate(modified);
  return closed;
}

// The probe of a folder: creates and deletes a file of a free name in it.
bool ProbeFolder(FolderItemImp* folder) {
  ItemPtr probe;
  for (int32_t suffix = -1;; ++suffix) {
    std::string name = kProbeName;
    if (suffix >= 0) name += std::to_string(suffix);
    probe.reset(folder->Child(string(name.c_str(), uint32_t(name.size()), kEncodingUTF8), 0));
    if (!probe) return false;
    if (!probe->Exists()) break;
  }
  double modified = folder->ModificationDate();
  bool writeable = false;
  if (RandomAccessMechanism* stream = probe->CreateDataFile(string("????"))) {
    writeable = true;
    CloseStream(stream);
    if (!probe->Delete()) new TempFileDeleter(probe.release());
  }
  folder->SetModificationDate(modified);
  return writeable;
}

}  // namespace

FolderItemImp* FolderItemImp::Clone() const {
  auto* copy = new FolderItemImp;
  copy->Assign(*this);
  return copy;
}

string FolderItemImp::URLPath() {
  std::vector<std::string> components;
  ItemPtr parent;
  for (FolderItemImp* item = this; item;) {
    string name = item->Name();
    if (!(name.Length() == 1 && name.CString()[0] == '/')) {
      string encoded = EncodeURLComponent(name.GetUTF8String());
      components.emplace_back(encoded.CString(), size_t(encoded.Length()));
    }
    parent.reset(item->Parent());
    item = parent.get();
  }
  components.emplace_back("file://");
  // Every element is followed by "/" but the last, which is only for a folder.
  std::string url;
  for (size_t i = components.size(); i-- > 0;) {
    url += components[i];
    if (i > 0 || IsDirectory()) url += "/";
  }
  return string(url.c_str(), uint32_t(url.size()), kEncodingUTF8);
}

bool FolderItemImp::CopyFileTo(FolderItemImp* destination) {
  if (destination == this) return true;
  if (!destination) return false;
  RandomAccessMechanism* source = OpenDataFile(kDataFork, false);
  if (!source) return false;
  ItemPtr child;
  FolderItemImp* target = destination;
  if (destination->IsDirectory()) {
    child.reset(destination->Child(Name(), kResolveAliasFlag));
    target = child.get();
  }
  // A file never takes a folder's place: the folder and what it holds would go.
  if (target && target->IsDirectory()) {
    CloseStream(source);
    mLastError = EISDIR;
    return false;
  }
  bool copied = false;
  RandomAccessMechanism* output = nullptr;
  if (target) {
    target->Delete();
    output = target->CreateDataFile(string());
  }
  int32_t error = 0;
  if (output) {
    copied = CopyBytes(source, output);
    if (!copied) error = output->mLastError != 0 ? output->mLastError : source->mLastError;
  } else {
    error = target ? target->mLastError : destination->mLastError;
  }
  CloseStream(source);
  // The last flush happens in Close: a copy whose target cannot be closed is lost.
  if (output) {
    if (!output->Close() && copied) {
      copied = false;
      error = output->mLastError;
    }
    delete output;
  }
  if (copied) {
    target->SetMacType(MacType());
    target->SetMacCreator(MacCreator());
    return true;
  }
  // A copy cut short leaves no part of itself behind.
  if (output) target->Delete();
  mLastError = error != 0 ? error : EIO;
  return false;
}

bool FolderItemImp::MoveFileTo(FolderItemImp* destination) { return CopyFileTo(destination) && Delete(); }

bool FolderItemImp::DeleteTree() {
  if (!IsDirectory()) return false;
  std::vector<ItemPtr> entries;
  int32_t count = Count();
  for (int32_t i = 0; i < count; ++i) entries.emplace_back(Item(i, 0));
  bool deleted = true;
  for (ItemPtr& entry : entries) {
    if (!entry) continue;
    bool ok = entry->IsDirectory() ? entry->DeleteTree() : entry->Delete();
    if (!ok) {
      mLastError = entry->mLastError;
      deleted = false;
      break;
    }
  }
  return Delete() && deleted;
}

bool FolderItemImp::IsWriteable() {
  if (Exists() && !IsDirectory()) return ProbeFile(this);
  ItemPtr folder(IsDirectory() ? Clone() : Parent());
  return folder && ProbeFolder(folder.get());
}

void TempFileDeleter::Run() {
  if (!mItem || !mItem->Delete()) return;
  delete mItem;
  mItem = nullptr;
  delete this;
}
