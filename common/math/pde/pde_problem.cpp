/*
 * Marches a grid PDE through time in two phases, driven by pde_problem_solve. It builds the terms'
 * stencils, sets up a fresh solver, then for each phase sets the mode, rebuilds the matrices and
 * steps along the time axis. A step finds U_next from D_next * U_next = D_current * U_n + bc, with
 * no D_next in the explicit phase; bc gathers boundary values, source and integral term. The
 * matrices contain the time step and the mode's weights, so problem_solver_reset has to follow a
 * change of either. LastAccuracy and the library's settings and error state are shared between
 * solvers.
 */
#include "common/math/pde/pde_problem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/math/highdim_solver/sparse_solvers.h"

namespace {

// Last reached accuracy of this module's iterative solves.
double LastAccuracy = 0.0;

// Callback for the iterative solvers, registered in problem_solver_setup. It keeps the residual
// relative to the right-hand side, which problem_solver_step compares with the desired accuracy.
void ProblemRTCAux(int, double rNorm, double bNorm, int) { LastAccuracy = rNorm / bNorm; }

// Iteration limits: a short first attempt, then a longer one when the first misses the accuracy.
constexpr int FirstSolveSteps = 20;
constexpr int FallbackSteps = 100;
constexpr double Relaxation = 1.2;

// The library reports errors through a shared state instead of return values, so the code checks
// it after groups of calls.
bool LibraryOk() { return LASResult() == LASOK; }

// Unknowns are the product of the iterator spans of the one or two space axes: spans of 9 and 4
// give 36 equations.
int EquationCount(grid *g) {
  const int axes = g->n >= 2 ? 2 : 1;
  int n = 1;
  for (int a = 1; a <= axes; a++) n *= grid_iterator_span(g, a);
  return n;
}

// The Dirichlet value of the face a boundary node lies on (axes from 1 up,
// left before right); 0 on no face.
double FaceValue(boundary_description *bd, grid *g, grid_node *node) {
  const int axes = g->n >= 2 ? 2 : 1;
  for (int a = 1; a <= axes; a++) {
    if (grid_node_is_left_boundary(node, a)) return cps_function_evaluate(bd->left[a], node);
    if (grid_node_is_right_boundary(node, a)) return cps_function_evaluate(bd->right[a], node);
  }
  return 0.0;
}

// Builds D = I + sign * dt * (weighted operator at level, scheme) restricted to
// internal neighbours, one row per equation in walk order. Entries that no
// application reaches are left out of the row.
bool BuildMatrix(problem_solver *s, QMatrix *D, const char *name, int level, int scheme,
                 double sign) {
  // For a u_xx term with coefficient 1, dt 0.001 and space step 0.1, dt/h^2 is 0.1. The explicit
  // D_current row is then 0.8 on the diagonal and 0.1 beside it; the implicit D_next row is 1.1
  // and -0.05.
  pde_problem *p = s->problem;
  grid *g = p->g;
  pde *eq = p->equation;
  const int N = p->N;
  const double dt = g->step[0];
  Q_Constr(D, name, static_cast<size_t>(N), 0, ByRows, Persistent, 1);
  if (!LibraryOk()) return false;
  stencil_pattern pat;
  grid_node node;
  size_t row = 0;
  // The row bound keeps the walk from writing past the N rows the matrix was constructed with.
  for (grid_space_start(g); !grid_space_after(g) && row < static_cast<size_t>(N);
       grid_space_forth(g)) {
    row++;
    // Coefficients are evaluated at the time index current during the reset, and the resulting
    // entries serve every step until the next reset.
    grid_node_set(g, g->index[0], g->index[1], g->index[2], &node);
    // Slot 0 is the node itself, so it starts as the identity's diagonal entry. Rows and columns
    // count from 1.
    int col[9] = {static_cast<int>(row)};
    double val[9] = {1.0};
    bool used[9] = {true};
    for (int t = 0; t < eq->count; t++) {
      stencil *st = eq->terms[t]->st;
      if (!st) continue;
      stencil_apply_into(st, g, level, scheme, &node, &pat);
      for (int k = 0; k < 9; k++) {
        // Boundary neighbours have no column; problem_solver_step puts their share into bc.
        if (!pat.filled[k] || pat.slot[k].kind != STENCIL_APPLICATION_INTERNAL) continue;
        const double c = sign * pat.slot[k].value * dt;
        // Several terms can reach the same neighbour. Their contributions add up in one entry, so
        // a row never gets two entries for one slot.
        if (used[k] && val[k] != 0.0) {
          val[k] += c;
        } else {
          col[k] = pat.slot[k].order;
          val[k] = c;
          used[k] = true;
        }
      }
    }
    size_t len = 0;
    for (int k = 0; k < 9; k++) len += used[k];
    // The row length has to be set before the entries, which are numbered from 0 within the row.
    Q_SetLen(D, row, len);
    size_t e = 0;
    for (int k = 0; k < 9; k++)
      if (used[k]) Q_SetEntry(D, row, e++, static_cast<size_t>(col[k]), val[k]);
    if (!LibraryOk()) return false;
  }
  return true;
}

}  // namespace

