// Transforms, stencils and matrix-free operators on sparse-grid vectors.
#include "common/math/sparse_grid/sparse_grid_ops.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/error_msg.h"
#include "kova/kova_iterative.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the error code so that a caller can report and leave in one statement.
int fail(const char *msg) {
  std::printf("%s", msg);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

bool grid_ready(const GridSparse *g) {
  // sons is not asked for, because GridSparse_compute_relation frees it once the neighbours are
  // known.
  return g != nullptr && g->fathers != nullptr && g->neighbours != nullptr &&
         g->point_index != nullptr && g->box != nullptr;
}

bool fits(const KovaVect *v, const GridSparse *g) {
  // Entry 0, the boundary, counts as part of the vector, so nb_points entries are needed and not
  // just the interior ones. Longer vectors are accepted; the surplus is not touched.
  return v != nullptr && v->size >= g->nb_points;
}

// Common checks of a direction and of the vectors it works on.
int check_dir(int k, const GridSparse *g, const KovaVect *a, const KovaVect *b) {
  // The grid comes first, since the other two tests read its dimension and point count.
  if (!grid_ready(g)) return fail("sparse grid not built\n");
  if (k < 0 || k >= g->dim) return fail("error in dimension");
  if (!fits(a, g) || !fits(b, g)) return fail("vector shorter than the sparse grid\n");
  return 0;
}

// Index 0 gives level -1, below that of the root. A larger index never has a smaller level, so
// finer_level can take the maximum of the two indices before converting.
inline int level_of(unsigned n) { return static_cast<int>(std::bit_width(n)) - 1; }
// Level of the finer of two points along k (n, m hierarchical indices; the
// boundary has index 0 and never decides).
inline int finer_level(int n, int m) { return level_of(static_cast<unsigned>(n > m ? n : m)); }

// ---- unchecked kernels on raw arrays of the point count

const int *fathers_of(const GridSparse *g, int k) {
  // Start of the block of direction k, so that f[2 * p + s] is the father of p on side s.
  // neighbours_of follows the same layout.
  return g->fathers->array + 2 * k * g->nb_points;
}
const int *neighbours_of(const GridSparse *g, int k) {
  return g->neighbours->array + 2 * k * g->nb_points;
}

// Fathers precede their sons: going down the numbers, every father still
// holds its nodal value when its sons are converted, so this works in place.
void nodal_to_hier(int k, const double *src, double *dst, const GridSparse *g) {
  const int n = g->nb_points;
  if (dst != src) std::memcpy(dst, src, sizeof(double) * static_cast<std::size_t>(n));
  // A father numbered 0 must count as zero, whatever the caller keeps in entry 0. The entry is
  // therefore cleared for the loop and put back afterwards.
  const double entry0 = dst[0];
  dst[0] = 0.0;
  const int *f = fathers_of(g, k);
  // The coefficient is the value minus the mean of the two fathers. For x(1 - x) on the
  // one-dimensional grid of level 2, points 2 and 3 hold 0.1875 and become 0.1875 - 0.5 * 0.25 =
  // 0.0625, while the root keeps 0.25. An ascending loop would subtract fathers already converted.
  for (int p = n - 1; p >= 1; p--) dst[p] -= 0.5 * (dst[f[2 * p]] + dst[f[2 * p + 1]]);
  dst[0] = entry0;
}

// Going up the numbers, the fathers are already nodal.
void hier_to_nodal(int k, const double *src, double *dst, const GridSparse *g) {
  const int n = g->nb_points;
  // Saved before dst[0] is cleared, because src and dst may be the same array.
  const double entry0 = src[0];
  dst[0] = 0.0;
  const int *f = fathers_of(g, k);
  // The exact reverse of nodal_to_hier: 0.0625 + 0.5 * 0.25 gives 0.1875 back. It needs ascending
  // numbers, so that dst already holds the nodal values of both fathers.
  for (int p = 1; p < n; p++) dst[p] = src[p] + 0.5 * (dst[f[2 * p]] + dst[f[2 * p + 1]]);
  dst[0] = entry0;
}

// out(p) = second difference of u along k at p (u(0) read as the boundary).
void laplacian_dir(int k, const double *u, double *out, const GridSparse *g) {
  const int n = g->nb_points, d = g->dim;
  const double w = g->box->bounds[k].inv_width;
  const double w2 = w * w;
  const int *nb = neighbours_of(g, k);
  const int *idx = g->point_index->array;
  out[0] = 0.0;
  for (int p = 1; p < n; p++) {
    const int l = nb[2 * p], r = nb[2 * p + 1];
    // The left neighbour alone fixes the spacing, as both neighbours are equally far: a point has
    // either both sons along k or neither. When the neighbour is the boundary, its index 0 leaves
    // the choice to p.
    const int m = finer_level(idx[p * d + k], idx[l * d + k]);
    // The unit spacing is h = 2^-(m+1), so 1 / h^2 is 4^(m+1), scaled by the squared inverse
    // width. For x(1 - x) at the root of a level 2 grid, m = 1 and (0.1875 - 0.5 + 0.1875) * 16 =
    // -2, the exact second derivative on the unit interval.
    out[p] = (u[l] - 2.0 * u[p] + u[r]) * std::ldexp(w2, 2 * (m + 1));
  }
}

// y := c sum_k H_k L_k N_k x + y through the two work vectors.
void add_laplacian(const GridSparse *g, const double *x, double *y, double c, double *w1,
                   double *w2) {
  const int n = g->nb_points;
  // x holds hierarchical coefficients. Only direction k is made nodal for the difference and then
  // turned back, while the other directions stay hierarchical, so the terms can be added. x is
  // read again for each k and must therefore not share storage with y, w1 or w2.
  for (int k = 0; k < g->dim; k++) {
    hier_to_nodal(k, x, w1, g);
    // hier_to_nodal carries x[0] over, and laplacian_dir would take it for the boundary value.
    w1[0] = 0.0;
    laplacian_dir(k, w1, w2, g);
    nodal_to_hier(k, w2, w1, g);
    for (int p = 1; p < n; p++) y[p] += c * w1[p];
  }
}

// Checks of the stencils' arguments; true when they are usable.
bool stencil_ok(int p, int k, const KovaVect *u, const GridSparse *g, int other1, int other2) {
  // The comma drops the error code and yields false; returned directly, the code would be
  // converted to bool.
  if (!grid_ready(g)) return fail("sparse grid not built\n"), false;
  if (k < 0 || k >= g->dim) return fail("error in dimension"), false;
  if (p <= 0) return fail("error in log2int "), false;
  if (p >= g->nb_points || other1 < 0 || other1 >= g->nb_points || other2 < 0 ||
      other2 >= g->nb_points)
    return fail("point number outside the sparse grid\n"), false;
  if (!fits(u, g)) return fail("vector shorter than the sparse grid\n"), false;
  return true;
}

// ---- solver plumbing: the library's callbacks over this file's operators

struct SolveContext {
  // Handed back untouched to both callbacks, so its real type must be the one that apply and
  // precond expect.
  void *op;
  GridSparseApplyFunc apply;
  GridSparsePrecondFunc precond;
  KovaVect *scratch;  // preconditioner output when the solver asks for a combination
};

void matvec_adapter(void *data, const KovaVect *x, double a, double b, KovaVect *y) {
  SolveContext *c = static_cast<SolveContext *>(data);
  // The solver's callback returns nothing, so a status from apply goes no further. This is why the
  // solve functions check operator and sizes before they start.
  c->apply(c->op, x, y, a, b);
}

void precond_adapter(void *data, const KovaVect *x, double a, double b, KovaVect *y) {
  SolveContext *c = static_cast<SolveContext *>(data);
  // With b = 0 the result goes straight into y, whose old content is not needed. Otherwise precond
  // would overwrite the y that is still to be combined, so its output goes to scratch first.
  if (b == 0.0) {
    c->precond(c->op, x, y);
    if (a != 1.0)
      for (int i = 0; i < y->size; i++) y->array[i] *= a;
    return;
  }
  c->precond(c->op, x, c->scratch);
  for (int i = 0; i < y->size; i++) y->array[i] = a * c->scratch->array[i] + b * y->array[i];
}

int bicg_solve(SolveContext *ctx, const KovaVect *rhs, KovaVect *x, int max_iter, double tol) {
  KovaBicgSolver *solver = kova_bicg_solver_create(rhs->size, max_iter, tol);
  // scratch lives only for this solve and has the size of rhs, which the combination loop of
  // precond_adapter relies on.
  ctx->scratch = kova_vect_create_from_zero(rhs->size);
  int status = 0;
  if (solver == nullptr || ctx->scratch == nullptr) {
    status = MEMORY_ALLOCATION_FAILURE;
  } else if (kova_bicg_solver_solve(&matvec_adapter, ctx, &precond_adapter, ctx, x, rhs, solver) !=
             0) {
    // The solver has printed why it stopped.
    status = COMPUTATION_FAILED;
  }
  // Success and failure both come through here, so neither the solver nor scratch outlives the
  // call.
  kova_bicg_solver_free(&solver);
  kova_vect_free(&ctx->scratch);
  return status;
}

int laplacien_apply_cb(void *op, const KovaVect *x, KovaVect *y, double a, double b) {
  return GridSparse_apply_Laplacien(static_cast<LaplacienSparseOperator *>(op), x, y, a, b);
}
int laplacien_pc_cb(void *op, const KovaVect *x, KovaVect *y) {
  return GridSparse_apply_Laplacien_PC(static_cast<LaplacienSparseOperator *>(op), x, y);
}
int heat_apply_cb(void *op, const KovaVect *x, KovaVect *y, double a, double b) {
  return GridSparse_apply_heat(static_cast<HeatSparseOperator *>(op), x, y, a, b);
}
int heat_pc_cb(void *op, const KovaVect *x, KovaVect *y) {
  return GridSparse_apply_heat_PC(static_cast<HeatSparseOperator *>(op), x, y);
}

bool laplacien_ready(const LaplacienSparseOperator *op) {
  return op != nullptr && grid_ready(op->grid) && fits(op->work1, op->grid) &&
         fits(op->work2, op->grid);
}

bool heat_ready(const HeatSparseOperator *op) {
  return op != nullptr && grid_ready(op->grid) && op->time_grid != nullptr &&
         fits(op->precond, op->grid) && fits(op->work1, op->grid) && fits(op->work2, op->grid);
}

// Vectors of a solve: exactly the point count (the solver's size).
bool solve_sizes_ok(const GridSparse *g, const KovaVect *a, const KovaVect *b) {
  // Equality is needed here, unlike in fits: the solver and scratch are sized from the vector,
  // while the operators fill nb_points entries only.
  return a != nullptr && b != nullptr && a->size == g->nb_points && b->size == g->nb_points;
}

}  // namespace

