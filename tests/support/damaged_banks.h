// Banks damaged in their files' sizes and headers, one damage at a time, for the tests in which
// velmorandet-check and the programs' check at open must agree: the references of a bank that
// has every file, and the damages, each naming the file it damages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/fixture_bank.h"
#include "support/work_dir.h"

namespace velmorandet::testing {

// Twelve references with every field, so that the bank has every file.
inline std::vector<SourceReference> DamagedBankReferences() {
  std::vector<SourceReference> refs;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    refs.push_back(MakeReference("REF" + n, {"Smith" + n + " J.", "Kay B."}, "Title " + n,
                                 "J. Mol. Biol. " + n + ":1-2(1990)", {"kinase", "key" + n},
                                 "GATC abstract " + n));
  }
  return refs;
}

namespace damage_detail {

inline void Cut(const std::string& path, std::size_t bytes) {
  const std::string contents = ReadWholeFile(path);
  WriteFileBytes(path, contents.substr(0, contents.size() - bytes));
}

inline void Append(const std::string& path, const std::string& bytes) {
  WriteFileBytes(path, ReadWholeFile(path) + bytes);
}

// Record 1 of a file holds its EndRecord, little-endian.
inline void SetEndRecord(const std::string& path, std::int32_t end_record) {
  std::string contents = ReadWholeFile(path);
  for (int i = 0; i < 4; ++i) {
    contents[static_cast<std::size_t>(i)] = static_cast<char>((end_record >> (8 * i)) & 0xFF);
  }
  WriteFileBytes(path, contents);
}

inline std::int32_t EndRecordOf(const std::string& path) {
  const std::string contents = ReadWholeFile(path);
  std::int32_t end_record = 0;
  for (int i = 0; i < 4; ++i) {
    end_record |= static_cast<std::int32_t>(static_cast<unsigned char>(contents[i])) << (8 * i);
  }
  return end_record;
}

// A little-endian integer of `bytes` bytes at byte `at` of a file.
inline std::uint64_t UintAt(const std::string& path, std::size_t at, int bytes) {
  const std::string contents = ReadWholeFile(path);
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(contents.at(at + i))} << (8 * i);
  }
  return value;
}

inline void SetUintAt(const std::string& path, std::size_t at, int bytes, std::uint64_t value) {
  std::string contents = ReadWholeFile(path);
  for (int i = 0; i < bytes; ++i)
    contents.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
  WriteFileBytes(path, contents);
}

// The motif index of the small banks here has one segment, right after the 64-byte header: a
// 32-bit gram count G, G 64-bit grams, G + 1 32-bit offsets into the postings that follow; the
// file ends with the directory, the segment's start and end as 64-bit offsets.
inline constexpr std::size_t kMotifSegmentAt = 64;
inline std::size_t MotifOffsetsAt(const std::string& path) {
  return kMotifSegmentAt + 4 + 8 * UintAt(path, kMotifSegmentAt, 4);
}
inline std::size_t MotifPostingsAt(const std::string& path) {
  return MotifOffsetsAt(path) + 4 * (UintAt(path, kMotifSegmentAt, 4) + 1);
}

}  // namespace damage_detail

struct Damage {
  const char* what;
  const char* file;  // the file the programs name
  std::function<void(const std::string& dir)> apply;
};