// ---- Problem solver --------------------------------------------------------------------

int problem_solver_create(problem_solver **out) {
  *out = static_cast<problem_solver *>(std::calloc(1, sizeof(problem_solver)));
  return *out ? 0 : 1;
}

// Releases just what the built bits record, so it also works on a solver whose setup stopped
// early. The problem it points to is left alone.
int problem_solver_destroy(problem_solver **s) {
  if (!s || !*s) return 0;
  problem_solver *ps = *s;
  if (ps->built & 1) {
    V_Destr(&ps->U_n);
    V_Destr(&ps->U_next);
    V_Destr(&ps->bc);
  }
  if (ps->built & 2) Q_Destr(&ps->D_current);
  if (ps->built & 4) Q_Destr(&ps->D_next);
  std::free(ps);
  *s = nullptr;
  return 0;
}

// Only stores the mode. The matrices still belong to the old one until problem_solver_reset runs.
int problem_solver_set_mode(problem_solver *s, int mode) {
  s->mode = mode;
  return 0;
}

// Keeps algorithm and routine in step; an unknown code selects BiCGSTAB. It also undoes the switch
// to GMRES that a fallback leaves in routine.
int problem_solver_set_algorithm(problem_solver *s, int code) {
  switch (code) {
    case PROBLEM_SOLVER_CG:
      s->algorithm = code;
      s->routine = CGIter;
      break;
    case PROBLEM_SOLVER_GMRES:
      s->algorithm = code;
      s->routine = GMRESIter;
      break;
    default:
      s->algorithm = PROBLEM_SOLVER_BICGSTAB;
      s->routine = BiCGSTABIter;
      break;
  }
  return 0;
}

int problem_solver_set_correction_mode(problem_solver *s, int value) {
  s->correction_mode = value;
  return 0;
}

int problem_solver_setup(problem_solver *s, pde_problem *p) {
  s->problem = p;
  s->mode = PROBLEM_SOLVER_EXPLICIT;
  problem_solver_set_algorithm(s, PROBLEM_SOLVER_BICGSTAB);
  s->correction_mode = pde_has_integral_term(p->equation) || pde_has_source_term(p->equation)
                           ? PROBLEM_SOLVER_CORRECTED
                           : PROBLEM_SOLVER_UNCORRECTED;
  grid *g = p->g;
  // N is taken from the grid again here, so solving does not depend on an earlier
  // pde_problem_setup.
  p->N = EquationCount(g);
  if (p->N <= 0) return 1;
  // A repeated setup releases the old vectors before constructing new ones.
  if (s->built & 1) {
    V_Destr(&s->U_n);
    V_Destr(&s->U_next);
    V_Destr(&s->bc);
    s->built &= ~1;
  }
  const size_t N = static_cast<size_t>(p->N);
  V_Constr(&s->bc, "bc", N, Persistent, 1);
  V_Constr(&s->U_next, "U(n+1)", N, Persistent, 1);
  V_Constr(&s->U_n, "U(n)", N, Persistent, 1);
  // Marked before the error check, so that destroy also releases the vectors after a failure.
  s->built |= 1;
  V_SetAllCmp(&s->bc, 0.0);
  V_SetAllCmp(&s->U_next, 0.0);
  V_SetAllCmp(&s->U_n, 0.0);
  if (!LibraryOk()) return 1;
  grid_time_initial(g);
  grid_node node;
  // Fills U_n with the initial condition, taken at time index 0. Components count from 1, hence
  // the range test on the equation number.
  for (grid_space_start(g); !grid_space_after(g); grid_space_forth(g)) {
    grid_node_set(g, 0, g->index[1], g->index[2], &node);
    if (node.equation >= 1 && node.equation <= p->N)
      s->U_n.Cmp[node.equation] = boundary_description_evaluate(p->boundary, g, &node);
  }
  // These two settings belong to the library, not to this solver: the latest setup decides them
  // for later solves.
  SetRTCAccuracy(p->desired_accuracy);
  SetRTCAuxProc(ProblemRTCAux);
  return 0;
}

