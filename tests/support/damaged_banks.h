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
