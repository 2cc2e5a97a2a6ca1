// What tab and page panels share: the rules of their pages as plain functions
// (the captions of a TabDefinition, the page a Value selects, the tab under a
// point), and the walks over a panel pane's children that show the current
// page, move controls between pages and close a page's controls.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/strings/StringStorage.h"

class SubPane;

// The captions of a tab definition whose line endings are carriage returns:
// each CR or zero byte ends a caption (an empty piece is an empty caption); the
// text after the last one is a caption when it is not empty.
std::vector<string> SplitTabDefinition(const string& definition);

// The page (from 0) that Value selects on a page panel of count pages: the
// value when it lies below count as an unsigned number, else count - 1 (so a
// negative value selects the last page, and no pages select -1, page 0 counted
// from 1, where no control lies).
int32_t PagePanelTargetPage(int32_t value, int32_t count);

// The tab under (x, y), pane coordinates, or -1: tabs lie in a row of the
// height tabHeight along the top (facing 0) or the bottom (facing 1) of a pane
// of paneHeight, each captionWidth + 11 wide; east and west find none.
int32_t TabIndexAtPoint(int32_t x, int32_t y, int32_t facing, int32_t tabHeight, int32_t paneHeight,
                        const std::vector<int32_t>& captionWidths);

// The children of the panel show exactly when their panel index is the current
// page (counted from 1) and the panel is shown itself.
void ShowCurrentPage(SubPane* panel, int32_t currentPage, bool shown);
// Whether the panel holds the other pane: only a pane on a page (panel index
// above 0), only while the panel is shown, and only within its bounds.
bool PanelEncloses(SubPane* panel, SubPane* other);
// Every child on a page above `above` moves by delta pages, through its
// control when it has one so that the control's TabPanelIndex follows.
void ShiftPanelIndexes(SubPane* panel, int32_t above, int32_t delta);
// Closes the children on the page (counted from 1), each through its control
// when it has one.
void ClosePageChildren(SubPane* panel, int32_t page);
