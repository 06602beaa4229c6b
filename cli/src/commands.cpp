#include "commands.h"

#include <array>

namespace cli {

namespace {

// One line per command; see cli/command.h.
constexpr std::array<Command, 0> kCommands{{}};

}  // namespace

std::span<const Command> commands() { return kCommands; }

}  // namespace cli
