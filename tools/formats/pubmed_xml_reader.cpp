// PubMed XML, read with libxml2's streaming reader (xmlTextReader): one record's elements at a
// time, with the network and the DTD never loaded, entities not substituted, and libxml2's own
// limits on text and names in force. Records: PubmedArticle, PubmedBookArticle and (in a
// MedlineCitationSet) MedlineCitation.
//
// Fields: ArticleTitle (else a book's BookTitle; a chapter's book is its journal); AbstractText
// sections joined with blanks, each with its Label ("BACKGROUND: ..."); the AuthorList's authors
// (LastName with ForeName or Initials and Suffix) and CollectiveNames in their order, a book's
// editors left out; ISOAbbreviation, else the journal's Title or MedlineTA; Volume; MedlinePgn
// (else StartPage-EndPage); PubDate's Year (or MedlineDate's); MeSH DescriptorNames and
// KeywordList keywords; the citation's PMID; the DOI of an ELocationID or of the article's
// ArticleIdList. Text inside markup (<i>, <sup>, MathML) is kept.
//
// So that a large file is read on several threads, the reader's thread cuts the document into
// pieces of whole records with a scan of its markup (comments, CDATA sections, processing
// instructions, the DOCTYPE, tags and their quoted attributes): each piece is parsed by its own
// xmlTextReader as a small document made of the file's prolog and root element around those
// records, its lines counted as the file's. Where the scan meets anything else (markup cut off
// by the end of the file, an end tag that closes the root too early or with another name, text
// after the root element, an encoding that is not ASCII-compatible), the rest of the file from
// the first record not yet given is read by one xmlTextReader in a stream, so that libxml2 says
// what is wrong, as it does for the whole of a file read in one go.
//
// Faults: XML that is not well formed and elements nested deeper than the limit stop the reading
// (there is no sure way to the next record); a field or record past its limit makes the record
// malformed.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/author_names.h"
#include "formats/journal_reference.h"
#include "formats/record_pipeline.h"
#include "formats/reference_readers.h"

namespace velmorandet {
namespace {

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

std::string_view ViewOf(const xmlChar* text) {
  return text == nullptr ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(text));
}

struct RawAuthor {
  std::string last_name, fore_name, initials, suffix, collective;
};

// The fields of a record as the elements give them, still UTF-8.
struct XmlRecord {
  long line = 0;
  std::string pmid, title, book_title, iso, journal_title, medline_ta, volume, pages, first_page,
      last_page, year, doi, article_doi, article_pmid;
  std::vector<std::pair<std::string, std::string>> sections;  // an abstract's labels and texts
  std::vector<RawAuthor> authors;
  RawAuthor author;                                    // the one being read
  std::vector<std::pair<std::string, bool>> keywords;  // and whether each is a MeSH descriptor
  std::string fault;
  std::size_t bytes = 0;
};

// A record's texts made the bank's, on the pipeline's threads.
class XmlMapper {
 public:
  XmlMapper(RecordTexts& texts, const ReaderContext&) : texts_(texts) {}