// ================================================================ transforms

int Nodal_to_Hier_in_dir(int k, const KovaVect *nodal, KovaVect *hier, const GridSparse *g) {
  // Both vectors may be the same one, since the kernel works in place.
  const int status = check_dir(k, g, nodal, hier);
  if (status == 0) nodal_to_hier(k, nodal->array, hier->array, g);
  return status;
}

int Hier_to_Nodal_in_dir(int k, const KovaVect *hier, KovaVect *nodal, const GridSparse *g) {
  const int status = check_dir(k, g, hier, nodal);
  if (status == 0) hier_to_nodal(k, hier->array, nodal->array, g);
  return status;
}

int Nodal_to_Hier(KovaVect *v, const GridSparse *g) {
  const int status = check_dir(0, g, v, v);
  if (status != 0) return status;
  // Each pass changes one direction and leaves the basis of the others alone, so the passes may
  // run in whichever order. After the last one v holds the hierarchical coefficients that the
  // operators below take as input.
  for (int k = 0; k < g->dim; k++) nodal_to_hier(k, v->array, v->array, g);
  return 0;
}

int Hier_to_Nodal(KovaVect *v, const GridSparse *g) {
  const int status = check_dir(0, g, v, v);
  if (status != 0) return status;
  for (int k = 0; k < g->dim; k++) hier_to_nodal(k, v->array, v->array, g);
  return 0;
}

