// The data-file interface's own bodies.
#include "files/streams/DataFile.h"

bool DataFile::AtEOF() { return uint64_t(Position()) >= uint64_t(Length()); }
