// Lines of the package's text files: written with CR LF, read with
// either line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace textio {

// "\n" line ends to CR LF.
std::string dos_lines(std::string_view text);

// The lines of `text` without their LF or CR LF ends; a last line
// without an end counts, an empty text has none.
std::vector<std::string_view> split_lines(std::string_view text);

// `s` without the blanks and tabs at its ends; trim_end: at its end only.
std::string_view trim(std::string_view s);
std::string_view trim_end(std::string_view s);

}  // namespace textio