KovaVect *V_Hier_to_Nodal(const KovaVect *v, const GridSparse *g) {
  if (v == nullptr) return nullptr;
  KovaVect *c = kova_vect_copy(v);
  // A vector too short for the grid costs the copy and yields null, after the message.
  if (c != nullptr && Hier_to_Nodal(c, g) != 0) kova_vect_free(&c);
  return c;
}

// ================================================================ stencils

double FD_Lap_Stencil_Center(int p, int k, const KovaVect *u, const GridSparse *g, int left,
                             int right) {
  if (!stencil_ok(p, k, u, g, left, right)) return kNaN;
  // Only left enters the level, so the caller must pass a right point at the same distance from p.
  // Both must also lie on the line of p along k, which is not checked.
  const int m = finer_level(grid_sparse_index(g, p, k), grid_sparse_index(g, left, k));
  const double w = g->box->bounds[k].inv_width;
  const double *v = u->array;
  return (v[left] - 2.0 * v[p] + v[right]) * std::ldexp(w * w, 2 * (m + 1));
}

double FD_Conv_Stencil_Center(int p, int k, const KovaVect *u, const GridSparse *g, int left,
                              int right) {
  if (!stencil_ok(p, k, u, g, left, right)) return kNaN;
  const int m = finer_level(grid_sparse_index(g, p, k), grid_sparse_index(g, left, k));
  const double w = g->box->bounds[k].inv_width;
  // The two points are 2h = 2^-m apart in unit coordinates. With m = 1 they lie 1/2 apart and the
  // factor is twice the inverse width.
  return (u->array[right] - u->array[left]) * std::ldexp(w, m);
}

