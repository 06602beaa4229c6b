/*
 * Merges the nodes of one network into voltage groups and builds the factored linear system of the
 * free ones. make_groups comes first, because its node-to-group map drives both the summing of the
 * line admittance and the choice of each group's element. build_nodal_system then adds
 * conductances, leaves out groups of fixed voltage and stores factor and inverse in the caller's
 * NodalSystem.
 */
#include "node_groups.h"

#include "response/dense.h"

namespace response {

namespace {
constexpr int K = kMaxConductors;
}  // namespace

Groups make_groups(const Element* elements, int n) {
  int parent[K];
  for (int j = 0; j < n; ++j) parent[j] = j;
  // Shortens the path while climbing; a root is its own parent.
  auto root = [&](int j) {
    while (parent[j] != j) j = parent[j] = parent[parent[j]];
    return j;
  };
  for (int j = 0; j < n; ++j) {
    const Element& e = elements[j];
    if (e.kind == INTERCONNECTION) {
      const int a = root(j), b = root(e.target - 1);
      if (a != b) parent[a] = b;
    }
  }
  Groups g;
  int index_of_root[K];
  for (int j = 0; j < n; ++j) index_of_root[j] = -1;
  for (int j = 0; j < n; ++j) {
    const int r = root(j);
    if (index_of_root[r] < 0) {
      index_of_root[r] = g.count;
      g.element[g.count] = -1;
      ++g.count;
    }
    g.of_node[j] = index_of_root[r];
  }
  // A closed ring of interconnections has no other element, so its group keeps -1.
  for (int j = 0; j < n; ++j)
    if (elements[j].kind != INTERCONNECTION) g.element[g.of_node[j]] = j;
  return g;
}

Matrix group_admittance(const ModalLine& m, const Groups& g) {
  Matrix a{};
  for (int i = 0; i < m.n; ++i)
    for (int j = 0; j < m.n; ++j) a[g.of_node[i] * K + g.of_node[j]] += m.yc[i * K + j];
  return a;
}

bool build_nodal_system(const Matrix& line, const Groups& groups, const Companion* elements, bool start,
                        NodalSystem& sys) {
  const int ng = groups.count;
  sys.a = line;
  sys.nf = 0;
  sys.nonlinear.clear();
  for (int g = 0; g < ng; ++g) {
    const int j = groups.element[g];
    const double gg = j >= 0 ? elements[j].conductance(start) : 0;
    const bool fixed = j >= 0 && elements[j].fixes(start);
    sys.fixed[g] = fixed;
    sys.a[g * K + g] += gg;
    if (!fixed) {
      if (j >= 0 && elements[j].kind == NONLINEAR_RESISTOR) sys.nonlinear.push_back({sys.nf, j});
      sys.free_group[sys.nf++] = g;
    }
  }
  sys.afree = Matrix{};
  for (int f = 0; f < sys.nf; ++f)
    for (int x = 0; x < sys.nf; ++x) sys.afree[f * K + x] = sys.a[sys.free_group[f] * K + sys.free_group[x]];
  // On failure sys.inverse keeps its earlier contents.
  if (!cholesky(sys.afree, sys.nf, sys.chol, 0)) return false;
  sys.inverse = Matrix{};
  // Column c of the inverse is the solution for unit vector c.
  for (int c = 0; c < sys.nf; ++c) {
    double col[K] = {};
    col[c] = 1;
    cholesky_solve(sys.chol, sys.nf, col);
    for (int r = 0; r < sys.nf; ++r) sys.inverse[r * K + c] = col[r];
  }
  return true;
}

}  // namespace response