// Rebuilds the matrices for the current mode and time step. Explicit mode needs D_current alone,
// with full weight on the current level; implicit mode splits the weight in halves between
// D_current and D_next.
int problem_solver_reset(problem_solver *s) {
  if (s->built & 4) {
    Q_Destr(&s->D_next);
    s->built &= ~4;
  }
  if (s->built & 2) {
    Q_Destr(&s->D_current);
    s->built &= ~2;
  }
  int scheme = 0;
  if (s->mode == PROBLEM_SOLVER_IMPLICIT) {
    // The bit is set before the build, so a partly built matrix is still destroyed later.
    s->built |= 4;
    if (!BuildMatrix(s, &s->D_next, "D_next", 1, 1, -1.0)) return 1;
    scheme = 1;
  }
  s->built |= 2;
  return BuildMatrix(s, &s->D_current, "D_current", 0, scheme, 1.0) ? 0 : 1;
}

// Moves U_n from time index n - 1 to n, where n is the grid's current index; the caller advances
// the time axis afterwards. It refuses to run without the matrices its mode needs.
int problem_solver_step(problem_solver *s) {
  pde_problem *p = s->problem;
  grid *g = p->g;
  pde *eq = p->equation;
  const bool explicitMode = s->mode == PROBLEM_SOLVER_EXPLICIT;
  if (!(s->built & 2) || (!explicitMode && !(s->built & 4))) return 1;
  // Counted before fromInitial is computed, so the first step sees 1. After four explicit steps
  // the first implicit one sees 5 and uses face values even at index 0.
  s->step_count++;
  const double dt = g->step[0];
  V_SetAllCmp(&s->bc, 0.0);
  if (!LibraryOk()) return 1;
  double *bc = s->bc.Cmp;
  // The step goes from time index n - 1 to n. The initial condition stands for
  // the boundary values at index 0 only on the march's first step: after the
  // implicit tuner restarts the time axis, index 0 is a boundary time.
  const int n = g->index[0];
  const bool fromInitial = n - 1 == 0 && s->step_count == 1;
  stencil_pattern pat;
  grid_node cur, next, nb;
  for (grid_space_start(g); !grid_space_after(g); grid_space_forth(g)) {
    grid_node_set(g, n - 1, g->index[1], g->index[2], &cur);
    grid_node_set(g, n, g->index[1], g->index[2], &next);
    const int k = cur.equation;
    if (k < 1 || k > p->N) continue;
    // The search for boundary neighbours is confined to guard nodes; other nodes get only source
    // and integral terms.
    if (grid_node_is_guard(&cur)) {
      for (int t = 0; t < eq->count; t++) {
        stencil *st = eq->terms[t]->st;
        if (!st) continue;
        // Must use the same level and scheme as D_current, since this adds the boundary entries
        // left out of that matrix.
        stencil_apply_into(st, g, 0, explicitMode ? 0 : 1, &cur, &pat);
        for (int type = 0; type < 9; type++) {
          if (!pat.filled[type] || pat.slot[type].kind != STENCIL_APPLICATION_BOUNDARY) continue;
          grid_node_neighbour_set(g, type, &cur, &nb);
          const double gv = fromInitial ? boundary_description_evaluate(p->boundary, g, &nb)
                                        : FaceValue(p->boundary, g, &nb);
          bc[k] += dt * pat.slot[type].value * gv;
        }
        if (explicitMode) continue;
        // The boundary entries left out of D_next. They are known values moved to the right-hand
        // side, so they enter with a plus although D_next has a minus.
        stencil_apply_into(st, g, 1, 1, &next, &pat);
        for (int type = 0; type < 9; type++) {
          if (!pat.filled[type] || pat.slot[type].kind != STENCIL_APPLICATION_BOUNDARY) continue;
          grid_node_neighbour_set(g, type, &next, &nb);
          bc[k] += dt * pat.slot[type].value * FaceValue(p->boundary, g, &nb);
        }
      }
    }
    // The source is averaged over both ends of the step in either mode: with dt 0.01 and values 2
    // and 4, bc gains 0.03.
    if (eq->source)
      bc[k] += 0.5 * dt *
               (cps_function_evaluate(eq->source, &cur) + cps_function_evaluate(eq->source, &next));
    // The integral uses the known U_n, so it stays out of the matrices even in implicit steps.
    if (eq->integral) bc[k] += dt * pde_integral_term_evaluate(eq->integral, &cur, &s->U_n);
  }

  if (explicitMode) {
    Asgn_VV(&s->U_next, Add_VV(Mul_QV(&s->D_current, &s->U_n), &s->bc));
  } else {
    // U_next is also the starting guess, which is zero here because setup and the end of each step
    // clear it.
    s->routine(&s->D_next, &s->U_next, Add_VV(Mul_QV(&s->D_current, &s->U_n), &s->bc),
               FirstSolveSteps, SSORPrecond, Relaxation);
    if (s->algorithm != PROBLEM_SOLVER_GMRES && LibraryOk() &&
        (LastAccuracy < 0.0 || LastAccuracy > p->desired_accuracy)) {
      // The switch lasts for later steps too, until problem_solver_set_algorithm is called. As
      // algorithm keeps its old code, the accuracy test and the longer second solve remain active.
      // This solve starts from what the first one left in U_next.
      s->routine = GMRESIter;
      GMRESIter(&s->D_next, &s->U_next, Add_VV(Mul_QV(&s->D_current, &s->U_n), &s->bc),
                FallbackSteps, SSORPrecond, Relaxation);
    }
  }
  if (!LibraryOk()) return 1;
  Asgn_VV(&s->U_n, &s->U_next);
  V_SetAllCmp(&s->U_next, 0.0);
  return LibraryOk() ? 0 : 1;
}