double FD_Conv_Stencil_DeCenter(int p, int k, const KovaVect *u, const GridSparse *g, int other) {
  if (!stencil_ok(p, k, u, g, other, other)) return kNaN;
  const int m = finer_level(grid_sparse_index(g, p, k), grid_sparse_index(g, other, k));
  const double w = g->box->bounds[k].inv_width;
  // One spacing h = 2^-(m+1) separates the points, hence one power of two more than in the centred
  // stencil. The difference is p minus other, whichever side other is on.
  return (u->array[p] - u->array[other]) * std::ldexp(w, m + 1);
}

double FD_Lap_Center(int p, int k, const KovaVect *u, const GridSparse *g) {
  // This first check, with 0 for the neighbours, protects the reading of the neighbour table; the
  // stencil then checks the numbers found there.
  if (!stencil_ok(p, k, u, g, 0, 0)) return kNaN;
  return FD_Lap_Stencil_Center(p, k, u, g, grid_sparse_neighbour(g, k, p, 0),
                               grid_sparse_neighbour(g, k, p, 1));
}

double FD_Conv_Center(int p, int k, const KovaVect *u, const GridSparse *g) {
  if (!stencil_ok(p, k, u, g, 0, 0)) return kNaN;
  return FD_Conv_Stencil_Center(p, k, u, g, grid_sparse_neighbour(g, k, p, 0),
                                grid_sparse_neighbour(g, k, p, 1));
}

double FD_Conv_DeCenter(int p, int k, const KovaVect *u, const GridSparse *g, double velocity) {
  if (!stencil_ok(p, k, u, g, 0, 0)) return kNaN;
  // velocity only selects the side and does not multiply the result. Zero and NaN take the left
  // neighbour.
  if (velocity > 0.0)
    return FD_Conv_Stencil_DeCenter(p, k, u, g, grid_sparse_neighbour(g, k, p, 1));
  return -FD_Conv_Stencil_DeCenter(p, k, u, g, grid_sparse_neighbour(g, k, p, 0));
}

// ================================================================ sampling and printing

