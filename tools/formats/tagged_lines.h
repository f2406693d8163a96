// The records of the tagged-line formats, MEDLINE text and RIS, as their tags and values, one
// record at a time. A line "TAG - value" opens a field (MEDLINE: the tag in four columns and
// "- ", "TI  - ..."; RIS: two characters, blanks, "- ", "TI  - ..."); a MEDLINE line that starts
// with a blank, or any other RIS line within a record, continues the field above (joined with
// a blank).
//
// Records: in MEDLINE text a blank line ends one and a PMID line starts one; in RIS a TY line
// starts one and an ER line ends it (the end of the file ends the last). A record is given
// whole, or, when it is malformed, with its first fault ("FILE:LINE: reason"): a line fault of
// the LineReader, a MEDLINE line that is neither a field nor a continuation, RIS text outside a
// record, a field or a record past its limit (what it held is then dropped as it is read).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "formats/imported_record.h"
#include "formats/input_source.h"
#include "formats/record_pipeline.h"
#include "formats/reference_readers.h"

namespace velmorandet {

struct TaggedField {
  std::array<char, 4> tag{};
  std::size_t tag_size = 0;
  std::size_t start = 0;  // of the value in the record's text
  std::size_t size = 0;
  long line = 0;

  std::string_view Tag() const { return {tag.data(), tag_size}; }
};

struct TaggedRecord {
  std::string text;  // the values, one after another
  std::vector<TaggedField> fields;
  long first_line = 0;
  std::string fault;  // "" for a sound record

  std::string_view ValueOf(const TaggedField& field) const {
    return std::string_view(text).substr(field.start, field.size);
  }
};

enum class TaggedSyntax { kMedline, kRis };

// Gives each record of the input to take, in order; false stops. False when the reading stopped
// there or on a read error (*error set to the input's).
bool ReadTaggedRecords(LineReader& lines, TaggedSyntax syntax, const ImportLimits& limits,
                       const std::function<bool(TaggedRecord&)>& take, std::string* error);

// What the mappers of the tagged formats share: a value made the bank's text, and a field that
// takes the first value given.
class TaggedValues {
 protected:
  explicit TaggedValues(RecordTexts& texts) : texts_(texts) {}

  std::string Text(std::string_view value) { return texts_.Text(value); }
  void SetOnce(std::string& text, std::string_view value) {
    if (text.empty()) text = Text(value);
  }

  RecordTexts& texts_;
};

// A record's mapping by a format's Fields (which gives the ImportedRecord of a sound record's
// fields), for the pipeline.
template <typename Fields>
class TaggedMapper {
 public:
  TaggedMapper(RecordTexts& texts, const ReaderContext&) : fields_(texts) {}

  void Map(TaggedRecord& tagged, std::vector<MappedRecord>& out) {
    MappedRecord& mapped = out.emplace_back();
    mapped.line = tagged.first_line;
    if (tagged.fault.empty()) {
      mapped.record = fields_.Map(tagged);
    } else {
      mapped.fault = std::move(tagged.fault);
    }
  }

 private:
  Fields fields_;
};

// Reads every record of a tagged-line format, mapped by Fields on the pipeline's threads.
template <typename Fields>
bool ReadTaggedFormat(ReaderContext& context, TaggedSyntax syntax, std::string* error) {
  LineReader lines(context.input, context.limits.record_bytes);
  RecordPipeline<TaggedRecord, TaggedMapper<Fields>> pipeline(context);
  const std::function<bool(TaggedRecord&)> take = [&pipeline](TaggedRecord& tagged) {
    const std::size_t bytes = tagged.text.size();
    return pipeline.Submit(std::move(tagged), bytes);
  };
  return ReadTaggedRecords(lines, syntax, context.limits, take, error) && pipeline.Finish();
}

}  // namespace velmorandet