int problem_solver_get_solution_element(problem_solver *s, int equation, double *out) {
  // The vector keeps a scale factor apart from its raw components, so a reading has to multiply
  // the two. Equations run from 1 to Dim.
  if (!(s->built & 1) || equation < 1 || static_cast<size_t>(equation) > s->U_n.Dim) return 1;
  *out = s->U_n.Factor * s->U_n.Cmp[equation];
  return 0;
}

// ---- Problem -----------------------------------------------------------------------------

int pde_problem_create(pde_problem **out) {
  *out = static_cast<pde_problem *>(std::calloc(1, sizeof(pde_problem)));
  return *out ? 0 : 1;
}

// The problem owns the equation, boundary and grid given to its setters, and releases them here
// along with the solver.
int pde_problem_destroy(pde_problem **p) {
  if (!p || !*p) return 0;
  pde_destroy(&(*p)->equation);
  boundary_description_destroy(&(*p)->boundary);
  grid_destroy(&(*p)->g);
  problem_solver_destroy(&(*p)->solver);
  std::free(*p);
  *p = nullptr;
  return 0;
}

int pde_problem_set_desired_accuracy(pde_problem *p, double accuracy) {
  p->desired_accuracy = accuracy;
  return 0;
}
int pde_problem_set_equation(pde_problem *p, pde *equation) {
  p->equation = equation;
  return 0;
}
int pde_problem_set_grid(pde_problem *p, grid *g) {
  p->g = g;
  return 0;
}
int pde_problem_set_boundary(pde_problem *p, boundary_description *bd) {
  p->boundary = bd;
  return 0;
}
int pde_problem_set_plotting(pde_problem *p, int plotting) {
  p->plotting = plotting;
  return 0;
}

// Clearing the whole buffer first supplies the terminator. A null name gives an empty one.
int pde_problem_set_plotfile(pde_problem *p, const char *name) {
  const size_t len = name ? std::strlen(name) : 0;
  if (len >= sizeof p->plotfile) return 1;
  std::memset(p->plotfile, 0, sizeof p->plotfile);
  if (len) std::memcpy(p->plotfile, name, len);
  return 0;
}

int pde_problem_setup(pde_problem *p) {
  if (!p->g) return 1;
  p->N = EquationCount(p->g);
  return p->N > 0 ? 0 : 1;
}