int GridSparse_apply_function(const GridSparse *g, KovaVect *out, double (*f)(const KovaVect *)) {
  const int status = check_dir(0, g, out, out);
  if (status != 0) return status;
  if (f == nullptr) return fail("no function to sample\n");
  KovaVect *unit = kova_vect_create(g->dim);
  if (unit == nullptr) return MEMORY_ALLOCATION_FAILURE;
  // Starts after the boundary and leaves out[0] as it was. The samples are nodal values, so
  // Nodal_to_Hier has to follow before they are given to an operator.
  for (int p = 1; p < g->nb_points; p++) {
    for (int k = 0; k < g->dim; k++)
      unit->array[k] = grid_sparse_unit_coordinate(grid_sparse_index(g, p, k));
    out->array[p] = quorvel_pde_dim_boundary_eval_from_unit(f, g->box, unit);
  }
  kova_vect_free(&unit);
  return 0;
}

int GridSparse_fprint(FILE *file, const GridSparse *g, const KovaVect *values) {
  const int status = check_dir(0, g, values, values);
  if (status != 0) return status;
  if (file == nullptr) return fail("no file to print to\n");
  // One line per interior point in numbering order: its real coordinates, then its value as
  // stored, with no change of basis.
  for (int p = 1; p < g->nb_points; p++) {
    for (int k = 0; k < g->dim; k++)
      std::fprintf(file, "%7.4f ", GridSparse_real_value_at_points(g, k, p));
    std::fprintf(file, "%7.4f", values->array[p]);
    std::fprintf(file, "\n");
  }
  return 0;
}

// ================================================================ Laplacian

LaplacienSparseOperator *create_laplacien_sparse_operator(void) {
  // The zeroed pointers allow initialisation and release at once; the caller sets grid before
  // initialising.
  return static_cast<LaplacienSparseOperator *>(std::calloc(1, sizeof(LaplacienSparseOperator)));
}

int initialise_laplacien_sparse_operator(LaplacienSparseOperator *op) {
  if (op == nullptr || !grid_ready(op->grid)) return fail("sparse grid not built\n");
  // Releasing the old work vectors first makes a second call possible, for instance after grid was
  // replaced by one of another size.
  kova_vect_free(&op->work1);
  kova_vect_free(&op->work2);
  op->work1 = kova_vect_create_from_zero(op->grid->nb_points);
  op->work2 = kova_vect_create_from_zero(op->grid->nb_points);
  return (op->work1 == nullptr || op->work2 == nullptr) ? MEMORY_ALLOCATION_FAILURE : 0;
}

void laplacien_sparse_operator_free(LaplacienSparseOperator **op) {
  if (op == nullptr || *op == nullptr) return;
  kova_vect_free(&(*op)->work1);
  kova_vect_free(&(*op)->work2);
  // The operator owns its grid, so a grid must not be given to two operators or freed separately.
  GridSparse_free(&(*op)->grid);
  std::free(*op);
  *op = nullptr;
}

int GridSparse_apply_Laplacien(LaplacienSparseOperator *op, const KovaVect *x, KovaVect *y,
                               double a, double b) {
  if (!laplacien_ready(op)) return fail("Laplacian operator not initialised\n");
  const GridSparse *g = op->grid;
  if (!fits(x, g) || !fits(y, g)) return fail("vector shorter than the sparse grid\n");
  const int n = g->nb_points;
  double *w1 = op->work1->array, *w2 = op->work2->array;
  // Computes y = a * Laplacian(x) + b * y, one direction at a time, on hierarchical coefficients.
  // x must not be y, because it is read again after y has been changed.
  for (int k = 0; k < g->dim; k++) {
    hier_to_nodal(k, x->array, w1, g);
    w1[0] = 0.0;
    laplacian_dir(k, w1, w2, g);
    nodal_to_hier(k, w2, w1, g);
    // b may scale the old y only once. In dimension 2 the second pass must add to a * (first term)
    // + b * y; using b again would scale the first term as well.
    const double bk = k == 0 ? b : 1.0;
    // Entry 0 of w1 is zero here, so y[0] only gets multiplied by b.
    for (int p = 0; p < n; p++) y->array[p] = a * w1[p] + bk * y->array[p];
  }
  return 0;
}

