// The byte streams of POSIX items: data files opened or created at the item's path.
#include "files/FolderItemImpUnix.h"

RandomAccessMechanism* FolderItemImpUnix::OpenDataFile(int32_t, bool) { return nullptr; }
RandomAccessMechanism* FolderItemImpUnix::CreateDataFile(const string&) { return nullptr; }
