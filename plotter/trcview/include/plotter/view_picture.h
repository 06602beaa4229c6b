// S of trcview: the plot as the screen shows it -- its limits, its title
// and its curves, named as the plot chain names them -- written as
// NAME.svg and NAME.png, report pictures (report/picture.h) beside the
// plot files.  The name is asked on row R as the command file's name is
// (Part of F7): at most 8 of "$", "_", digits and letters.
#pragma once

#include <string_view>

#include "plotter/plot_drawing.h"
#include "plotter/plot_screen.h"
#include "report/picture.h"

namespace plotter {

inline constexpr std::string_view kPictureLabel = "Picture name:";
inline constexpr std::string_view kPictureWriting = "Writing a picture of the plot";
inline constexpr std::string_view kCannotWritePicture = "Cannot write the picture.  Press any key to continue!";

// The view of the last drawing as a report picture: the rounded working
// scale as its time window and voltage range, the title without its
// padding, every curve of the store with its name.
report::Picture view_picture(const PlotState& state);

// The dialog on the prompt rows; the plot on the screen stays as it is.
// Like the other dialogs it marks the key bar hidden, so that it comes
// back after it, and Escape opens the exit prompt.
DialogEnd picture_dialog(PlotScreen& screen, const PlotState& state);

}  // namespace plotter
