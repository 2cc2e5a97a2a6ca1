// The process-wide least-recently-used list of purgeable objects.
#include "runtime/memory/PurgableObject.h"

namespace {
purgableObject* gOldest = nullptr;
purgableObject* gNewest = nullptr;
}  // namespace

purgableObject::~purgableObject() { RemoveFromPurgeList(); }

void purgableObject::AddToPurgeList() {
  if (mListed) return;
  mPrev = gNewest;
  mNext = nullptr;
  if (gNewest) gNewest->mNext = this;
  else gOldest = this;
  gNewest = this;
  mListed = 1;
}

void purgableObject::RemoveFromPurgeList() {
  // The destructor calls this whether or not the object was listed. Without this return, the nil
  // links of an unlisted object would set gOldest and gNewest to nil and lose the whole list.
  if (!mListed) return;
  if (mPrev) mPrev->mNext = mNext;
  else gOldest = mNext;
  if (mNext) mNext->mPrev = mPrev;
  else gNewest = mPrev;
  mNext = mPrev = nullptr;
  mListed = 0;
}

// Takes the object out and relinks it at the newest end; one that was not listed becomes listed.
void purgableObject::MarkUsed() {
  RemoveFromPurgeList();
  AddToPurgeList();
}

purgableObject* purgableObject::Oldest() { return gOldest; }
purgableObject* purgableObject::Newest() { return gNewest; }

