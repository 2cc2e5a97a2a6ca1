// What the FolderItem class's files share: the object view, the assertion
// report, and the alias resolution of new imps.
#pragma once

#include "files/items/FolderItem.h"

FolderItemObject* AsFolderItem(RuntimeObject* object);
void ReportFolderItemAssertion(int line, const char* condition);
// The imp an alias (symbolic link) resolves to, with the alias deleted; else imp itself.
FolderItemImp* Resolved(FolderItemImp* imp);
