/*
 * Holds the pieces of a differential equation and computes the parts that need more than storage:
 * the jump integral at a node and the prescribed value on initial and boundary nodes. Terms are
 * added to a pde, walked with its single cursor, and each obtains its stencil for a grid through
 * its operator. The integral term caches a KernelTable behind an untyped pointer; evaluation
 * rebuilds it when it no longer matches, and sums directly when no table can be used.
 */
#include "common/math/pde/pde_equation.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// sqrt(2 pi)
constexpr double SqrtTwoPi = 2.5066282746310002;

// Coordinates of the compactified price this close to 0 or 1 are the ends of
// the axis (minimum + index * step need not land on 1 exactly).
constexpr double EndTolerance = 1e-12;

// The ends need their own test because the logarithms and divisions of the kernel have no finite
// value at 0 and 1.
bool AtZero(double y) { return std::fabs(y) <= EndTolerance; }
bool AtOne(double y) { return std::fabs(1.0 - y) <= EndTolerance; }

}  // namespace

// The zeroed block is already a valid empty equation: no terms, no source, no integral, cursor at
// 0.
int pde_create(pde **out) {
  *out = static_cast<pde *>(std::calloc(1, sizeof(pde)));
  return *out ? 0 : 1;
}

// Pointers to the terms or the integral kept elsewhere die here, while the source function is left
// alone. Null, or a pde already destroyed through the same pointer, is accepted.
int pde_destroy(pde **p) {
  if (!p || !*p) return 0;
  for (int i = 0; i < (*p)->count; i++) pde_term_destroy(&(*p)->terms[i]);
  pde_integral_term_destroy(&(*p)->integral);
  std::free(*p);
  *p = nullptr;
  return 0;
}

// After success pde_destroy frees the term, so one term must not be added twice or to two
// equations.
int pde_add_term(pde *p, pde_term *term) {
  if (p->count >= PDE_MAX_TERMS) return 1;
  p->terms[p->count++] = term;
  return 0;
}

int pde_set_source_term(pde *p, cps_function *f) {
  p->source = f;
  return 0;
}

int pde_set_integral_term(pde *p, pde_integral_term *term) {
  // Setting the term that is already in place must not free it, or the pde would keep a dangling
  // pointer.
  if (p->integral != term) pde_integral_term_destroy(&p->integral);
  p->integral = term;
  return 0;
}

int pde_has_source_term(pde *p) { return p->source ? 1 : 0; }
int pde_has_integral_term(pde *p) { return p->integral ? 1 : 0; }

// Walk with start, then item and forth until after gives 1. The cursor lives in the pde, so nested
// walks over the same pde disturb each other.
int pde_term_start(pde *p) {
  p->cursor = 0;
  return 0;
}
int pde_term_after(pde *p) { return p->cursor >= p->count ? 1 : 0; }
int pde_term_forth(pde *p) {
  if (p->cursor < p->count) p->cursor++;
  return 0;
}
int pde_term_item(pde *p, pde_term **out) {
  *out = p->cursor < p->count ? p->terms[p->cursor] : nullptr;
  return 0;
}

// The term takes over op once creation succeeds; on failure op still belongs to the caller.
int pde_term_create(pde_term **out, int kind, cps_function *coefficient, stencil_operator *op) {
  *out = static_cast<pde_term *>(std::calloc(1, sizeof(pde_term)));
  if (!*out) return 1;
  (*out)->kind = kind;
  (*out)->coefficient = coefficient;
  (*out)->op = op;
  return 0;
}

int pde_term_destroy(pde_term **term) {
  if (!term || !*term) return 0;
  stencil_destroy(&(*term)->st);
  stencil_operator_destroy(&(*term)->op);
  std::free(*term);
  *term = nullptr;
  return 0;
}

int pde_term_set_function_factor(pde_term *term, cps_function *coefficient) {
  term->coefficient = coefficient;
  return 0;
}

// No stencil is built here: pde_term_create_stencil has to run again before the new operator takes
// effect.
int pde_term_set_stencil_operator(pde_term *term, stencil_operator *op) {
  if (term->op != op) stencil_operator_destroy(&term->op);
  term->op = op;
  return 0;
}

int pde_term_create_stencil(pde_term *term, grid *g) {
  stencil_destroy(&term->st);
  // The operator leaves its result in op->st, where the term picks it up. A term without an
  // operator fails before anything is applied.
  if (!term->op || stencil_operator_apply(term->op, term, g) != 0) return 1;
  term->st = term->op->st;
  return 0;
}

int pde_integral_term_create(pde_integral_term **out) {
  *out = static_cast<pde_integral_term *>(std::calloc(1, sizeof(pde_integral_term)));
  return *out ? 0 : 1;
}

