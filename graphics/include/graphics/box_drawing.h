// The box-drawing characters of code page 437 (0xB3 to 0xDA) by their
// definition: the lines that leave the middle of the cell upwards,
// downwards, to the left and to the right, each none, single or double.
// The font tool builds a glyph from it where no console font has one, and
// the tests check every glyph's lines against it.
#pragma once

#include <cstdint>

namespace graphics {

enum class BoxLine : std::uint8_t { kNone, kSingle, kDouble };

struct BoxArms {
  BoxLine up, down, left, right;
};

namespace box_detail {
constexpr BoxLine N = BoxLine::kNone, S = BoxLine::kSingle, D = BoxLine::kDouble;
// 0xB3 to 0xDA in order: up, down, left, right.
inline constexpr BoxArms kArms[] = {
    {S, S, N, N},  // B3 │
    {S, S, S, N},  // B4 ┤
    {S, S, D, N},  // B5 ╡
    {D, D, S, N},  // B6 ╢
    {N, D, S, N},  // B7 ╖
    {N, S, D, N},  // B8 ╕
    {D, D, D, N},  // B9 ╣
    {D, D, N, N},  // BA ║
    {N, D, D, N},  // BB ╗
    {D, N, D, N},  // BC ╝
    {D, N, S, N},  // BD ╜
    {S, N, D, N},  // BE ╛
    {N, S, S, N},  // BF ┐
    {S, N, N, S},  // C0 └
    {S, N, S, S},  // C1 ┴
    {N, S, S, S},  // C2 ┬
    {S, S, N, S},  // C3 ├
    {N, N, S, S},  // C4 ─
    {S, S, S, S},  // C5 ┼
    {S, S, N, D},  // C6 ╞
    {D, D, N, S},  // C7 ╟
    {D, N, N, D},  // C8 ╚
    {N, D, N, D},  // C9 ╔
    {D, N, D, D},  // CA ╩
    {N, D, D, D},  // CB ╦
    {D, D, N, D},  // CC ╠
    {N, N, D, D},  // CD ═
    {D, D, D, D},  // CE ╬
    {S, N, D, D},  // CF ╧
    {D, N, S, S},  // D0 ╨
    {N, S, D, D},  // D1 ╤
    {N, D, S, S},  // D2 ╥
    {D, N, N, S},  // D3 ╙
    {S, N, N, D},  // D4 ╘
    {N, S, N, D},  // D5 ╒
    {N, D, N, S},  // D6 ╓
    {D, D, S, S},  // D7 ╫
    {S, S, D, D},  // D8 ╪
    {S, N, S, N},  // D9 ┘
    {N, S, N, S},  // DA ┌
};
}  // namespace box_detail

inline constexpr std::uint8_t kFirstBoxCharacter = 0xB3, kLastBoxCharacter = 0xDA;

constexpr bool is_box_character(std::uint8_t ch) { return ch >= kFirstBoxCharacter && ch <= kLastBoxCharacter; }

// The arms of a box-drawing character (all none for any other byte).
constexpr BoxArms box_arms(std::uint8_t ch) {
  if (!is_box_character(ch)) return {BoxLine::kNone, BoxLine::kNone, BoxLine::kNone, BoxLine::kNone};
  return box_detail::kArms[ch - kFirstBoxCharacter];
}

constexpr bool has_double_line(std::uint8_t ch) {
  const BoxArms a = box_arms(ch);
  for (BoxLine l : {a.up, a.down, a.left, a.right})
    if (l == BoxLine::kDouble) return true;
  return false;
}

// The box-drawing character with the same arms, each of them single: ┌
// for ╔, ┼ for ╪; the character itself for one without a double line.
constexpr std::uint8_t single_line_twin(std::uint8_t ch) {
  auto single = [](BoxLine l) { return l == BoxLine::kNone ? BoxLine::kNone : BoxLine::kSingle; };
  const BoxArms a = box_arms(ch);
  for (int c = kFirstBoxCharacter; c <= kLastBoxCharacter; ++c) {
    const BoxArms b = box_arms(static_cast<std::uint8_t>(c));
    if (!has_double_line(static_cast<std::uint8_t>(c)) && b.up == single(a.up) && b.down == single(a.down) &&
        b.left == single(a.left) && b.right == single(a.right))
      return static_cast<std::uint8_t>(c);
  }
  return ch;
}

}  // namespace graphics