  MappedRecord Map(XmlRecord& xml) {
    if (!xml.fault.empty()) return {{}, xml.line, std::move(xml.fault)};
    ImportedRecord record;
    SourceReference& ref = record.ref;
    ref.title = Text(xml.title.empty() ? xml.book_title : xml.title);
    for (const RawAuthor& author : xml.authors) {
      std::string text = Text(author.collective);
      if (text.empty()) {
        text = BankAuthorText({Text(author.last_name),
                               Text(author.fore_name.empty() ? author.initials : author.fore_name),
                               Text(author.suffix)});
      }
      if (!text.empty()) ref.authors.push_back(std::move(text));
    }
    for (const auto& [label, section] : xml.sections) {
      const std::string label_text = Text(label), section_text = Text(section);
      if (label_text.empty() && section_text.empty()) continue;
      if (!ref.abstract.empty()) ref.abstract += ' ';
      if (!label_text.empty()) ref.abstract += label_text + ": ";
      ref.abstract += section_text;
    }
    KeywordList keywords;
    for (const auto& [keyword, descriptor] : xml.keywords) keywords.Add(Text(keyword), descriptor);
    ref.keywords = keywords.Take();
    record.pmid = Text(xml.pmid.empty() ? xml.article_pmid : xml.pmid);
    record.doi = PlainDoi(Text(xml.doi.empty() ? xml.article_doi : xml.doi));
    record.year = xml.year;
    JournalParts journal;
    // A chapter is cited in its book.
    const std::string book = xml.title.empty() ? std::string() : xml.book_title;
    journal.journal = Text(!xml.iso.empty()             ? xml.iso
                           : !xml.journal_title.empty() ? xml.journal_title
                           : !xml.medline_ta.empty()    ? xml.medline_ta
                                                        : book);
    journal.volume = Text(xml.volume);
    journal.pages = Text(xml.pages.empty() ? PageRange(xml.first_page, xml.last_page) : xml.pages);
    journal.year = record.year;
    ref.journal = ComposeJournalReference(journal);
    return {std::move(record), xml.line, ""};
  }

 private:
  std::string Text(const std::string& utf8) { return texts_.Text(utf8); }

  RecordTexts& texts_;
};

// What the text of an element goes into.
enum class Capture {
  kNone,
  kPmid,
  kTitle,
  kBookTitle,
  kAbstract,
  kLastName,
  kForeName,
  kInitials,
  kSuffix,
  kCollective,
  kIso,
  kJournalTitle,
  kMedlineTa,
  kVolume,
  kPages,
  kFirstPage,
  kLastPage,
  kYear,
  kDoi,
  kArticleId,
  kDescriptor,
  kKeyword,
};

// message with every "line N" in it made "line N + offset".
std::string WithFileLines(const std::string& message, long offset) {
  static constexpr std::string_view kLine = "line ";
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = message.find(kLine, at)) != std::string::npos;) {
    std::size_t end = found + kLine.size();
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    out.append(message, at, found + kLine.size() - at);
    if (end > found + kLine.size()) {
      out += std::to_string(
          std::stol(message.substr(found + kLine.size(), end - found - kLine.size())) + offset);
    }
    at = end;
  }
  return out + message.substr(at);
}

// Walks the nodes of one xmlTextReader and gives each record's elements, as they end.
class RecordWalker {
 public:
  // A line L of the reader's text is line L + line_offset of the file.
  RecordWalker(const ReaderContext& context, long line_offset,
               std::function<bool(XmlRecord&&)> emit)
      : context_(context), line_offset_(line_offset), emit_(std::move(emit)) {}

  // Reads every node; false when the XML is at fault (*error "FILE:LINE: ...") or emit stops.
  bool Walk(xmlTextReaderPtr reader, std::string* error) {
    reader_ = reader;
    xmlTextReaderSetStructuredErrorHandler(reader_, &RecordWalker::OnError, this);
    int status = 0;
    while ((status = xmlTextReaderRead(reader_)) == 1) {
      if (!Node()) {
        *error = error_;
        return false;
      }
    }
    if (status < 0) {
      *error = !error_.empty() ? error_ : Place() + ": XML not well formed";
      return false;
    }
    return true;
  }

 private:
  static void OnError(void* self, xmlErrorPtr failure) {
    auto* walker = static_cast<RecordWalker*>(self);
    if (failure == nullptr || failure->level < XML_ERR_ERROR || !walker->error_.empty()) return;
    // libxml2's messages may run over lines: one line is made of them, and the lines they name
    // are the file's.
    const std::string message =
        failure->message == nullptr
            ? "XML not well formed"
            : WithFileLines(NormalizeSpace(failure->message), walker->line_offset_);
    walker->error_ = walker->context_.input.name() + ":" +
                     std::to_string(failure->line + walker->line_offset_) + ": " + message;
  }

  // The line of the node being read.
  long Line() const {
    const xmlNodePtr node = xmlTextReaderCurrentNode(reader_);
    const long line = node != nullptr ? xmlGetLineNo(node) : -1;
    return (line > 0 ? line : xmlTextReaderGetParserLineNumber(reader_)) + line_offset_;
  }

