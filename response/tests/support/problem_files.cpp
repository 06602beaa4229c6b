#include "problem_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "textio/number_format.h"

namespace response_test {

TempDir::TempDir() {
  char tmpl[] = "/tmp/response_test_XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

namespace {
Spec make(int kind, double a = 0, double b = 0, double c = 0) {
  Spec s;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.c = c;
  return s;
}
}  // namespace

Spec shorted() { return make(1); }
Spec open_end() { return make(5); }
Spec resistor(double r) { return make(2, r); }
Spec conductance(double g) { return make(6, g); }
Spec inductor(double l, double r, double g) { return make(4, l, r, g); }
Spec capacitor(double c, double g, double r) { return make(7, c, g, r); }
Spec generator(double r, Points emf) {
  Spec s = make(3, r);
  s.points = std::move(emf);
  return s;
}
Spec nonlinear(Points curve) {
  Spec s = make(8);
  s.points = std::move(curve);
  return s;
}
Spec interconnection(int node) {
  Spec s = make(9);
  s.target = node;
  return s;
}

Points ramp(double volts, double rise, double t0) { return {{t0, 0}, {t0 + rise, volts}}; }

namespace {
std::string e8(double v) { return textio::format_e8(v); }
}  // namespace

std::string network_text(const std::vector<Spec>& specs) {
  std::string s;
  auto line = [&](const std::string& t) { s += t + "\r\n"; };
  for (const Spec& e : specs) {
    line(std::to_string(e.kind));
    switch (e.kind) {
      case 2:
      case 6:
        line(e8(e.a));
        break;
      case 4:
      case 7:
        line(e8(e.a));
        line(e8(e.b));
        line(e8(e.c));
        break;
      case 3:
      case 8: {
        char count[8];
        std::snprintf(count, sizeof count, "%2d", static_cast<int>(e.points.size()));
        line(count);
        if (e.kind == 3) line(e8(e.a));
        for (const auto& [x, y] : e.points) line(e8(x) + " " + e8(y));
        break;
      }
      case 9:
        line(std::to_string(e.target));
        break;
      default:
        break;
    }
    line("");
  }
  return s;
}

std::string time_text(double step, int steps, int interval) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%7d\r\n%7d\r\n", steps, interval);
  return e8(step) + "\r\n" + buf;
}

std::string matrix_text(const Line& ln) {
  std::string s = std::to_string(ln.n) + "\r\n\r\n";
  for (const auto* m : {&ln.l, &ln.c}) {
    for (int i = 0; i < ln.n; ++i) {
      for (int j = 0; j < ln.n; ++j) s += (j ? " " : "") + textio::format_e8_space((*m)[i * ln.n + j]);
      s += "\r\n";
    }
    s += "\r\n";
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%12.8f\r\n", ln.length);
  return s + buf;
}

int run_built(const std::string& program) {
  const std::string path = std::string(SURGE_BIN_DIR) + "/" + program;
  const pid_t pid = fork();
  if (pid == 0) {
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write_file(const std::string& name, const std::string& text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
}

std::string read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string modal_report(const Line& line) {
  TempDir scratch;
  write_file("matrix.tmp", matrix_text(line));
  if (run_built("modan") != 0) throw std::runtime_error("modan did not run");
  return read_file("modan.dat");
}

}  // namespace response_test
