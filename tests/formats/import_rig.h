// Helpers of the format tests: inputs imported in memory, banks built from the result, and the
// bank's references written out again through the formats library.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/bank.h"
#include "formats/importer.h"
#include "formats/reference_writer.h"
#include "gtest/gtest.h"
#include "support/fixture_bank.h"

namespace velmorandet::testing {

struct Imported {
  bool ok = false;
  std::vector<SourceReference> refs;
  ImportReport report;
};

// Imports the inputs (file name, contents) in order; format nullopt recognises each.
inline Imported ImportInputs(const std::vector<std::pair<std::string, std::string>>& inputs,
                             std::optional<ReferenceFormat> format = std::nullopt) {
  Imported imported;
  Importer importer;
  imported.ok = true;
  for (const auto& [name, contents] : inputs) {
    if (!importer.AddInput(name, contents, format)) {
      imported.ok = false;
      break;
    }
  }
  if (imported.ok) imported.ok = importer.Finish(&imported.refs);
  imported.report = importer.report();
  return imported;
}

inline Imported ImportText(const std::string& name, const std::string& contents) {
  return ImportInputs({{name, contents}});
}

// The texts of every reference of a bank built from refs.
inline std::vector<ReferenceTexts> BankTexts(const std::vector<SourceReference>& refs) {
  FixtureBank fixture(refs);
  TestBank bank;
  EXPECT_TRUE(bank.Open(fixture.dir()));
  std::vector<std::int32_t> pointers(2000);
  std::vector<ReferenceTexts> texts;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    texts.push_back(ReadReferenceTexts(bank, static_cast<std::int32_t>(i + 2), pointers));
  }
  return texts;
}

// What WriteReferences writes for texts in format.
inline std::string WrittenText(const std::vector<ReferenceTexts>& texts, ReferenceFormat format) {
  std::FILE* file = std::tmpfile();
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(WriteReferences(texts, format, file, &warnings, &error)) << error;
  std::rewind(file);
  std::string written;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    written.push_back(static_cast<char>(c));
  std::fclose(file);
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
