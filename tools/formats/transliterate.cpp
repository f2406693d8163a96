#include "formats/transliterate.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/utf8.h"

namespace velmorandet {
namespace {

constexpr char kNoForm[] = "\x7F";

struct CharacterForm {
  char32_t c;
  const char* ascii;
};

// The characters whose ASCII form is not the one that dropping their accents gives, in code
// point order. Spaces, format characters and combining marks are kinds, below.
// clang-format off
constexpr CharacterForm kForms[] = {
    {0x00A1, "!"},       {0x00A2, "c"},       {0x00A3, "GBP"},     {0x00A5, "JPY"},
    {0x00A6, "|"},       {0x00A7, "S"},       {0x00A9, "(C)"},     {0x00AB, "<<"},
    {0x00AC, "not"},     {0x00AE, "(R)"},     {0x00B0, "deg"},     {0x00B1, "+/-"},
    {0x00B4, "'"},       {0x00B5, "u"},       {0x00B6, "P"},       {0x00B7, "."},
    {0x00BB, ">>"},      {0x00BC, " 1/4"},    {0x00BD, " 1/2"},    {0x00BE, " 3/4"},
    {0x00BF, "?"},       {0x00C6, "AE"},      {0x00D0, "D"},       {0x00D7, "x"},
    {0x00D8, "O"},       {0x00DE, "Th"},      {0x00DF, "ss"},      {0x00E6, "ae"},
    {0x00F0, "d"},       {0x00F7, "/"},       {0x00F8, "o"},       {0x00FE, "th"},
    {0x0110, "D"},       {0x0111, "d"},       {0x0126, "H"},       {0x0127, "h"},
    {0x0131, "i"},       {0x0138, "q"},       {0x0141, "L"},       {0x0142, "l"},
    {0x014A, "NG"},      {0x014B, "ng"},      {0x0152, "OE"},      {0x0153, "oe"},
    {0x0166, "T"},       {0x0167, "t"},       {0x0180, "b"},       {0x0192, "f"},
    {0x01E4, "G"},       {0x01E5, "g"},       {0x0237, "j"},       {0x0251, "a"},
    {0x0259, "e"},       {0x02BC, "'"},       {0x02C6, "^"},       {0x02DC, "~"},
    {0x0391, "Alpha"},   {0x0392, "Beta"},    {0x0393, "Gamma"},   {0x0394, "Delta"},
    {0x0395, "Epsilon"}, {0x0396, "Zeta"},    {0x0397, "Eta"},     {0x0398, "Theta"},
    {0x0399, "Iota"},    {0x039A, "Kappa"},   {0x039B, "Lambda"},  {0x039C, "Mu"},
    {0x039D, "Nu"},      {0x039E, "Xi"},      {0x039F, "Omicron"}, {0x03A0, "Pi"},
    {0x03A1, "Rho"},     {0x03A3, "Sigma"},   {0x03A4, "Tau"},     {0x03A5, "Upsilon"},
    {0x03A6, "Phi"},     {0x03A7, "Chi"},     {0x03A8, "Psi"},     {0x03A9, "Omega"},
    {0x03B1, "alpha"},   {0x03B2, "beta"},    {0x03B3, "gamma"},   {0x03B4, "delta"},
    {0x03B5, "epsilon"}, {0x03B6, "zeta"},    {0x03B7, "eta"},     {0x03B8, "theta"},
    {0x03B9, "iota"},    {0x03BA, "kappa"},   {0x03BB, "lambda"},  {0x03BC, "mu"},
    {0x03BD, "nu"},      {0x03BE, "xi"},      {0x03BF, "omicron"}, {0x03C0, "pi"},
    {0x03C1, "rho"},     {0x03C2, "sigma"},   {0x03C3, "sigma"},   {0x03C4, "tau"},
    {0x03C5, "upsilon"}, {0x03C6, "phi"},     {0x03C7, "chi"},     {0x03C8, "psi"},
    {0x03C9, "omega"},   {0x03D0, "beta"},    {0x03D1, "theta"},   {0x03D5, "phi"},
    {0x03D6, "pi"},      {0x03F0, "kappa"},   {0x03F1, "rho"},     {0x03F5, "epsilon"},
    {0x2010, "-"},       {0x2011, "-"},       {0x2012, "-"},       {0x2013, "-"},
    {0x2014, "--"},      {0x2015, "--"},      {0x2016, "||"},      {0x2018, "'"},
    {0x2019, "'"},       {0x201A, "'"},       {0x201B, "'"},       {0x201C, "\""},
    {0x201D, "\""},      {0x201E, "\""},      {0x201F, "\""},      {0x2020, "+"},
    {0x2021, "++"},      {0x2022, "*"},       {0x2023, "*"},       {0x2024, "."},
    {0x2025, ".."},      {0x2026, "..."},     {0x2027, "-"},       {0x2030, "o/oo"},
    {0x2031, "o/ooo"},   {0x2032, "'"},       {0x2033, "\""},      {0x2034, "'''"},
    {0x2035, "`"},       {0x2039, "<"},       {0x203A, ">"},       {0x2043, "-"},
    {0x2044, "/"},       {0x2052, "%"},       {0x20AC, "EUR"},     {0x2103, "degC"},
    {0x2109, "degF"},    {0x2113, "l"},       {0x2116, "No."},     {0x2117, "(P)"},
    {0x2122, "(TM)"},    {0x2126, "Omega"},   {0x2127, "mho"},     {0x212B, "A"},
    {0x2190, "<-"},      {0x2192, "->"},      {0x2194, "<->"},     {0x21D0, "<="},
    {0x21D2, "=>"},      {0x21D4, "<=>"},     {0x2206, "Delta"},   {0x2212, "-"},
    {0x2213, "-/+"},     {0x2215, "/"},       {0x2216, "\\"},      {0x2217, "*"},
    {0x2218, "o"},       {0x2219, "*"},       {0x221A, "sqrt"},    {0x221D, "~"},
    {0x221E, "infinity"}, {0x2223, "|"},      {0x2225, "||"},      {0x2236, ":"},
    {0x223C, "~"},       {0x2243, "~="},      {0x2245, "~="},      {0x2248, "~"},
    {0x2260, "!="},      {0x2261, "=="},      {0x2264, "<="},      {0x2265, ">="},
    {0x2266, "<="},      {0x2267, ">="},      {0x226A, "<<"},      {0x226B, ">>"},
    {0x2272, "<~"},      {0x2273, ">~"},      {0x22C5, "*"},       {0x2500, "-"},
    {0x2502, "|"},       {0x25CB, "o"},       {0x25CF, "*"},       {0x2640, "female"},
    {0x2642, "male"},    {0x2713, "v"},       {0x27E8, "<"},       {0x27E9, ">"},
    {0x3001, ","},       {0x3002, "."},       {0xFF5E, "~"},
};
// clang-format on

constexpr bool InCodePointOrder() {
  for (std::size_t i = 1; i < std::size(kForms); ++i) {
    if (kForms[i - 1].c >= kForms[i].c) return false;
  }
  return true;
}
static_assert(InCodePointOrder(), "the table is searched by halves");

bool IsSpaceKind(char32_t c) {
  return (c >= 0x80 && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Zero-width and format characters, and the marks that combine with the letter before them.
bool VanishesKind(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 ||
         c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE0FFF) || (c >= 0x0300 && c <= 0x036F) ||
         (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// The form the kinds and the table give, or nullptr.
const char* TableForm(char32_t c) {
  if (c < 0x80) return nullptr;
  if (IsSpaceKind(c)) return " ";
  if (VanishesKind(c)) return "";
  const auto* end = std::end(kForms);
  const auto* it = std::lower_bound(
      std::begin(kForms), end, c, [](const CharacterForm& form, char32_t x) { return form.c < x; });
  return it != end && it->c == c ? it->ascii : nullptr;
}

}  // namespace

struct AsciiTransliterator::Icu {
  const icu::Normalizer2* decomposition = nullptr;
  std::unique_ptr<icu::Transliterator> latin;
};

AsciiTransliterator::AsciiTransliterator() = default;
AsciiTransliterator::~AsciiTransliterator() = default;

std::string AsciiTransliterator::ToAscii(std::string_view text, TextCounts* counts) {
  std::string out;
  out.reserve(text.size());
  AppendAscii(text, &out, counts);
  return out;
}

void AsciiTransliterator::AppendAscii(std::string_view text, std::string* out, TextCounts* counts) {
  std::size_t at = 0;
  std::string form;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out->push_back(byte < 32 || byte == 127 ? ' ' : static_cast<char>(byte));
      ++at;
      continue;
    }
    char32_t c = 0;
    if (DecodeUtf8(text, &at, &c) && FormOf(c, &form)) {
      out->append(form);
      ++counts->transliterated;
    } else {
      out->push_back('?');
      ++counts->dropped;
    }
  }
}

bool AsciiTransliterator::FormOf(char32_t c, std::string* form) {
  if (const char* table = TableForm(c)) {
    *form = table;
    return true;
  }
  if (const auto it = known_.find(c); it != known_.end()) {
    *form = it->second;
    return it->second != kNoForm;
  }
  const bool found = IcuFormOf(c, form);
  known_.emplace(c, found ? *form : kNoForm);
  return found;
}

// The decomposition's letters with their marks dropped, each part by the table where it has a
// form there; failing that, ICU's Latin transliteration of the character.
bool AsciiTransliterator::IcuFormOf(char32_t c, std::string* form) {
  if (!icu_ && !icu_failed_) {
    auto icu = std::make_unique<Icu>();
    UErrorCode status = U_ZERO_ERROR;
    icu->decomposition = icu::Normalizer2::getNFKDInstance(status);
    if (U_SUCCESS(status)) {
      icu->latin.reset(
          icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    }
    icu_failed_ = U_FAILURE(status) || icu->decomposition == nullptr || !icu->latin;
    if (!icu_failed_) icu_ = std::move(icu);
  }
  if (!icu_) return false;
  icu::UnicodeString unicode;
  form->clear();
  bool all_ascii = icu_->decomposition->getDecomposition(static_cast<UChar32>(c), unicode);
  for (int32_t i = 0; all_ascii && i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
    const auto part = static_cast<char32_t>(unicode.char32At(i));
    if (part >= 32 && part < 127) {
      form->push_back(static_cast<char>(part));
    } else if (const char* table = TableForm(part)) {
      form->append(table);
    } else {
      all_ascii = false;
    }
  }
  if (all_ascii) return true;
  unicode = icu::UnicodeString(static_cast<UChar32>(c));
  icu_->latin->transliterate(unicode);
  form->clear();
  unicode.toUTF8String(*form);
  return !form->empty() &&
         std::all_of(form->begin(), form->end(), [](char x) { return x >= 32 && x < 127; });
}

}  // namespace velmorandet