namespace {

// The kernel of the jump integral between the points of axis 1, from the
// first to the last solved index: row i (the node) and column j (the point
// integrated over), with the trapezoid weights of the columns.
struct KernelTable {
  // The fields from g to last are the key that TableOf compares. Lambda is not among them because
  // evaluation multiplies it in, so changing it keeps the table valid.
  const grid *g;
  double min, step, alpha, m;
  int first, last;
  std::vector<double> weight;  // per column
  std::vector<char> end;       // per column: an end of the axis, left out
  std::vector<double> value;   // (i - first) * span + (j - first)
};

// The table is square: 2048 points take 2048 * 2048 * 8 bytes = 32 MiB.
constexpr int MaxTabulatedPoints = 2048;

// The kernel at node coordinate y (neither end of the axis) and point yi.
double Kernel(double y, double gy, double yi, double alpha, double m, double norm) {
  // With y = S / (S + S0), yi / (1 - yi) is Si / S0 and exp(gy) is S0 / S, so z = log(Si / S) - m.
  // For y = 0.5 and yi = 0.75, gy is 0 and z = log 3 - m: the price has tripled.
  const double z = std::log(yi / (1.0 - yi)) + gy - m;
  // 1 / (yi (1 - yi)) turns a step in log price into a step in yi. The remaining (1 - y) / (1 -
  // yi) equals (Si + S0) / (S + S0), which fits an unknown that is the value divided by S + S0.
  return norm * (1.0 - y) / ((1.0 - yi) * (1.0 - yi) * yi) *
         std::exp(-z * z / (2.0 * alpha * alpha));
}

// The table for the term's current grid and jump law, made when missing or
// stale; null when the axis is too long to tabulate or memory runs out.
const KernelTable *TableOf(pde_integral_term *term, grid *g) {
  const int first = grid_iterator_first(g, 1), last = grid_iterator_last(g, 1);
  KernelTable *t = static_cast<KernelTable *>(term->kernel);
  if (t && t->g == g && t->min == g->min[1] && t->step == g->step[1] && t->alpha == term->alpha &&
      t->m == term->m && t->first == first && t->last == last)
    return t;
  delete t;
  // Cleared at once, because the early returns below would otherwise leave the term pointing at
  // the deleted table.
  term->kernel = nullptr;
  const int span = last - first + 1;
  if (span < 1 || span > MaxTabulatedPoints) return nullptr;
  t = new (std::nothrow)
      KernelTable{g, g->min[1], g->step[1], term->alpha, term->m, first, last, {}, {}, {}};
  if (!t) return nullptr;
  try {
    t->weight.assign(static_cast<size_t>(span), 0.0);
    t->end.assign(static_cast<size_t>(span), 0);
    t->value.assign(static_cast<size_t>(span) * span, 0.0);
  } catch (const std::bad_alloc &) {
    delete t;
    return nullptr;
  }
  const double h = g->step[1], norm = 1.0 / (term->alpha * SqrtTwoPi);
  for (int j = first; j <= last; j++) {
    // A CORE axis with 5 ticks and step 0.25 has solved indices 1 to 3, with weights 0.125, 0.25
    // and 0.125.
    t->weight[j - first] = (j == first || j == last) ? h / 2.0 : h;
    const double yi = g->min[1] + j * h;
    t->end[j - first] = AtZero(yi) || AtOne(yi);
  }
  for (int i = first; i <= last; i++) {
    const double y = g->min[1] + i * h;
    // Rows and columns at an end keep the value 0; evaluation answers nodes at an end before it
    // reads the table.
    if (AtZero(y) || AtOne(y)) continue;
    const double gy = std::log((1.0 - y) / y);
    for (int j = first; j <= last; j++) {
      const double yi = g->min[1] + j * h;
      if (AtZero(yi) || AtOne(yi)) continue;
      t->value[static_cast<size_t>(i - first) * span + (j - first)] =
          Kernel(y, gy, yi, term->alpha, term->m, norm);
    }
  }
  term->kernel = t;
  return t;
}

}  // namespace

int pde_integral_term_destroy(pde_integral_term **term) {
  if (!term) return 0;
  // The cast matters: the destructors of the table's vectors run only when delete sees the real
  // type.
  if (*term) delete static_cast<KernelTable *>((*term)->kernel);
  std::free(*term);
  *term = nullptr;
  return 0;
}

int pde_integral_term_set_lambda(pde_integral_term *term, double lambda) {
  term->lambda = lambda;
  return 0;
}
int pde_integral_term_set_alpha(pde_integral_term *term, double alpha) {
  term->alpha = alpha;
  return 0;
}
int pde_integral_term_set_m(pde_integral_term *term, double m) {
  term->m = m;
  return 0;
}
int pde_integral_term_set_grid(pde_integral_term *term, grid *g) {
  term->g = g;
  return 0;
}