  std::string Place() const { return context_.input.name() + ":" + std::to_string(Line()); }

  // One node; false when the reading stops.
  bool Node() {
    const int type = xmlTextReaderNodeType(reader_);
    if (type == XML_READER_TYPE_ELEMENT) return Start();
    if (type == XML_READER_TYPE_END_ELEMENT) return End();
    if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
        type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
      if (capture_ != Capture::kNone && record_) Append(ViewOf(xmlTextReaderConstValue(reader_)));
    }
    return true;
  }

  bool Start() {
    const std::string_view name = ViewOf(xmlTextReaderConstLocalName(reader_));
    if (static_cast<int>(path_.size()) >= context_.limits.xml_depth) {
      error_ = Place() + ": XML elements nested deeper than " +
               std::to_string(context_.limits.xml_depth);
      return false;
    }
    const bool empty = xmlTextReaderIsEmptyElement(reader_) == 1;
    path_.emplace_back(name);
    if (!record_ && IsRecordElement(name)) {
      record_ = std::make_unique<XmlRecord>();
      record_->line = Line();
      record_depth_ = path_.size();
    } else if (record_ && capture_ == Capture::kNone) {
      if (name == "AuthorList") editors_ = Attribute("Type") == "editors";
      capture_ = CaptureOf(name);
      capture_depth_ = path_.size();
      text_.clear();
      if (capture_ == Capture::kAbstract) label_ = Attribute("Label");
      if (capture_ == Capture::kDoi && Attribute("EIdType") != "doi") capture_ = Capture::kNone;
      if (capture_ == Capture::kArticleId) id_type_ = Attribute("IdType");
    }
    return empty ? End() : true;
  }

  bool End() {
    if (path_.empty()) return true;
    if (record_ && capture_ != Capture::kNone && path_.size() == capture_depth_) {
      Captured();
      capture_ = Capture::kNone;
    }
    if (record_ && path_.back() == "Author" && path_.size() >= 2 &&
        path_[path_.size() - 2] == "AuthorList" && !editors_) {
      EndAuthor();
    }
    const bool record_ends = record_ && path_.size() == record_depth_;
    path_.pop_back();
    return record_ends ? EndRecord() : true;
  }

  bool IsRecordElement(std::string_view name) const {
    return name == "PubmedArticle" || name == "PubmedBookArticle" ||
           (name == "MedlineCitation" && Parent(0) == "MedlineCitationSet");
  }

  // The name of the element n levels above the one just started (0: its parent).
  std::string_view Parent(std::size_t n) const {
    return path_.size() >= n + 2 ? std::string_view(path_[path_.size() - n - 2]) : "";
  }

  Capture CaptureOf(std::string_view name) const {
    const std::string_view parent = Parent(0);
    const bool document = parent == "MedlineCitation" || parent == "BookDocument";
    if (name == "PMID" && document) return Capture::kPmid;
    if (name == "ArticleTitle" && (parent == "Article" || parent == "BookDocument")) {
      return Capture::kTitle;
    }
    if (name == "BookTitle" && parent == "Book") return Capture::kBookTitle;
    if (name == "AbstractText" && parent == "Abstract") return Capture::kAbstract;
    if (parent == "Author" && Parent(1) == "AuthorList" && !editors_) {
      if (name == "LastName") return Capture::kLastName;
      if (name == "ForeName") return Capture::kForeName;
      if (name == "Initials") return Capture::kInitials;
      if (name == "Suffix") return Capture::kSuffix;
      if (name == "CollectiveName") return Capture::kCollective;
    }
    if (parent == "Journal" && name == "ISOAbbreviation") return Capture::kIso;
    if (parent == "Journal" && name == "Title") return Capture::kJournalTitle;
    if (parent == "MedlineJournalInfo" && name == "MedlineTA") return Capture::kMedlineTa;
    if (parent == "JournalIssue" && name == "Volume") return Capture::kVolume;
    if (parent == "Pagination") {
      if (name == "MedlinePgn") return Capture::kPages;
      if (name == "StartPage") return Capture::kFirstPage;
      if (name == "EndPage") return Capture::kLastPage;
    }
    if (parent == "PubDate" && (name == "Year" || name == "MedlineDate")) return Capture::kYear;
    if (name == "ELocationID" && parent == "Article") return Capture::kDoi;
    if (name == "ArticleId" && parent == "ArticleIdList" &&
        (Parent(1) == "PubmedData" || Parent(1) == "PubmedBookData")) {
      return Capture::kArticleId;
    }
    if (name == "DescriptorName" && parent == "MeshHeading") return Capture::kDescriptor;
    if (name == "Keyword" && parent == "KeywordList") return Capture::kKeyword;
    return Capture::kNone;
  }

  std::string Attribute(const char* name) {
    xmlChar* value = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name));
    std::string text(ViewOf(value));
    xmlFree(value);
    return text;
  }

  void Append(std::string_view text) {
    if (!record_->fault.empty()) return;
    record_->bytes += text.size();
    if (text_.size() + text.size() > context_.limits.field_bytes) {
      Fault("field " + path_[capture_depth_ - 1] + " longer than " +
            std::to_string(context_.limits.field_bytes) + " bytes");
    } else if (record_->bytes > context_.limits.record_bytes) {
      Fault("record longer than " + std::to_string(context_.limits.record_bytes) + " bytes");
    } else {
      text_.append(text);
    }
  }

  void Fault(const std::string& reason) {
    if (record_->fault.empty()) record_->fault = Place() + ": " + reason;
  }

  void SetOnce(std::string& field) {
    if (field.empty()) field = text_;
  }

  void Captured() {
    XmlRecord& r = *record_;
    switch (capture_) {
      case Capture::kNone:
        return;
      case Capture::kPmid:
        return SetOnce(r.pmid);
      case Capture::kTitle:
        return SetOnce(r.title);
      case Capture::kBookTitle:
        return SetOnce(r.book_title);
      case Capture::kAbstract:
        r.sections.emplace_back(std::move(label_), text_);
        return;
      case Capture::kLastName:
        return SetOnce(r.author.last_name);
      case Capture::kForeName:
        return SetOnce(r.author.fore_name);
      case Capture::kInitials:
        return SetOnce(r.author.initials);
      case Capture::kSuffix:
        return SetOnce(r.author.suffix);
      case Capture::kCollective:
        return SetOnce(r.author.collective);
      case Capture::kIso:
        return SetOnce(r.iso);
      case Capture::kJournalTitle:
        return SetOnce(r.journal_title);
      case Capture::kMedlineTa:
        return SetOnce(r.medline_ta);
      case Capture::kVolume:
        return SetOnce(r.volume);
      case Capture::kPages:
        return SetOnce(r.pages);
      case Capture::kFirstPage:
        return SetOnce(r.first_page);
      case Capture::kLastPage:
        return SetOnce(r.last_page);
      case Capture::kYear:
        if (r.year.empty()) r.year = YearIn(text_);
        return;
      case Capture::kDoi:
        return SetOnce(r.doi);
      case Capture::kArticleId:
        if (id_type_ == "doi") SetOnce(r.article_doi);
        if (id_type_ == "pubmed") SetOnce(r.article_pmid);
        return;
      case Capture::kDescriptor:
      case Capture::kKeyword:
        r.keywords.emplace_back(text_, capture_ == Capture::kDescriptor);
        return;
    }
  }

  void EndAuthor() {
    XmlRecord& r = *record_;
    if (r.authors.size() > context_.limits.authors) {
      Fault("more than " + std::to_string(context_.limits.authors) + " authors");
    } else {
      r.authors.push_back(std::move(r.author));
    }
    r.author = RawAuthor();
  }

  bool EndRecord() {
    std::unique_ptr<XmlRecord> xml = std::move(record_);
    capture_ = Capture::kNone;
    return emit_(std::move(*xml));
  }

  const ReaderContext& context_;
  long line_offset_;
  std::function<bool(XmlRecord&&)> emit_;
  xmlTextReaderPtr reader_ = nullptr;
  std::string error_;
  std::vector<std::string> path_;  // the names of the open elements
  std::unique_ptr<XmlRecord> record_;
  std::size_t record_depth_ = 0;
  Capture capture_ = Capture::kNone;
  std::size_t capture_depth_ = 0;
  std::string text_;      // the captured element's text so far
  std::string label_;     // an AbstractText's Label
  std::string id_type_;   // an ArticleId's IdType
  bool editors_ = false;  // the AuthorList being read names a book's editors
};

