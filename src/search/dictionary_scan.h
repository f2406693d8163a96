// The dictionary-context search: every object of one field's dictionary is expanded and tested
// for a context (or any other test of its text), in ObjectNumber order, and the matching
// ObjectNumbers are collected.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "search/context_match.h"
#include "search/scan_progress.h"

namespace velmorandet {

class ObjectSearchProgress : public ScanProgress {
 public:
  // object, the count-th found, holds the context; text is its expanded text.
  virtual void Found(int /*count*/, ObjectNumber /*object*/, std::string_view /*text*/) {}
};

struct ObjectSearchResult {
  std::vector<ObjectNumber> objects;  // in ObjectNumber order
  ScanEnd end = ScanEnd::kCompleted;
};

// Scans kind's dictionary (objects 2 .. the readable end). Start, then per object: Continue, then Found for a
// match, then Done. Once more than capacity objects are found it calls Overflow and stops, so at
// most capacity + 1 are returned. A cancelled scan returns what it found before.
ObjectSearchResult SearchDictionaryObjects(const Bank& bank, FieldKind kind,
                                           const ContextMatcher& matcher, int capacity,
                                           ObjectSearchProgress& progress);

// Whether an object's expanded text is wanted. Copied for each thread of the scan, so that a test
// with buffers of its own needs no lock.
using ObjectTest = std::function<bool(std::string_view text)>;

// The same scan with any test of the objects' texts.
ObjectSearchResult SearchDictionaryObjects(const Bank& bank, FieldKind kind, const ObjectTest& test,
                                           int capacity, ObjectSearchProgress& progress);

}  // namespace velmorandet
