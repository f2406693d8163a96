/*
 * Composes the start-up title as fixed-width strings and writes them to the top window.
 * TitleBlockLines first fills the block with shade and then replaces single lines with framed
 * texts, rows of large letters and the boxes; PrintTitleBlock only sends the result to the
 * console. The helpers work in bytes, one byte to a cell, and rely on texts that fit their width.
 */
#include "app/title_block.h"

#include <string_view>

namespace velmorandet {
namespace {

constexpr int kGlyphRows = 9;
constexpr int kGlyphColumns = 5;

// Large letters, '#' a blank cell and '.' the shade.
struct Glyph {
  char letter;
  std::array<std::string_view, kGlyphRows> rows;
};

// Holds a glyph for each letter of kProductName. LargeNameRow uses the result of GlyphOf without a
// null test, so a new letter in the name needs its glyph here first.
constexpr std::array<Glyph, 10> kGlyphs = {{
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'E', {"#####", "#....", "#....", "#....", "####.", "#....", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", "#...#"}},
    {'A', {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#.#.#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
}};

constexpr bool EveryRowHasTheGlyphWidth() {
  // Runs at compile time through the static_assert below. A row of another width would shift the
  // letters to its right in LargeNameRow.
  for (const Glyph& glyph : kGlyphs) {
    for (std::string_view row : glyph.rows) {
      if (static_cast<int>(row.size()) != kGlyphColumns) return false;
    }
  }
  return true;
}
static_assert(EveryRowHasTheGlyphWidth(), "every glyph row is kGlyphColumns cells wide");

constexpr std::string_view kProductName = "VELMORANDET";
constexpr std::string_view kSpacedTitle =
    " P E R S O N A L   R E F E R E N C E  A U T O M A T E D   B A N K ";
constexpr std::string_view kSpacedSubtitle =
    " O F   M O L E C U L A R   B I O L O G Y   L I T E R A T U R E ";
constexpr std::string_view kBanner =
    "VELMORANDET  -  Personal Reference DataBank  -  version 1.0";
// BoxesRow joins these texts without padding, so the lengths must stay as they are: 23 cells here
// and 45 in kSourceBox give 2 + 23 + 2 + 45 + 2 = 74.
constexpr std::array<std::string_view, 3> kCreditsBox = {
    " Design & programming: ", "   the VELMORANDET     ", "   development team    "};
constexpr std::array<std::string_view, 3> kSourceBox = {
    " derived from: VizAzerIef Reference Database ",
    "               rel.53 / July 1994            ",
    "   by courtesy of the database's curators    "};
constexpr std::string_view kEditionBox = " single-user edition for the 80 x 25 console ";

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string Shade(int n) { return std::string(static_cast<std::size_t>(n), char(kShade)); }

// text in the middle of width blanks.
std::string Centered(std::string_view text, int width) {
  // An odd blank goes to the right. The banner has 59 characters in a width of 68, so 4 blanks
  // stand before it and 5 after. A text longer than width would make left negative.
  const int left = (width - static_cast<int>(text.size())) / 2;
  std::string line(static_cast<std::size_t>(left), ' ');
  line += text;
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

// text framed by margin shade cells on each side; text fills the width between them.
std::string Framed(std::string_view text, int margin) {
  return Shade(margin) + Centered(text, kTitleColumns - 2 * margin) + Shade(margin);
}

const Glyph* GlyphOf(char letter) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.letter == letter) return &glyph;
  }
  return nullptr;
}

// Row `row` of the product name: four shade cells, the letters a shade cell apart, shade to 74.
std::string LargeNameRow(int row) {
  // The letters take 4 + 11 * 5 + 10 = 69 cells, and the last step adds 5 shade cells. row must be
  // 0 to 8.
  std::string line = Shade(4);
  for (std::size_t i = 0; i < kProductName.size(); ++i) {
    if (i > 0) line += char(kShade);
    for (const char cell : GlyphOf(kProductName[i])->rows[row]) {
      line += cell == '#' ? ' ' : char(kShade);
    }
  }
  line += Shade(kTitleColumns - static_cast<int>(line.size()));
  return line;
}

std::string BoxesRow(int i) {
  return Shade(2) + std::string(kCreditsBox[i]) + Shade(2) + std::string(kSourceBox[i]) +
         Shade(2);
}

}  // namespace

std::array<std::string, kTitleLines> TitleBlockLines() {
  std::array<std::string, kTitleLines> lines;
  lines.fill(Shade(kTitleColumns));
  lines[1] = Framed(kBanner, 3);
  lines[3] = Framed(kSpacedTitle, 4);
  lines[4] = Framed(kSpacedSubtitle, 4);
  for (int row = 0; row < kGlyphRows; ++row) lines[6 + row] = LargeNameRow(row);
  for (int i = 0; i < 3; ++i) lines[15 + i] = BoxesRow(i);
  lines[19] = Shade(2) + std::string(kEditionBox) +
              Shade(kTitleColumns - 2 - static_cast<int>(kEditionBox.size()));
  return lines;
}

void PrintTitleBlock(Ui& ui) {
  const auto lines = TitleBlockLines();
  for (int i = 0; i < kTitleLines; ++i) {
    // The break goes before a line, not after it, so the cursor stays on the last line and a
    // window just as high as the block does not scroll.
    if (i > 0) ui.console.Put("\n\r");
    ui.console.Put(lines[i]);
  }
}

}  // namespace velmorandet
