// The picture of a graphics mode on a terminal.
//
// Where the terminal has a pixel protocol, the framebuffer is sent as an
// image of the old monitor's 4:3 shape at the top left: sixels or kitty
// graphics when the terminal answered the graphics query so, or when its
// environment names a terminal that has them (libchafa's terminal
// database; the iTerm2 protocol only so); inside tmux or screen only the
// answers count.  Kitty and iTerm2 images are made by libchafa; sixels by
// libsixel from the frame's pixels and its own palette of at most 16
// colours, which the terminal then shows exactly (chafa would build a
// palette of its own for each frame, slowly and with other colours).
// Otherwise the picture is drawn in braille, 4:3 as large as the terminal
// allows (yet at least the mode's text grid), each dot set where a pixel
// of its block is lit, so that a line one pixel wide stays an unbroken
// line; the text the program put at character cells is shown as real
// characters, word by word, at the places of those cells, so that labels
// and dialogues stay legible, and on a terminal of fewer rows or columns
// than the mode's text grid (the VGA's 30 rows in 25) each row of text on
// a row of its own with the picture bent to follow (picture_text.h); after
// the first frame only the cells that changed are written.
#pragma once

#include <memory>
#include <string>

#include "platform/terminal_picture.h"

namespace graphics {

enum class PictureProtocol { kSymbols, kSixels, kKitty, kIterm2 };

// The protocol for a terminal with these answers and environment
// (a null-terminated array of NAME=value strings).
PictureProtocol choose_protocol(const platform::TerminalGraphics& caps, char** environment);

class ChafaPicture : public platform::TerminalPicture {
 public:
  // `environment` as for choose_protocol; null: the program's own.
  explicit ChafaPicture(char** environment = nullptr);
  ~ChafaPicture() override;

  void set_frame(const GraphicsFrame* frame) override;
  std::string render(const platform::TerminalGeometry& geometry, const platform::TerminalGraphics& caps,
                     bool full) override;
  std::string remove() override;
  bool pixel_at(int row, int col, int& x, int& y) const override;

  // The protocol of the last render.
  PictureProtocol protocol() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace graphics
