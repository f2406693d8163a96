#include "mkbank/dictionary_order.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "bank/dictionary.h"
#include "base/ascii_fold.h"

namespace velmorandet {
namespace {

// 8 bytes of text from depth, folded as CompareDictionary folds them, big-endian: texts whose
// keys differ at the first depth where they differ are in the keys' order. A text never holds a
// 0 byte, so the padding of a text that ends sorts first, as CompareDictionary puts a prefix
// first.
std::uint64_t DictionaryKey(std::string_view text, std::size_t depth) {
  std::uint64_t key = 0;
  for (std::size_t i = depth; i < depth + 8; ++i) {
    key = key << 8 | (i < text.size() ? FoldByte(static_cast<unsigned char>(text[i])) : 0);
  }
  return key;
}

struct KeyedText {
  std::uint64_t key;
  std::uint32_t index;
};

// Sorts [begin, end), whose texts agree in their first depth folded bytes, into dictionary order:
// by 8-byte keys, a run of equal keys by the next 8 bytes, and texts that are equal folded (they
// differ in letter case only, or not at all) by CompareDictionary itself.
void SortInDictionaryOrder(KeyedText* begin, KeyedText* end, std::size_t depth,
                           const std::vector<std::string_view>& texts) {
  for (KeyedText* t = begin; t != end; ++t) t->key = DictionaryKey(texts[t->index], depth);
  std::sort(begin, end, [](const KeyedText& a, const KeyedText& b) { return a.key < b.key; });
  for (KeyedText* run = begin; run != end;) {
    KeyedText* run_end = run + 1;
    bool longer = texts[run->index].size() > depth + 8;
    for (; run_end != end && run_end->key == run->key; ++run_end) {
      longer = longer || texts[run_end->index].size() > depth + 8;
    }
    if (run_end - run > 1) {
      if (longer) {
        SortInDictionaryOrder(run, run_end, depth + 8, texts);
      } else {
        std::sort(run, run_end, [&texts](const KeyedText& a, const KeyedText& b) {
          return CompareDictionary(texts[a.index], texts[b.index]) < 0;
        });
      }
    }
    run = run_end;
  }
}

}  // namespace

// Through an open-addressing table whose slots hold a value's distinct index and the high half
// of its hash (so that most probes touch no text).
std::vector<std::string_view> DistinctValues(const std::vector<std::string_view>& values,
                                             std::vector<std::uint32_t>* distinct_of) {
  constexpr std::uint64_t kEmpty = 0;  // a slot holds (hash high half) << 32 | (index + 1)
  std::vector<std::string_view> distinct;
  std::vector<std::uint64_t> slots(1024, kEmpty);
  const std::hash<std::string_view> hash;
  const auto slot_of = [](std::uint64_t h, std::size_t d) {
    return (h & 0xffffffff00000000u) | (d + 1);
  };
  const auto place = [&slots](std::uint64_t h, std::uint64_t slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = h & mask;
    while (slots[at] != kEmpty) at = (at + 1) & mask;
    slots[at] = slot;
  };
  distinct_of->resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint64_t h = hash(values[i]);
    const std::size_t mask = slots.size() - 1;
    std::size_t at = h & mask;
    std::uint32_t found = std::numeric_limits<std::uint32_t>::max();
    for (; slots[at] != kEmpty; at = (at + 1) & mask) {
      const auto d = static_cast<std::uint32_t>((slots[at] & 0xffffffffu) - 1);
      if ((slots[at] >> 32) == (h >> 32) && distinct[d] == values[i]) {
        found = d;
        break;
      }
    }
    if (found == std::numeric_limits<std::uint32_t>::max()) {
      found = static_cast<std::uint32_t>(distinct.size());
      distinct.push_back(values[i]);
      slots[at] = slot_of(h, found);
      if (distinct.size() * 2 > slots.size()) {
        std::vector<std::uint64_t> old(slots.size() * 2, kEmpty);
        old.swap(slots);
        for (const std::uint64_t slot : old) {
          if (slot != kEmpty) place(hash(distinct[(slot & 0xffffffffu) - 1]), slot);
        }
      }
    }
    (*distinct_of)[i] = found;
  }
  return distinct;
}


std::vector<std::uint32_t> DictionaryOrder(const std::vector<std::string_view>& texts) {
  std::vector<KeyedText> keyed(texts.size());
  for (std::size_t d = 0; d < texts.size(); ++d) keyed[d].index = static_cast<std::uint32_t>(d);
  SortInDictionaryOrder(keyed.data(), keyed.data() + keyed.size(), 0, texts);
  std::vector<std::uint32_t> order(texts.size());
  for (std::size_t k = 0; k < keyed.size(); ++k) order[k] = keyed[k].index;
  return order;
}

Dictionary MakeDictionary(const std::vector<std::string_view>& values) {
  std::vector<std::uint32_t> distinct_of;
  const std::vector<std::string_view> distinct = DistinctValues(values, &distinct_of);
  const std::vector<std::uint32_t> order = DictionaryOrder(distinct);
  std::vector<std::uint32_t> rank(distinct.size());
  Dictionary dictionary;
  dictionary.texts.reserve(distinct.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = static_cast<std::uint32_t>(k);
    dictionary.texts.push_back(distinct[order[k]]);
  }
  dictionary.object_of.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) dictionary.object_of[i] = rank[distinct_of[i]];
  return dictionary;
}

}  // namespace velmorandet