int GridSparse_apply_Laplacien_PC(LaplacienSparseOperator *op, const KovaVect *x, KovaVect *y) {
  if (op == nullptr || !grid_ready(op->grid) || !fits(x, op->grid) || !fits(y, op->grid))
    return fail("vector shorter than the sparse grid\n");
  // The preconditioner is the identity, and the copy is skipped when both names mean the same
  // vector, where memcpy is not allowed.
  if (x != y)
    std::memcpy(y->array, x->array, sizeof(double) * static_cast<std::size_t>(op->grid->nb_points));
  return 0;
}

int GridSparse_Solve_Laplacien(LaplacienSparseOperator *op, const KovaVect *rhs, KovaVect *x) {
  if (!laplacien_ready(op)) return fail("Laplacian operator not initialised\n");
  if (!solve_sizes_ok(op->grid, rhs, x)) return fail("vector size differs from the sparse grid\n");
  SolveContext ctx{op, &laplacien_apply_cb, &laplacien_pc_cb, nullptr};
  // At most 100 iterations. x is passed on as the caller left it, whereas
  // GridSparse_Solve_Operator clears it. rhs[0] has to be 0, since the operator yields 0 there.
  return bicg_solve(&ctx, rhs, x, 100, 1e-6);
}

int GridSparse_Solve_Operator(void *op, const KovaVect *rhs, KovaVect *x, GridSparseApplyFunc apply,
                              GridSparsePrecondFunc preconditioner) {
  if (apply == nullptr || preconditioner == nullptr) return fail("no operator to solve with\n");
  if (rhs == nullptr || x == nullptr || rhs->size != x->size) return fail("vector sizes differ\n");
  // Clears x before rhs is used, so the two must be different vectors.
  kova_vect_set_zero(x);
  SolveContext ctx{op, apply, preconditioner, nullptr};
  return bicg_solve(&ctx, rhs, x, 200, 1e-6);
}

// ================================================================ heat

HeatSparseOperator *create_heat_sparse_operator(double sigma) {
  HeatSparseOperator *op =
      static_cast<HeatSparseOperator *>(std::calloc(1, sizeof(HeatSparseOperator)));
  if (op == nullptr) return nullptr;
  op->sigma = sigma;
  // Start value for direct calls of GridSparse_apply_heat; GridSparse_Solve_heat sets its own.
  op->theta = 1.0;
  return op;
}

int initialise_heat_sparse_operator(HeatSparseOperator *op) {
  if (op == nullptr || !grid_ready(op->grid)) return fail("sparse grid not built\n");
  // If one allocation fails, the vectors made before it stay with the operator and are released by
  // heat_sparse_operator_free.
  KovaVect **vs[] = {&op->precond, &op->work1, &op->work2};
  for (KovaVect **v : vs) {
    kova_vect_free(v);
    if ((*v = kova_vect_create_from_zero(op->grid->nb_points)) == nullptr)
      return MEMORY_ALLOCATION_FAILURE;
  }
  return GridSparse_preconditioner_heat_init(op);
}

int GridSparse_preconditioner_heat_init(HeatSparseOperator *op) {
  if (op == nullptr || !grid_ready(op->grid) || !fits(op->precond, op->grid))
    return fail("heat operator not initialised\n");
  // Ones make the preconditioner the identity on interior points. Entry 0 keeps the zero of its
  // creation, so the boundary entry of a preconditioned vector is 0.
  for (int p = 1; p < op->grid->nb_points; p++) op->precond->array[p] = 1.0;
  return 0;
}

void heat_sparse_operator_free(HeatSparseOperator **op) {
  if (op == nullptr || *op == nullptr) return;
  quorvel_pde_time_grid_free(&(*op)->time_grid);
  kova_vect_free(&(*op)->precond);
  kova_vect_free(&(*op)->work1);
  kova_vect_free(&(*op)->work2);
  // As with the Laplacian operator, grid belongs to the operator, and here time_grid does too.
  GridSparse_free(&(*op)->grid);
  std::free(*op);
  *op = nullptr;
}

