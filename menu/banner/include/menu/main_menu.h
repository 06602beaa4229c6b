// The banner screen and its function-key dispatch.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace menu {

// What the banner's keys start.  main_menu() uses the real ones; a test
// hands in its own to watch the dispatch without real child programs.
struct BannerActions {
  // Starts a child program and waits for it; the result is ignored.
  std::function<int(const std::string& program, const std::string& argument)> run_program;
  std::function<void()> compute;  // F3
  std::function<void()> output;   // F5
  // Asked before every banner: false puts kFolderNotWritable on the banner.
  // None: the folder counts as writable.
  std::function<bool()> work_folder_writable;
};

// The banner's notice, on row 17 from column 23, when nothing can be
// written in the current directory (every problem step would fail).
inline constexpr std::string_view kFolderNotWritable = "the work folder cannot be written";

// The real actions: platform::run_program, compute_driver, output_menu.
BannerActions default_banner_actions();

// The whole life of the program: returns only after F10.
void main_menu();
void main_menu(const BannerActions& actions);

// The three text lines of the banner screen (row 0 and row 1 from column 1,
// row 5 from column 11).
std::string_view banner_notice();
std::string_view banner_release();
std::string_view banner_credits();

}  // namespace menu
