// The rules of pages and the walks over a panel's children.
#include "controls/panels/PanelPages.h"

#include "windows/controls/ControlClasses.h"
#include "windows/panes/SubPane.h"

// The walk goes by length, so a zero byte inside the text separates captions and does not end the
// scan. "A", CR, CR, "B" gives "A", "" and "B", while "A" and a CR give just "A".
std::vector<string> SplitTabDefinition(const string& definition) {
  std::vector<string> captions;
  const char* bytes = definition.CString();
  const int32_t length = definition.Length();
  int32_t start = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (bytes[i] != '\r' && bytes[i] != 0) continue;
    captions.push_back(mid(definition, start, i - start));
    start = i + 1;
  }
  if (start < length) captions.push_back(mid(definition, start));
  return captions;
}

int32_t PagePanelTargetPage(int32_t value, int32_t count) {
  // As an unsigned number -1 becomes 4294967295, so one comparison covers both ends: with 3 pages,
  // 1 stays 1, while 5 and -1 both give 2.
  return uint32_t(value) < uint32_t(count) ? value : count - 1;
}

int32_t TabIndexAtPoint(int32_t x, int32_t y, int32_t facing, int32_t tabHeight, int32_t paneHeight,
                        const std::vector<int32_t>& captionWidths) {
  const bool inRow = (facing == 0 && y <= tabHeight) || (facing == 1 && y >= paneHeight - tabHeight);
  if (!inRow) return -1;
  int32_t left = 0;
  for (size_t i = 0; i < captionWidths.size(); ++i) {
    // Both edges belong to the tab, hence 10 here for a width of caption + 11. Captions of 30 and
    // 40 give tabs from 0 to 40 and from 41 to 91, the same widths as DrawAll paints.
    const int32_t right = left + captionWidths[i] + 10;
    if (x >= left && x <= right) return int32_t(i);
    left = right + 1;
  }
  return -1;
}

// SetPanelShown is virtual, so a panel nested on a page passes the change on to its own children.
void ShowCurrentPage(SubPane* panel, int32_t currentPage, bool shown) {
  const SimpleVector<SubPane*>& children = panel->Children();
  for (uint32_t i = 0; i < children.size(); ++i)
    children[i]->SetPanelShown(children[i]->PanelIndex() == currentPage && shown);
}

bool PanelEncloses(SubPane* panel, SubPane* other) {
  if (other->PanelIndex() <= 0 || !panel->IsPanelShown()) return false;
  const VQ::Rect& b = panel->Bounds();
  const VQ::Rect& o = other->Bounds();
  // Touching edges count as inside.
  return o.left >= b.left && o.top >= b.top && o.right <= b.right && o.bottom <= b.bottom;
}

void ShiftPanelIndexes(SubPane* panel, int32_t above, int32_t delta) {
  // Copied first: moving a control to another page may move its pane in the tree.
  std::vector<SubPane*> children;
  for (uint32_t i = 0; i < panel->ChildCount(); ++i) children.push_back(panel->ChildAt(i));
  for (SubPane* child : children) {
    const int32_t index = child->PanelIndex();
    // Inserting at index 1 (from 0) leaves panel index 1 alone and moves 2 to 3. Removing index 1
    // moves 3 to 2, after ClosePageChildren dealt with the controls on 2.
    if (index <= above) continue;
    if (ControlObject* control = child->RunControl())
      ControlTabPanelIndexSetter(&control->header, 0, index + delta);
    else
      child->SetPanelIndex(index + delta);
  }
}

void ClosePageChildren(SubPane* panel, int32_t page) {
  // A control's Close handler may close the others (or their window): each is
  // held until the walk is done, and one closed meanwhile is passed over.
  std::vector<SubPane*> doomed;
  // Gathered in full before anything closes, because closing a child may change this list during
  // the walk.
  const SimpleVector<SubPane*>& children = panel->Children();
  for (uint32_t i = 0; i < children.size(); ++i)
    if (children[i]->PanelIndex() == page) {
      children[i]->Lock();
      doomed.push_back(children[i]);
    }
  for (SubPane* child : doomed) {
    if (child->IsClosing()) continue;
    if (ControlObject* control = child->RunControl())
      ControlClose(&control->header);
    else
      child->Close();
  }
  // Each lock taken above is given back once, also for the children that were passed over.
  for (SubPane* child : doomed) child->Unlock();
}