struct TextReaderFree {
  void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};
using TextReader = std::unique_ptr<xmlTextReader, TextReaderFree>;

// What the reader's thread gives the pipeline: a piece of the file to parse (a small document
// of whole records), a record already parsed, or a fault.
struct XmlItem {
  std::string piece;
  long line_offset = 0;  // of the piece's lines
  std::optional<XmlRecord> record;
  std::string fault;
  bool fatal = false;
};

class XmlItemMapper {
 public:
  XmlItemMapper(RecordTexts& texts, const ReaderContext& context)
      : context_(context), mapper_(texts, context) {}

  void Map(XmlItem& item, std::vector<MappedRecord>& out) {
    if (!item.fault.empty()) {
      MappedRecord& mapped = out.emplace_back();
      mapped.fault = std::move(item.fault);
      mapped.fatal = item.fatal;
      return;
    }
    if (item.record) {
      out.push_back(mapper_.Map(*item.record));
      return;
    }
    TextReader reader(xmlReaderForMemory(item.piece.data(), static_cast<int>(item.piece.size()),
                                         nullptr, nullptr, kParseOptions));
    std::string error = context_.input.name() + ": the XML reader could not be made";
    RecordWalker walker(context_, item.line_offset, [&](XmlRecord&& record) {
      out.push_back(mapper_.Map(record));
      return true;
    });
    if (reader && walker.Walk(reader.get(), &error)) return;
    MappedRecord& mapped = out.emplace_back();
    mapped.fault = std::move(error);
    mapped.fatal = true;
  }

