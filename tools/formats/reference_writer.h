// Writes references, given by their texts (search/reference_text.h), in a reference format:
// BibTeX, RIS and MEDLINE text through the converter library (formats/tagged_library.h, the
// texts mapped by formats/field_mapping.h), the line format exactly as the print file's line
// layout writes it with every field marked (CR LF line ends). Used by velmorandet-export.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "formats/input_format.h"
#include "search/reference_text.h"

namespace velmorandet {

// False with *error set when the library or the output fails; the library's messages are
// added to *warnings.
bool WriteReferences(const std::vector<ReferenceTexts>& references, ReferenceFormat format,
                     std::FILE* out, std::vector<std::string>* warnings, std::string* error);

}  // namespace velmorandet
