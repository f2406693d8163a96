// Helpers of the format tests: inputs imported in memory, banks built from the result, and the
// bank's references written out again through the formats library.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/bank.h"
#include "formats/importer.h"
#include "formats/input_source.h"
#include "formats/reference_writer.h"
#include "gtest/gtest.h"
#include "mkbank/index_names.h"
#include "support/fixture_bank.h"

namespace velmorandet::testing {

struct Imported {
  bool ok = false;
  std::vector<SourceReference> refs;
  ImportReport report;
  std::vector<std::string> messages;  // warnings and notes, in the order they came
};

// The bytes of a fixture of tests/formats/fixtures/, e.g. "medline/nul-byte.nbib".
inline std::string FixtureText(const std::string& name) {
  std::ifstream file(std::string(VELMORANDET_SOURCE_DIR) + "/tests/formats/fixtures/" + name,
                     std::ios::binary);
  EXPECT_TRUE(file.is_open()) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Imports the inputs (file name, contents) in order; format nullopt recognises each.
inline Imported ImportInputs(const std::vector<std::pair<std::string, std::string>>& inputs,
                             std::optional<ReferenceFormat> format = std::nullopt,
                             ImportOptions options = {}) {
  Imported imported;
  options.message = [&imported](const std::string& message) {
    imported.messages.push_back(message);
  };
  Importer importer(options);
  imported.ok = true;
  for (const auto& [name, contents] : inputs) {
    InputSource input;
    input.OpenText(name, contents);
    if (!importer.AddInput(input, format)) {
      imported.ok = false;
      break;
    }
  }
  if (imported.ok) {
    imported.ok =
        importer.Finish([&imported](SourceReference&& ref, const std::string&, std::string*) {
          imported.refs.push_back(std::move(ref));
          return true;
        });
  }
  // The names the builder makes for references without one.
  const std::vector<std::string> names = IndexNamesOf(imported.refs);
  for (std::size_t i = 0; i < names.size(); ++i) imported.refs[i].id = names[i];
  imported.report = importer.report();
  return imported;
}

inline Imported ImportText(const std::string& name, const std::string& contents,
                           ImportOptions options = {}) {
  return ImportInputs({{name, contents}}, std::nullopt, std::move(options));
}

// Imports a fixture under its own name.
inline Imported ImportFixture(const std::string& name, ImportOptions options = {}) {
  return ImportText(name, FixtureText(name), std::move(options));
}

inline ImportOptions SkippingBad() {
  ImportOptions options;
  options.skip_bad = true;
  return options;
}

// The texts of every reference of a bank built from refs.
inline std::vector<ReferenceTexts> BankTexts(const std::vector<SourceReference>& refs) {
  FixtureBank fixture(refs);
  TestBank bank;
  EXPECT_TRUE(bank.Open(fixture.dir()));
  std::vector<std::int32_t> pointers(100000);
  std::vector<ReferenceTexts> texts;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    texts.push_back(ReadReferenceTexts(bank, static_cast<std::int32_t>(i + 2), pointers));
  }
  return texts;
}

// What the writer writes for texts in format.
inline std::string WrittenText(const std::vector<ReferenceTexts>& texts, ReferenceFormat format) {
  std::string written;
  for (const ReferenceTexts& one : texts) AppendReference(format, one, &written);
  return written;
}

// The fields of a reference in one comparable value.
inline std::string Describe(const SourceReference& ref) {
  std::string text = "ID " + ref.id + "\nRT " + ref.title + "\nRL " + ref.journal + "\nAB " +
                     ref.abstract + "\nCC " + ref.cc;
  for (const std::string& author : ref.authors) text += "\nRA " + author;
  for (const std::string& keyword : ref.keywords) text += "\nKW " + keyword;
  return text;
}

}  // namespace velmorandet::testing
