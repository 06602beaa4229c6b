#include "study/problem.h"

#include <gtest/gtest.h>

namespace {

TEST(Problem, Loads) {
  study::Problem p;
  std::string error;
  EXPECT_TRUE(study::load_problem(std::string(SURGE_SOURCE_DIR) + "/data/none.toml", p, error)) << error;
}

}  // namespace