int GridSparse_apply_heat(HeatSparseOperator *op, const KovaVect *x, KovaVect *y, double a,
                          double b) {
  if (!heat_ready(op)) return fail("heat operator not initialised\n");
  const GridSparse *g = op->grid;
  if (!fits(x, g) || !fits(y, g)) return fail("vector shorter than the sparse grid\n");
  const int n = g->nb_points;
  const double dt = quorvel_pde_time_grid_step(op->time_grid);
  // theta sets weight and sign of the diffusion: 0 leaves the identity, -1 gives x - 0.5 sigma^2
  // dt Laplacian(x). With a = 1, sigma = 0.2, dt = 0.01 and theta = -1, c is -0.0002.
  const double c = 0.5 * a * op->sigma * op->sigma * op->theta * dt;
  // The combination with the old y comes first and the Laplacian is added to it. x must be another
  // vector than y, or add_laplacian would read the changed values.
  for (int p = 0; p < n; p++) y->array[p] = a * x->array[p] + b * y->array[p];
  // With c = 0 the two transforms and the difference in each direction would add nothing, so they
  // are skipped.
  if (c != 0.0) add_laplacian(g, x->array, y->array, c, op->work1->array, op->work2->array);
  return 0;
}

int GridSparse_apply_heat_PC(HeatSparseOperator *op, const KovaVect *x, KovaVect *y) {
  if (op == nullptr || !grid_ready(op->grid) || !fits(op->precond, op->grid) ||
      !fits(x, op->grid) || !fits(y, op->grid))
    return fail("heat operator not initialised\n");
  for (int p = 0; p < op->grid->nb_points; p++) y->array[p] = op->precond->array[p] * x->array[p];
  return 0;
}

int GridSparse_Solve_heat(HeatSparseOperator *op, const KovaVect *u0, KovaVect *u) {
  if (!heat_ready(op)) return fail("heat operator not initialised\n");
  if (!solve_sizes_ok(op->grid, u0, u)) return fail("vector size differs from the sparse grid\n");
  // u is advanced in place from the initial coefficients; passing the same vector twice is allowed
  // and starts from its content.
  if (u != u0) std::memcpy(u->array, u0->array, sizeof(double) * static_cast<std::size_t>(u->size));
  KovaBicgSolver *solver = kova_bicg_solver_create(u0->size, 200, 1e-6);
  KovaVect *r = kova_vect_create_from_zero(u0->size);
  SolveContext ctx{op, &heat_apply_cb, &heat_pc_cb, kova_vect_create_from_zero(u0->size)};
  int status =
      (solver == nullptr || r == nullptr || ctx.scratch == nullptr) ? MEMORY_ALLOCATION_FAILURE : 0;
  quorvel_pde_time_start(op->time_grid);
  // One implicit step per interval of the time grid; the counter bounds the
  // loop even if the grid were altered on the way.
  const int steps = op->time_grid->times == nullptr ? 0 : op->time_grid->times->size - 1;
  // status is tested first, so that the time grid is not moved on after a failed step.
  for (int i = 0; status == 0 && i < steps && quorvel_pde_time_grid_increase(op->time_grid); i++) {
    // With theta = 0 the call below only copies u into r, the right-hand side; the scheme has no
    // explicit diffusion part.
    op->theta = 0.0;
    GridSparse_apply_heat(op, u, r, 1.0, 0.0);
    // Must be set before the solve, because heat_apply_cb reads theta at each product. The system
    // is then (I - 0.5 sigma^2 dt Laplacian) u = r, and theta is still -1 when the function
    // returns after a step.
    op->theta = -1.0;
    if (kova_bicg_solver_solve(&matvec_adapter, &ctx, &precond_adapter, &ctx, u, r, solver) != 0)
      status = COMPUTATION_FAILED;  // the solver has printed why it stopped
  }
  kova_bicg_solver_free(&solver);
  kova_vect_free(&r);
  kova_vect_free(&ctx.scratch);
  return status;
}
