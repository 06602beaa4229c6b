// A child for the process tests: records what it was given into
// probe.txt in its current directory, then ends with exit code 3.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  std::FILE* f = std::fopen("probe.txt", "w");
  if (!f) return 1;
  std::fprintf(f, "argc=%d\n", argc);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "[%s]\n", argv[i]);
  const char* mark = std::getenv("SURGE_TEST_MARK");
  std::fprintf(f, "mark=%s\n", mark ? mark : "(none)");
  std::fclose(f);
  return 3;
}
