#include "mkbank/transliterate.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace velmorandet {
namespace {

// Greek letters are spelled out before the generic transliteration, which would reduce them to
// single Latin letters ("α" -> "a"). The micro sign is the Greek mu in scientific texts.
constexpr const char* kGreekLetterNames =
    "α > alpha; β > beta; γ > gamma; δ > delta; ε > epsilon; ϵ > epsilon; ζ > zeta; η > eta;"
    "θ > theta; ϑ > theta; ι > iota; κ > kappa; λ > lambda; μ > mu; µ > mu; ν > nu; ξ > xi;"
    "ο > omicron; π > pi; ρ > rho; σ > sigma; ς > sigma; τ > tau; υ > upsilon; φ > phi;"
    "ϕ > phi; χ > chi; ψ > psi; ω > omega;"
    "Α > Alpha; Β > Beta; Γ > Gamma; Δ > Delta; Ε > Epsilon; Ζ > Zeta; Η > Eta; Θ > Theta;"
    "Ι > Iota; Κ > Kappa; Λ > Lambda; Μ > Mu; Ν > Nu; Ξ > Xi; Ο > Omicron; Π > Pi; Ρ > Rho;"
    "Σ > Sigma; Τ > Tau; Υ > Upsilon; Φ > Phi; Χ > Chi; Ψ > Psi; Ω > Omega;";

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char AsciiCell(char32_t c) { return (c < 32 || c == 127) ? ' ' : static_cast<char>(c); }

}  // namespace

struct AsciiTransliterator::Icu {
  std::unique_ptr<icu::Transliterator> greek;
  std::unique_ptr<icu::Transliterator> latin;
};

AsciiTransliterator::AsciiTransliterator() = default;
AsciiTransliterator::~AsciiTransliterator() = default;

std::string AsciiTransliterator::ToAscii(std::string_view text, int* unmapped) {
  std::string out;
  out.reserve(text.size());
  if (IsAscii(text)) {
    for (const char c : text) out.push_back(AsciiCell(static_cast<unsigned char>(c)));
    return out;
  }
  if (!icu_ && !icu_failed_) {
    auto icu = std::make_unique<Icu>();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse_error;
    icu->greek.reset(icu::Transliterator::createFromRules(
        "VelmorandetGreekLetterNames", icu::UnicodeString::fromUTF8(kGreekLetterNames),
        UTRANS_FORWARD, parse_error, status));
    if (U_SUCCESS(status)) {
      icu->latin.reset(
          icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    }
    if (U_SUCCESS(status) && icu->greek && icu->latin) {
      icu_ = std::move(icu);
    } else {
      icu_failed_ = true;  // every non-ASCII character then counts as unmapped
    }
  }
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (icu_) {
    icu_->greek->transliterate(unicode);
    icu_->latin->transliterate(unicode);
  }
  for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
    const UChar32 c = unicode.char32At(i);
    if (c >= 0 && c < 0x80) {
      out.push_back(AsciiCell(static_cast<char32_t>(c)));
    } else {
      out.push_back('?');
      ++*unmapped;
    }
  }
  return out;
}

}  // namespace velmorandet
