// The radio groups: the radio buttons with the same parent pane and panel
// index form one group. A process-wide table keeps one record per group with
// a hidden anchor button of the group, which is made active to turn every
// visible button off. Each button remembers the record it joined, so leaving
// and deselecting never depend on a parent or panel index that changed since.
#pragma once

#include <cstddef>
#include <cstdint>

struct RadioGroupRecord {
  void* anchor;        // the hidden button (a GtkRadioButton on screen)
  const void* parent;  // first key: the pane holding the group's buttons
  int32_t panelIndex;  // second key
  int32_t members;     // buttons in the group; the record goes with the last
};

// How anchors are made and destroyed; the radio button pane installs GTK's.
struct RadioAnchorHooks {
  void* (*make)();
  void (*destroy)(void* anchor);
};
void SetRadioAnchorHooks(const RadioAnchorHooks& hooks);

// Leaves the previous record (nil: none), then joins the group of the keys,
// making its record (and anchor) when it has none yet.
RadioGroupRecord* JoinRadioGroup(RadioGroupRecord* previous, const void* parent, int32_t panelIndex);
// One member fewer; the last one destroys the anchor and drops the record.
void LeaveRadioGroup(RadioGroupRecord* record);
// The record of the keys, or nil.
RadioGroupRecord* FindRadioGroup(const void* parent, int32_t panelIndex);
size_t RadioGroupCount();