 private:
  const ReaderContext& context_;
  XmlMapper mapper_;
};

// The bytes of a stream read by libxml2 once the scan has stopped: text held (the prolog and the
// root's start tag, the records not yet given), then the rest of the input.
struct HeldThenInput {
  std::string held;
  std::size_t at = 0;
  InputSource* input = nullptr;
};

int ReadHeldThenInput(void* context, char* buffer, int length) {
  auto* stream = static_cast<HeldThenInput*>(context);
  if (stream->at < stream->held.size()) {
    const std::size_t n =
        std::min(static_cast<std::size_t>(length), stream->held.size() - stream->at);
    std::memcpy(buffer, stream->held.data() + stream->at, n);
    stream->at += n;
    return static_cast<int>(n);
  }
  const std::ptrdiff_t got = stream->input->Read(buffer, static_cast<std::size_t>(length));
  return got < 0 ? -1 : static_cast<int>(got);
}

// Cuts the document into pieces of whole records (see the comment at the top).
class XmlSplitter {
 public:
  XmlSplitter(ReaderContext& context, RecordPipeline<XmlItem, XmlItemMapper>& pipeline)
      : context_(context), pipeline_(pipeline) {}

  bool Run(std::string* error) {
    const Scanned scanned = Scan();
    if (scanned == Scanned::kRest && context_.input.error().empty()) return ReadTheRest(error);
    const bool given = pipeline_.Finish();
    *error = !context_.input.error().empty() ? context_.input.error() : pipeline_.fatal_error();
    return given && scanned == Scanned::kDone;
  }

 private:
  enum class Scanned { kDone, kStopped, kRest };

  static constexpr std::size_t kPieceRecords = 256;
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
  static constexpr std::size_t kReadBytes = std::size_t{1} << 16;

