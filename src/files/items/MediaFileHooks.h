// The Sound and Movie objects that file items open belong to the layers above
// the file system; each registers its maker. Until one does, that kind answers nil.
#pragma once

#include "runtime/objects/RuntimeObject.h"

class FolderItemImp;

struct MediaFileHooks {
  // A new Sound playing the item (which becomes the sound's).
  RuntimeObject* (*openSound)(FolderItemImp* item);
  // A new Movie of the item (which becomes the movie's).
  RuntimeObject* (*openMovie)(FolderItemImp* item);
};
void SetMediaFileHooks(const MediaFileHooks& hooks);
MediaFileHooks GetMediaFileHooks();
