// BibTeX values as text, both ways, by one table of LaTeX commands.
//
// DecodeLatex gives the UTF-8 text a value shows: braces (which protect case) are dropped; "~",
// "\ ", "\,", "\;", "\:" and "\\" are blanks; "--" (an en dash) is "-" and "---" (an em dash)
// "--", as ASCII spells them; `` and '' are '"', ` is "'"; accent commands (\' \` \^ \" \~ \= \. \u
// \v \H \c \k \r \b \d \t, with their letter or braced argument: \"u, {\'e}, \c{c}, \v{s}) give the
// letter and the combining accent; \ss \o \aa \ae \oe \l \i \j \dh \th \ng \dj (and their capitals)
// the letters they name;
// \& \% \$ \# \_ \{ \} the characters; text symbols (\textendash, \texttrademark, \textdegree,
// \S, \ldots ...) and, in math, Greek letters and common operators (\alpha, \pm, \times, \le,
// \rightarrow ...) their characters; "$", "^" and "_" of math are dropped. Any other command
// is dropped and its argument kept (\textit{E. coli} gives "E. coli").
//
// EncodeLatex writes text so that DecodeLatex gives it back: the characters LaTeX or BibTeX
// would take as markup are escaped (\{ \} \& \% \$ \# \_ \textbackslash{} ...), and "--", "``"
// and "''" are broken with "{}" so that they stay what they are.
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

std::string DecodeLatex(std::string_view value);

std::string EncodeLatex(std::string_view text);

}  // namespace velmorandet