  static bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  // Appends the next bytes of the input; false at the end, on a read error, or when the bytes
  // held would pass what a record and a piece may hold.
  bool More() {
    if (at_end_ || buffer_.size() - keep_ > 2 * context_.limits.record_bytes + kPieceBytes) {
      return false;
    }
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kReadBytes);
    const std::ptrdiff_t got = context_.input.Read(buffer_.data() + had, kReadBytes);
    buffer_.resize(had + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
    at_end_ = got <= 0;
    return got > 0;
  }

  // Drops the bytes before keep_, which are no longer needed.
  void Compact() {
    if (keep_ < kPieceBytes) return;
    buffer_.erase(0, keep_);
    pos_ -= keep_;
    chunk_start_ -= keep_;
    record_start_ -= std::min(record_start_, keep_);
    keep_ = 0;
  }

  // Where text first occurs at or after from, reading on as needed; npos when it does not.
  std::size_t Find(std::string_view text, std::size_t from) {
    for (;;) {
      const std::size_t at = std::string_view(buffer_).find(text, from);
      if (at != std::string_view::npos) return at;
      from =
          std::max(from, buffer_.size() + 1 > text.size() ? buffer_.size() + 1 - text.size() : 0);
      if (!More()) return std::string_view::npos;
    }
  }

  void Advance(std::size_t to) {
    line_ += std::count(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                        buffer_.begin() + static_cast<std::ptrdiff_t>(to), '\n');
    pos_ = to;
  }

