// The dictionary-context search: every object of one field's dictionary is expanded and tested
// for a context (or any other test of its text), in ObjectNumber order, and the matching
// ObjectNumbers are collected.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "bank/coded_piece.h"
#include "search/context_match.h"
#include "search/scan_progress.h"

namespace velmorandet {

// Whether a search reads and fills the bank's dictionary cache (bank/dictionary_cache.h): a
// browser session's searches read a kept dictionary and gather one not kept yet beside the
// search, for the searches to come; a program that answers one search and ends does neither, and
// leaves what other searches of the same bank keep as it is.
enum class CacheUse { kKeepForLaterSearches, kThisSearchOnly };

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
                                           ObjectSearchProgress& progress,
                                           CacheUse cache_use = CacheUse::kKeepForLaterSearches);

// Whether an object's expanded text is wanted. Copied for each thread of the scan, so that a test
// with buffers of its own needs no lock.
using ObjectTest = std::function<bool(std::string_view text)>;

// The same scan with any test of the objects' texts. With pieces (bank/coded_piece.h), for a test
// that holds only for texts holding one of their contexts, objects whose code bytes show that they
// hold none of them are not decoded (nor passed to the test); an unusable piece among them leaves
// every object decoded.
ObjectSearchResult SearchDictionaryObjects(const Bank& bank, FieldKind kind, const ObjectTest& test,
                                           int capacity, ObjectSearchProgress& progress,
                                           const std::vector<CodedPiece>& pieces = {},
                                           CacheUse cache_use = CacheUse::kKeepForLaterSearches);

}  // namespace velmorandet
