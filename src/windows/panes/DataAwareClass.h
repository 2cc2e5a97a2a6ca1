// The data-binding part of the data-aware panes (edit fields, check boxes,
// static texts): the name of the data control to bind to and the control that
// binding found; each pane class says how it binds and unbinds.
#pragma once

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class DataAwareClass {
 public:
  virtual ~DataAwareClass() = default;
  virtual void Bind() {}
  virtual void Unbind() {}

  string mDataSource;                      // the data control's name, empty at first
  RuntimeObject* mDataControl = nullptr;  // found by binding, not counted
};