double pde_integral_term_evaluate(pde_integral_term *term, grid_node *node, Vector *U) {
  // A grid set on the term takes precedence over the node's own.
  grid *g = term->g ? term->g : node->g;
  const double lambda = term->lambda, alpha = term->alpha, m = term->m;
  const double y = node->space[1];
  auto valueAt = [&](const grid_node &nd) {
    // Equation numbers start at 1, so 0 marks a node that is not solved and counts as 0 here.
    return nd.equation >= 1 && static_cast<size_t>(nd.equation) <= U->Dim
               ? U->Factor * U->Cmp[nd.equation]
               : 0.0;
  };
  // Limits of the integral at the two ends. At y = 0 a jump leaves the price at 0, so the node's
  // own value returns in full; at y = 1 it is scaled by the mean jump factor exp(m + alpha^2 / 2).
  if (AtZero(y)) return lambda * valueAt(*node);
  if (AtOne(y)) return lambda * std::exp(alpha * alpha / 2.0 + m) * valueAt(*node);
  const double h = g->step[1];
  const int first = grid_iterator_first(g, 1), last = grid_iterator_last(g, 1);
  const int row = node->space_index[1];
  const KernelTable *table = TableOf(term, g);
  // The node's index selects a table row only if it refers to the same grid and a solved point;
  // otherwise the direct sum below runs.
  if (table && node->g == g && row >= first && row <= last) {
    // Tabulated kernel: the same terms summed in the same order. The solved
    // points of one row of axis 1 have consecutive equation numbers.
    const size_t span = static_cast<size_t>(last - first + 1);
    const double *K = table->value.data() + static_cast<size_t>(row - first) * span;
    grid_node nd;
    grid_node_set(g, node->time_index, first, node->space_index[2], &nd);
    // Index first is solved on axis 1, so a missing number means the axis 2 index is outside the
    // solved rows, where each value would be 0.
    if (nd.equation < 1) return 0.0;
    double sum = 0.0;
    for (int i = first; i <= last; i++) {
      if (table->end[i - first]) continue;
      const size_t e = static_cast<size_t>(nd.equation + (i - first));
      const double v = e <= U->Dim ? U->Factor * U->Cmp[e] : 0.0;
      sum += v * lambda * table->weight[i - first] * K[i - first];
    }
    return sum;
  }
  const double gy = std::log((1.0 - y) / y);
  const double norm = 1.0 / (alpha * SqrtTwoPi);
  double sum = 0.0;
  for (int i = first; i <= last; i++) {
    const double yi = g->min[1] + i * h;
    if (AtZero(yi) || AtOne(yi)) continue;
    const double w = (i == first || i == last) ? h / 2.0 : h;
    const double K = Kernel(y, gy, yi, alpha, m, norm);
    grid_node nd;
    grid_node_set(g, node->time_index, i, node->space_index[2], &nd);
    sum += valueAt(nd) * lambda * w * K;
  }
  return sum;
}

int boundary_description_create(boundary_description **out) {
  *out = static_cast<boundary_description *>(std::calloc(1, sizeof(boundary_description)));
  return *out ? 0 : 1;
}

int boundary_description_destroy(boundary_description **bd) {
  if (!bd) return 0;
  std::free(*bd);
  *bd = nullptr;
  return 0;
}

int boundary_description_set_initial(boundary_description *bd, cps_function *condition) {
  bd->initial = condition;
  return 0;
}

// An axis outside 0 to 2 is ignored, still with result 0.
int boundary_description_set_left(boundary_description *bd, int axis, cps_function *condition) {
  if (axis >= 0 && axis <= 2) bd->left[axis] = condition;
  return 0;
}

int boundary_description_set_right(boundary_description *bd, int axis, cps_function *condition) {
  if (axis >= 0 && axis <= 2) bd->right[axis] = condition;
  return 0;
}

// At a corner axis 1 wins: with both axes CORE, node (0, 0) at a later time takes left[1], not
// left[2]. A face without a condition gives 0 through cps_function_evaluate.
double boundary_description_evaluate(boundary_description *bd, grid *g, grid_node *node) {
  if (node->time_index == 0) return cps_function_evaluate(bd->initial, node);
  const int axes = g->n >= 2 ? 2 : 1;
  for (int a = 1; a <= axes; a++) {
    if (grid_node_is_left_boundary(node, a)) return cps_function_evaluate(bd->left[a], node);
    if (grid_node_is_right_boundary(node, a)) return cps_function_evaluate(bd->right[a], node);
  }
  return 0.0;
}