inline const std::vector<Damage> kDamages = {
    {"a text file cut short", "ti_rt.ban",
     [](const std::string& d) { damage_detail::Cut(d + "ti_rt.ban", 8); }},
    {"a reference table one record longer", "au_ra0.ban",
     [](const std::string& d) {
       damage_detail::Append(d + "au_ra0.ban", std::string(4, '\0'));
       damage_detail::SetEndRecord(d + "au_ra0.ban",
                                   damage_detail::EndRecordOf(d + "au_ra0.ban") + 1);
     }},
    {"a part of a record", "kw2.ban",
     [](const std::string& d) { damage_detail::Append(d + "kw2.ban", "xyz"); }},
    {"an EndRecord below 2", "so_rl2.ban",
     [](const std::string& d) { damage_detail::SetEndRecord(d + "so_rl2.ban", 1); }},
    {"an EndRecord short of the end", "ind2.ban",
     [](const std::string& d) {
       damage_detail::SetEndRecord(d + "ind2.ban", damage_detail::EndRecordOf(d + "ind2.ban") - 1);
     }},
    {"no header", "ab.ban", [](const std::string& d) { WriteFileBytes(d + "ab.ban", "ab"); }},
    {"a text file missing", "kw.ban",
     [](const std::string& d) { std::filesystem::remove(d + "kw.ban"); }},
    {"a dictionary index missing", "au_ra2.ban",
     [](const std::string& d) { std::filesystem::remove(d + "au_ra2.ban"); }},
    {"a value list missing", "kw1.ban",
     [](const std::string& d) { std::filesystem::remove(d + "kw1.ban"); }},
    {"one reverse file of a pair", "1kw.rev",
     [](const std::string& d) { std::filesystem::remove(d + "1kw.rev"); }},
    {"a reverse index of another length", "0ti_rt.rev",
     [](const std::string& d) {
       damage_detail::Cut(d + "0ti_rt.rev", 4);
       damage_detail::SetEndRecord(d + "0ti_rt.rev",
                                   damage_detail::EndRecordOf(d + "0ti_rt.rev") - 1);
     }},
    {"the journal dictionary's index missing", "joudic2.ban",
     [](const std::string& d) { std::filesystem::remove(d + "joudic2.ban"); }},
    {"a directory in a file's place", "ti_rt2.ban",
     [](const std::string& d) {
       std::filesystem::remove(d + "ti_rt2.ban");
       std::filesystem::create_directory(d + "ti_rt2.ban");
     }},
    {"a bank map of the wrong size", "bank1.map",
     [](const std::string& d) { damage_detail::Cut(d + "bank1.map", 2); }},
    {"a motif index cut short", "abmotif.ban",
     [](const std::string& d) { damage_detail::Cut(d + "abmotif.ban", 3); }},
    {"a motif index made for other abstracts", "abmotif.ban",  // byte 20: ab0.ban's EndRecord
     [](const std::string& d) { damage_detail::SetUintAt(d + "abmotif.ban", 20, 4, 15); }},
    {"a motif segment starting past the index's end", "abmotif.ban",
     [](const std::string& d) {
       const std::string path = d + "abmotif.ban";
       const std::size_t directory = std::filesystem::file_size(path) - 16;
       damage_detail::SetUintAt(path, directory, 8, directory + 1000);
     }},
};

// Banks whose sizes and headers are sound but which hold a damaged place that a reader meets when
// it reads there: a pointer outside the file it points into, a run without its end. The check at
// open lets them pass; velmorandet-check finds each, and velmorandet-query (with the arguments
// that make it read the place) and, where it reads the place, velmorandet-export stop there.
struct ReadDamage {
  const char* what;
  const char* file;  // the file the programs name, at the place that holds the damage
  std::function<void(const std::string& dir)> apply;
  std::vector<std::string> query_args;
  bool export_reads;
  const char* place = "record ";  // how the programs name the place: "record N", "byte N"
};

