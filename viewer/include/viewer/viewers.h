// The two viewer programs as functions, so that tests can run them on a
// memory console.  An empty name means that no name was given.
#pragma once

#include <cstddef>
#include <string>

#include "viewer/line_list.h"

namespace viewer {

// Exit statuses of both viewers.
inline constexpr int kShown = 0;
inline constexpr int kNoName = 1;
inline constexpr int kNoFile = 2;
inline constexpr int kNoMemory = 3;

// Longest physical line piece each viewer keeps as one line.
inline constexpr std::size_t kOutviewLineChars = 127;
inline constexpr std::size_t kHelpviewLineChars = 511;

// outview: the file in a full-screen framed window with vertical and
// horizontal scrolling.  Clears the screen at start and end; a file that
// cannot be opened ends it silently with the screen untouched.
int run_outview(const std::string& name, std::size_t memory_limit = kDefaultMemoryLimit);

// helpview: the file in a full-screen framed window over whatever was on
// the screen, with paging only; the screen beneath is given back at the
// end.  A file found neither in the current directory nor in the
// package's data folders gives an error box.
int run_helpview(const std::string& name, std::size_t memory_limit = kDefaultMemoryLimit);

}  // namespace viewer
