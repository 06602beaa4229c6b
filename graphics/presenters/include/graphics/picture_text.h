// Where the text over a graphics mode goes in the terminal's symbol
// picture (chafa_picture.h), when the picture has fewer rows or columns
// than the mode's text grid: the VGA mode's 30 rows in the usual 25-row
// terminal, or a terminal narrower than 80 columns.
//
// Rows.  Every row of the grid that the program wrote text on gets a
// terminal row of its own, the rows in their order and each as near its
// proportional place as the others let it be; rows without text may share
// a terminal row, since nothing is written for them.  The picture follows
// the text: the band of pixels behind each text row is drawn on that
// row's terminal row and the bands between are stretched or squeezed to
// fit, so that a label stays beside what it labels (the limits of an axis
// beside the frame, the key bar at the bottom).  Where the picture has as
// many rows as the grid or more, every row already has a terminal row of
// its own at its proportional place and the picture is not bent.
//
// Only a picture with fewer rows than there are rows of text loses text;
// which rows it keeps is said at rank_text_rows in picture_text.cpp.
//
// Columns.  The words of a row (the runs of non-blank characters) keep
// their order and at least one blank between them, each centred on its
// proportional place where the others leave room; a row that does not fit
// even so is cut at the right edge.
#pragma once

#include <vector>

#include "graphics/graphics.h"

namespace graphics {

struct PictureRows {
  // The terminal row of each text row of the mode, -1 where it is not shown.
  std::vector<int> terminal_row;
  // For each of the picture's `rows * dots_per_row` rows of dots, the
  // first pixel row it covers, and then the frame's height.
  std::vector<int> pixel_starts;
};

// The rows of `frame`'s text and pixels on a picture of `rows` terminal
// rows (rows >= 1), each of `dots_per_row` rows of dots.
PictureRows lay_out_rows(const GraphicsFrame& frame, int rows, int dots_per_row);

// A word of a text row: its first column in the grid and its length.
struct GridWord {
  int col;
  int length;
};

// The first terminal column of each of `words` (in the order of the row)
// on a picture of `cols` columns over a grid of `grid_cols` columns; the
// caller cuts what reaches past the last column.
std::vector<int> place_words(const std::vector<GridWord>& words, int grid_cols, int cols);

}  // namespace graphics