namespace damage_detail {

// Record n (from 1) of a file of 4-byte records, little-endian.
inline void SetRecord(const std::string& path, std::int32_t n, std::int32_t value) {
  std::string contents = ReadWholeFile(path);
  for (int i = 0; i < 4; ++i) {
    contents[static_cast<std::size_t>(n - 1) * 4 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  WriteFileBytes(path, contents);
}

// The first journal escape of so_rl.ban (its first text starts with one, the journal) names
// record n of joudic.ban.
inline void SetFirstJournalEscape(const std::string& dir, std::int32_t n) {
  const std::string path = dir + "so_rl.ban";
  std::string contents = ReadWholeFile(path);
  const std::size_t escape = contents.find('\xff', 8);
  contents.at(escape + 1) = static_cast<char>((n >> 8) & 0xFF);
  contents.at(escape + 2) = static_cast<char>(n & 0xFF);
  WriteFileBytes(path, contents);
}

// The journal names of joudic.ban lose their closing 0 bytes: the file's data holds no 0.
inline void DropJournalNameEnds(const std::string& dir) {
  const std::string path = dir + "joudic.ban";
  std::string contents = ReadWholeFile(path);
  for (std::size_t i = 8; i < contents.size(); ++i) {
    if (contents[i] == '\0') contents[i] = 'Z';
  }
  WriteFileBytes(path, contents);
}

// Record n of a file is set to the EndRecord of another file plus extra: outside it.
inline std::function<void(const std::string&)> PointPast(const char* file, std::int32_t n,
                                                         const char* target, std::int32_t extra) {
  return [=](const std::string& d) { SetRecord(d + file, n, EndRecordOf(d + target) + extra); };
}

}  // namespace damage_detail

inline const std::vector<ReadDamage> kReadDamages = {
    {"a title pointer past the titles' text file", "ti_rt0.ban",
     damage_detail::PointPast("ti_rt0.ban", 3, "ti_rt.ban", 5), {"--format", "lines"}, true},
    {"an author run start past the value list", "au_ra0.ban",
     damage_detail::PointPast("au_ra0.ban", 4, "au_ra1.ban", 3), {"--format", "json"}, true},
    {"an author pointer past the authors' text file", "au_ra1.ban",
     damage_detail::PointPast("au_ra1.ban", 2, "au_ra.ban", 1), {"--format", "lines"}, true},
    {"an abstract pointer past the abstracts' text file", "ab0.ban",
     damage_detail::PointPast("ab0.ban", 5, "ab.ban", 9), {"--abstract", "GATC"}, true},
    {"a keyword object past the keywords' text file", "kw2.ban",
     damage_detail::PointPast("kw2.ban", 3, "kw.ban", 2), {"--keyword", "KEY"}, false},
    {"a keyword run start past the reverse list", "0kw.rev",
     damage_detail::PointPast("0kw.rev", 2, "1kw.rev", 4), {"--keyword", "KEY"}, false},
    {"a reverse run without its end", "1ti_rt.rev",
     [](const std::string& d) {
       const std::string path = d + "1ti_rt.rev";
       damage_detail::Cut(path, 4);  // the 0 that ends the last run
       damage_detail::SetEndRecord(path, damage_detail::EndRecordOf(path) - 1);
     },
     {"--title", "TITLE"}, false},
    {"a journal escape past the journal dictionary's text file", "so_rl.ban",
     [](const std::string& d) {
       damage_detail::SetFirstJournalEscape(d, damage_detail::EndRecordOf(d + "joudic.ban") + 2);
     },
     {"--format", "lines"}, true},
    // Record 3 of joudic.ban lies inside the first journal name ("J. Mol. Biol.").
    {"a journal escape into a journal name", "so_rl.ban",
     [](const std::string& d) { damage_detail::SetFirstJournalEscape(d, 3); }, {"--format", "lines"},
     true},
    {"a journal name without its closing 0", "joudic.ban", damage_detail::DropJournalNameEnds,
     {"--format", "lines"}, true},
    // Every gram of the fixture's abstracts lies in block 0 of the one segment; block 5 is past
    // its blocks.
    {"a motif index naming a block past its segment", "abmotif.ban",
     [](const std::string& d) {
       const std::string path = d + "abmotif.ban";
       std::string contents = ReadWholeFile(path);
       const std::size_t postings = damage_detail::MotifPostingsAt(path);
       for (std::size_t i = postings; i < contents.size() - 16; ++i) contents[i] = 5;
       WriteFileBytes(path, contents);
     },
     {"--abstract", "ABSTRACT"}, false, "byte "},
    {"a motif segment's postings ending past it", "abmotif.ban",
     [](const std::string& d) {
       const std::string path = d + "abmotif.ban";
       const std::size_t last = damage_detail::MotifPostingsAt(path) - 4;
       damage_detail::SetUintAt(path, last, 4, damage_detail::UintAt(path, last, 4) + 9);
     },
     {"--abstract", "ABSTRACT"}, false, "byte "},
};

// The sound bank of DamagedBankReferences, built once.
inline const FixtureBank& SoundDamageBank() {
  static const FixtureBank bank(DamagedBankReferences());
  return bank;
}

// A copy of it (removed again), to damage.
class DamagedBankCopy {
 public:
  DamagedBankCopy() {
    dir_ = temp_.path() + "VIZAZERI/";
    std::filesystem::copy(SoundDamageBank().dir(), dir_);
  }
  const std::string& dir() const { return dir_; }  // ends in '/'

 private:
  TempDir temp_;
  std::string dir_;
};

}  // namespace velmorandet::testing
