// LaTeX in BibTeX values: decoded by one table, and written so that it decodes to the same text.
#include "formats/latex_text.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(LatexTextTest, CommandsAccentsDashesAndBraces) {
  struct Case {
    std::string latex, utf8;
  };
  const std::vector<Case> cases = {
      {"M{\\\"u}ller", "Mu\xCC\x88ller"},  // u and a combining diaeresis
      {"\\'{e}l\\`eves", "e\xCC\x81le\xCC\x80ves"},
      {"\\c{c}a \\v{s}a \\H{o} \\k{a} \\r{u} \\u{g} \\={a} \\.{z} \\~n \\^o",
       "c\xCC\xA7"
       "a s\xCC\x8C"
       "a o\xCC\x8B a\xCC\xA8 u\xCC\x8A g\xCC\x86 a\xCC\x84 z\xCC\x87 "
       "n\xCC\x83 o\xCC\x82"},
      {"\\ss{} {\\o} {\\O} {\\aa} {\\AA} {\\ae} {\\oe} {\\l} {\\L} {\\i} {\\dh} \\th",
       "\xC3\x9F \xC3\xB8 \xC3\x98 \xC3\xA5 \xC3\x85 \xC3\xA6 \xC5\x93 \xC5\x82 \xC5\x81 \xC4\xB1 "
       "\xC3\xB0 \xC3\xBE"},
      {"Stra\\ss e, \\o \\O",
       "Stra\xC3\x9F"
       "e, \xC3\xB8\xC3\x98"},  // a blank ends a command
      {"2\\,mM~NaCl\\ and\\;x\\:y\\\\z", "2 mM NaCl and x y z"},
      {"100--200, A---B, a-b", "100-200, A--B, a-b"},
      {"``quoted'' and `single'", "\"quoted\" and 'single'"},
      {"The {DNA} of {{RNA}}", "The DNA of RNA"},
      {"\\&\\%\\$\\#\\_\\{\\}", "&%$#_{}"},
      {"$\\alpha$-helix, $\\beta$, $^{32}$P, H$_2$O, 5$\\pm$1, $\\le$ 2",
       "\xCE\xB1-helix, \xCE\xB2, 32P, H2O, 5\xC2\xB1"
       "1, \xE2\x89\xA4 2"},
      {"\\textit{E. coli} \\emph{in vitro} \\unknown{kept}", "E. coli in vitro kept"},
      {"\\texttrademark\\ \\textdegree C \\textendash",
       "\xE2\x84\xA2 \xC2\xB0"
       "C \xE2\x80\x93"},
      {"a_b c^d", "a_b c^d"},  // outside math, kept
      {"\\", ""},
      {"\\\"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeLatex(c.latex), c.utf8) << c.latex;
}

// Accents nested without end, braced or not, give their letter and at most a few of the marks:
// never a crash of the stack, nor time that grows with the square of the depth.
TEST(LatexTextTest, AccentsNestedWithoutEndGiveTheLetter) {
  const int depth = 200000;
  std::string braced, bare;
  for (int i = 0; i < depth; ++i) braced += "\\\"{", bare += "\\\"";
  braced += "x" + std::string(depth, '}');
  bare += "x";
  for (const std::string& latex : {braced, bare}) {
    const std::string text = DecodeLatex(latex);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), 'x');
    const std::string marks = text.substr(1);
    EXPECT_LE(marks.size(), 2u * 64) << "one mark of two bytes per level";
    for (std::size_t i = 0; i + 1 < marks.size(); i += 2) {
      EXPECT_EQ(marks.substr(i, 2), "\xCC\x88");
    }
  }
}

TEST(LatexTextTest, WrittenTextDecodesToItself) {
  const std::vector<std::string> texts = {
      "A--B and C---D",
      "{braces} and \\backslash",
      "$5, 10% & 3#; a_b ~ c^2",
      "``back'' `one'",
      "''double'' quotes",
      "e-mail: x@y.org",
      "--",
      "-",
      "'",
      "plain text",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(DecodeLatex(EncodeLatex(text)), text) << EncodeLatex(text);
  }
}

}  // namespace
}  // namespace velmorandet
