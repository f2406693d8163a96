// The fuzz targets of the project. Each takes one input of bytes and runs a part of the system on
// it; a finding is a crash, a sanitizer report, a hang, or a broken promise that the target checks
// (it then prints what broke and aborts). Seeds gives each target's seed corpus.
//
// - bank_reads: a mutated bank (see bank_image.h), every read path of the storage layer over it;
//   when the bank check finds the bank sound, every dictionary object must also be found by the
//   dictionary search and every index name by the index lookup.
// - bank_check: the bank check and the velmorandet-check command over a mutated bank; each
//   problem must be one line.
// - reference_parser: the line-format parser; what it accepts must build into a bank that the
//   bank check finds sound.
// - number_file: the reference-number file reader; what it reads must read back the same once
//   written again.
// - engine_searches: a context, options and a mutated bank; every search of the engine with it.
//   Lists keep their capacities and orders; on a sound bank the reverse files and a scan of the
//   reference tables give the same references; the index names of a number file looked up all
//   at once give what one lookup per name gives.
// - importers: a reference file of any format (the first byte chooses it, or recognition); what
//   the importer accepts must build into a bank that the bank check finds sound.
// - medline_reader, ris_reader, bibtex_reader, pubmed_xml_reader: a file of one format read with
//   small limits, skipping malformed records or not and on one or two threads (the first byte
//   chooses); every text accepted is printable ASCII and builds into a sound bank, and what is
//   refused is refused with a message. Seeds: the test fixtures of the reader.
// - key_sequences: the real terminal's translations of key sequences, keys and mouse reports;
//   a key sequence is recognised only once it is complete.
// - app_session: the whole program on the virtual terminal with a fuzzed script over a mutated
//   bank (app_session_target.h); it must end after its script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmorandet::fuzz {

struct FuzzTarget {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);  // returns 0, as libFuzzer wants
  std::vector<std::string> (*seeds)();
  std::size_t max_length;  // the longest input worth trying
};

const std::vector<FuzzTarget>& FuzzTargets();
// The target of that name, or null.
const FuzzTarget* FindFuzzTarget(std::string_view name);

}  // namespace velmorandet::fuzz