  // The end (past '>') of the markup that starts at pos_ with '<'; npos when it is cut off.
  // *kind: '!' a comment, CDATA section or declaration, '?' a processing instruction, '/' an end
  // tag, 'e' an empty element's tag, 's' a start tag.
  std::size_t EndOfMarkup(char* kind) {
    while (buffer_.size() - pos_ < 9 && More()) {
    }
    const char second = pos_ + 1 < buffer_.size() ? buffer_[pos_ + 1] : '\0';
    if (second == '!' || second == '?') {
      const std::string_view head = std::string_view(buffer_).substr(pos_, 9);
      const auto past = [&](std::string_view close, std::size_t skip) {
        const std::size_t at = Find(close, pos_ + skip);
        return at == std::string_view::npos ? at : at + close.size();
      };
      if (head.starts_with("<!--")) return *kind = '!', past("-->", 4);
      if (head.starts_with("<![CDATA[")) return *kind = '!', past("]]>", 9);
      if (second == '?') return *kind = '?', past("?>", 2);
    }
    *kind = second == '!' ? '!' : second == '/' ? '/' : 's';
    // Most tags hold no quote before their '>'.
    const std::size_t close = Find(">", pos_ + 1);
    if (close == std::string_view::npos) return close;
    const char* tag = buffer_.data() + pos_;
    const std::size_t size = close - pos_;
    if (*kind != '!' && std::memchr(tag, '"', size) == nullptr &&
        std::memchr(tag, '\'', size) == nullptr) {
      if (*kind == 's' && buffer_[close - 1] == '/') *kind = 'e';
      return close + 1;
    }
    // A tag or a declaration: to its '>', past quoted values and a DOCTYPE's internal subset.
    char quote = 0;
    int brackets = 0;
    for (std::size_t i = pos_ + 1;; ++i) {
      if (i >= buffer_.size() && !More()) return std::string_view::npos;
      const char c = buffer_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[' && *kind == '!') {
        ++brackets;
      } else if (c == ']' && *kind == '!') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        if (*kind == 's' && buffer_[i - 1] == '/') *kind = 'e';
        return i + 1;
      }
    }
  }

  // The name of the tag at pos_.
  std::string TagName() const {
    const std::size_t start = pos_ + (buffer_[pos_ + 1] == '/' ? 2 : 1);
    std::size_t end = start;
    while (end < buffer_.size() && !IsXmlBlank(buffer_[end]) && buffer_[end] != '>' &&
           buffer_[end] != '/') {
      ++end;
    }
    return buffer_.substr(start, end - start);
  }

  bool OnlyBlanks(std::size_t from, std::size_t to) const {
    return std::all_of(buffer_.begin() + static_cast<std::ptrdiff_t>(from),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(to), IsXmlBlank);
  }

  Scanned Scan() {
    while (buffer_.size() < 4 && More()) {
    }
    if (buffer_.size() >= 2 &&
        (buffer_[0] == '\0' || buffer_[1] == '\0' || buffer_.starts_with("\xFE\xFF") ||
         buffer_.starts_with("\xFF\xFE"))) {
      return Scanned::kRest;  // UTF-16 or UTF-32: libxml2 reads it in one stream
    }
    for (;;) {
      if (in_root_) Compact();
      const std::size_t lt = Find("<", pos_);
      if (lt == std::string_view::npos)
        return in_root_ || !OnlyBlanks(pos_, buffer_.size()) ? Scanned::kRest : Scanned::kDone;
      if (!in_root_ && !OnlyBlanks(pos_, lt)) return Scanned::kRest;
      Advance(lt);
      const long line = line_;
      char kind = 0;
      const std::size_t end = EndOfMarkup(&kind);
      if (end == std::string_view::npos) return Scanned::kRest;
      if (!in_root_) {
        if (kind == '/') return Scanned::kRest;
        if (kind == 's' || kind == 'e') {
          EnterRoot(end, kind == 's');
          if (depth_ == 0) return Trailing();
        } else {
          Advance(end);
        }
        continue;
      }
      if (kind == 's') {
        if (depth_ == 1) {
          record_start_ = pos_;
          record_line_ = line;
        }
        if (++depth_ > context_.limits.xml_depth) return TooDeep(line);
      } else if (kind == '/') {
        if (depth_ == 1) return EndRoot(end);
        --depth_;
      }
      Advance(end);
      if (depth_ >= 2 && !skipping_ && pos_ - record_start_ > context_.limits.record_bytes) {
        if (!StartSkipping()) return Scanned::kStopped;
      }
      if (skipping_) keep_ = pos_;
      if (depth_ == 1 && !RecordDone(kind)) return Scanned::kStopped;
    }
  }

  void EnterRoot(std::size_t end, bool open) {
    root_name_ = TagName();
    Advance(end);
    prefix_ = buffer_.substr(0, end);
    prefix_lines_ = line_ - 1;
    in_root_ = true;
    depth_ = open ? 1 : 0;
    root_end_ = chunk_start_ = keep_ = end;
    chunk_line_ = line_;
  }

  // After markup that leaves the scan at depth 1: a record may have ended.
  bool RecordDone(char kind) {
    if (skipping_) {
      skipping_ = false;
      chunk_start_ = keep_ = pos_;
      chunk_line_ = line_;
      XmlItem item;
      item.fault = context_.input.name() + ":" + std::to_string(record_line_) +
                   ": record longer than " + std::to_string(context_.limits.record_bytes) +
                   " bytes";
      return pipeline_.Submit(std::move(item), 0);
    }
    if (kind == '/' || kind == 'e') ++records_;
    if (records_ < kPieceRecords && pos_ - chunk_start_ < kPieceBytes) return true;
    return Cut(pos_);
  }

  // A record past the record limit: the records before it go, and it is read past.
  bool StartSkipping() {
    skipping_ = true;
    return Cut(record_start_);
  }

  Scanned EndRoot(std::size_t end) {
    if (TagName() != root_name_) return Scanned::kRest;  // libxml2 is to name the mismatch
    root_end_ = pos_;
    Advance(end);
    depth_ = 0;
    return Trailing();
  }

  // Gives the records in [chunk_start_, end) as a piece.
  bool Cut(std::size_t end) {
    records_ = 0;
    if (end <= chunk_start_) return true;
    XmlItem item;
    item.piece.reserve(prefix_.size() + end - chunk_start_ + root_name_.size() + 3);
    item.piece = prefix_;
    item.piece.append(buffer_, chunk_start_, end - chunk_start_);
    item.piece += "</";
    item.piece += root_name_;
    item.piece += '>';
    item.line_offset = chunk_line_ - prefix_lines_ - 1;
    const std::size_t bytes = end - chunk_start_;
    chunk_start_ = keep_ = end;
    chunk_line_ = line_;
    return pipeline_.Submit(std::move(item), bytes);
  }

  // After the root's end tag: blanks only (they are not kept), else libxml2 is to say what the
  // rest is.
  Scanned Trailing() {
    for (;;) {
      if (!OnlyBlanks(pos_, buffer_.size())) return Scanned::kRest;
      trailing_lines_ +=
          std::count(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_), buffer_.end(), '\n');
      buffer_.resize(pos_);
      if (!More()) break;
    }
    if (!context_.input.error().empty()) return Scanned::kStopped;
    return Cut(root_end_) ? Scanned::kDone : Scanned::kStopped;
  }

  Scanned TooDeep(long line) {
    if (!Cut(record_start_)) return Scanned::kStopped;
    XmlItem item;
    item.fault = context_.input.name() + ":" + std::to_string(line) +
                 ": XML elements nested deeper than " + std::to_string(context_.limits.xml_depth);
    item.fatal = true;
    pipeline_.Submit(std::move(item), 0);
    return Scanned::kStopped;
  }

  // The file from the first record not given yet, read by one xmlTextReader in a stream.
  bool ReadTheRest(std::string* error) {
    HeldThenInput stream;
    stream.input = &context_.input;
    long line_offset = 0;
    if (in_root_) {
      stream.held = prefix_;
      stream.held.append(buffer_, chunk_start_, pos_ - chunk_start_);
      if (depth_ == 0) stream.held.append(static_cast<std::size_t>(trailing_lines_), '\n');
      stream.held.append(buffer_, pos_, std::string::npos);
      line_offset = chunk_line_ - prefix_lines_ - 1;
    } else {
      stream.held = buffer_;
    }
    TextReader reader(
        xmlReaderForIO(ReadHeldThenInput, nullptr, &stream, nullptr, nullptr, kParseOptions));
    if (!reader) {
      *error = context_.input.name() + ": the XML reader could not be made";
      return false;
    }
    RecordWalker walker(context_, line_offset, [this](XmlRecord&& record) {
      XmlItem item;
      item.record = std::move(record);
      return pipeline_.Submit(std::move(item), 0);
    });
    const bool walked = walker.Walk(reader.get(), error);
    const bool given = pipeline_.Finish();
    if (!context_.input.error().empty()) {
      *error = context_.input.error();
    } else if (!given && !pipeline_.fatal_error().empty()) {
      *error = pipeline_.fatal_error();
    }
    return walked && given;
  }

  ReaderContext& context_;
  RecordPipeline<XmlItem, XmlItemMapper>& pipeline_;
  std::string buffer_;
  std::size_t pos_ = 0;   // the scan's place in buffer_
  std::size_t keep_ = 0;  // the bytes before this are no longer needed
  bool at_end_ = false;
  long line_ = 1;  // the line at pos_
  bool in_root_ = false;
  int depth_ = 0;          // elements open, the root counted
  std::string prefix_;     // the prolog and the root's start tag
  long prefix_lines_ = 0;  // the line ends in prefix_
  std::string root_name_;
  std::size_t chunk_start_ = 0;   // where the records not yet given start
  long chunk_line_ = 1;           // and their line
  std::size_t record_start_ = 0;  // where the record being scanned starts
  long record_line_ = 0;
  bool skipping_ = false;     // the record is past its limit
  std::size_t records_ = 0;   // records since chunk_start_
  std::size_t root_end_ = 0;  // where the root's end tag starts
  long trailing_lines_ = 0;   // line ends of the blanks after the root, not kept
};

}  // namespace

bool ReadPubmedXmlRecords(ReaderContext& context, std::string* error) {
  xmlInitParser();
  RecordPipeline<XmlItem, XmlItemMapper> pipeline(context);
  XmlSplitter splitter(context, pipeline);
  return splitter.Run(error);
}

}  // namespace velmorandet
