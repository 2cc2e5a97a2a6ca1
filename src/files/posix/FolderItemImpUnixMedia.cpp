// Sounds and movies of POSIX items, through the makers the layers above register.
#include "files/posix/FolderItemImpUnix.h"
#include "files/items/MediaFileHooks.h"

namespace {

MediaFileHooks gHooks = {};

}  // namespace

void SetMediaFileHooks(const MediaFileHooks& hooks) { gHooks = hooks; }
MediaFileHooks GetMediaFileHooks() { return gHooks; }

RuntimeObject* FolderItemImpUnix::OpenAsSound() {
  return gHooks.openSound ? gHooks.openSound(Clone()) : nullptr;
}

RuntimeObject* FolderItemImpUnix::OpenAsMovie() {
  if (!gHooks.openMovie || !Exists()) return nullptr;
  return gHooks.openMovie(Clone());
}