int pde_problem_solve(pde_problem *p) {
  // Clears the error state of an earlier solve, which would otherwise make the first check fail.
  LASReset();
  if (!p->g || !p->equation || !p->boundary) return 1;
  grid *g = p->g;
  // Stencils come first because BuildMatrix and the boundary part of a step skip terms without
  // one.
  for (int t = 0; t < p->equation->count; t++)
    if (pde_term_create_stencil(p->equation->terms[t], g) != 0) return 1;
  // A new solver starts with step_count 0 and the initial condition, so a problem can be solved
  // again.
  problem_solver_destroy(&p->solver);
  if (problem_solver_create(&p->solver) != 0) return 1;
  problem_solver *s = p->solver;
  if (problem_solver_setup(s, p) != 0) return 1;
  problem_solver_set_mode(s, PROBLEM_SOLVER_EXPLICIT);
  // The tuner runs before the reset, so that the matrices are built from the grid as tuned.
  if (g->tuner) grid_tuner_apply(g->tuner, 1, g);
  if (problem_solver_reset(s) != 0) return 1;
  grid_time_start(g);
  // A limit of 0 skips the explicit phase, and the first implicit step then takes its boundary
  // values from the initial condition.
  while (!grid_time_after(g) && s->step_count < p->start_step_limit) {
    if (problem_solver_step(s) != 0) return 1;
    grid_time_forth(g);
  }
  // U_n and step_count carry over: the implicit phase continues from the explicit result.
  problem_solver_set_mode(s, PROBLEM_SOLVER_IMPLICIT);
  problem_solver_set_algorithm(s, PROBLEM_SOLVER_BICGSTAB);
  if (g->tuner) grid_tuner_apply(g->tuner, 2, g);
  if (problem_solver_reset(s) != 0) return 1;
  grid_time_start(g);
  while (!grid_time_after(g)) {
    if (problem_solver_step(s) != 0) return 1;
    grid_time_forth(g);
  }
  return 0;
}

int pde_problem_get_solution(pde_problem *p, double *out) {
  if (!p->solver || !p->g) return 1;
  grid_node node;
  grid_node_set(p->g, p->g->focus_index[0], p->g->focus_index[1], p->g->focus_index[2], &node);
  return problem_solver_get_solution_element(p->solver, node.equation, out);
}

// Combines the solutions of the equations numbered just below and above the focus node's: their
// mean plus half their central difference. With 1 and 3 and a step of 0.5 this is 2 + 2 / 2 = 3.
// The first and last equations lack a neighbour and return 1.
int pde_problem_get_delta_x(pde_problem *p, double *out) {
  if (!p->solver || !p->g) return 1;
  grid_node node;
  grid_node_set(p->g, p->g->focus_index[0], p->g->focus_index[1], p->g->focus_index[2], &node);
  double um = 0.0, up = 0.0;
  if (node.equation < 1 ||
      problem_solver_get_solution_element(p->solver, node.equation - 1, &um) != 0 ||
      problem_solver_get_solution_element(p->solver, node.equation + 1, &up) != 0)
    return 1;
  *out = (up + um) / 2.0 + (up - um) / (4.0 * p->g->step[1]);
  return 0;
}

int pde_problem_plot_solution(pde_problem *p) {
  if (!p->solver || !p->g || !p->boundary) return 1;
  // The step count is part of the name: "plot" after 12 steps gives plot_12.dat. An existing file
  // of that name is overwritten.
  const std::string name =
      std::string(p->plotfile) + "_" + std::to_string(p->solver->step_count) + ".dat";
  FILE *f = std::fopen(name.c_str(), "w+");
  if (!f) return 1;
  grid *g = p->g;
  const int ticks2 = g->n >= 2 ? g->ticks[2] : 1;
  grid_node node;
  for (int i = 0; i < g->ticks[1]; i++) {
    for (int j = 0; j < ticks2; j++) {
      grid_node_set(g, g->index[0], i, j, &node);
      // Stays 0 in the output when the node has no valid equation number.
      double v = 0.0;
      if (grid_node_is_boundary(&node))
        v = boundary_description_evaluate(p->boundary, g, &node);
      else
        problem_solver_get_solution_element(p->solver, node.equation, &v);
      std::fprintf(f, "%.4f %.4f %.4f\n", node.space[1], node.space[2], v);
    }
    // A blank line closes the block of each axis 1 position.
    std::fputs("\n", f);
  }
  std::fclose(f);
  return 0;
}
