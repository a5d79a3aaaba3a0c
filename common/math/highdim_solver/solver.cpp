/*
 * Advances values on a grid from one time level to the next with sparse matrices. Initialisation
 * sizes the vectors, sends each node's starting value to b1 or x1 and then lets the fillers build
 * the matrices. A step gets the new boundary values, computes x_next and exchanges pointers; Get
 * reads x and b back merged into one node sequence. The slice walker supplies that sequence for
 * filling, stepping and reading, so component numbers agree. The state field gates the calls: a
 * step needs matrices, while reading and rebuilding need only vectors.
 */
#include "common/math/highdim_solver/solver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/math/highdim_solver/sparse_solvers.h"

namespace {

// Last reached accuracy of the iterative solves, written by RTCAux.
double LastAccuracy = 0.0;

constexpr double StepAccuracy = 1e-6;
constexpr int BiCGSTABSteps = 20;
constexpr double Relaxation = 1.2;
constexpr uint64_t NodeLimit = 2147483647u;

// The number is a fixed literal from the caller, not the source position. No newline is added, so
// LibraryFailed can let the library's description continue the same line.
void Report(int line, const char *text) {
  std::fprintf(stderr, "ERROR in common/math/highdim_solver/solver(%d): %s", line, text);
}

// Reports a failure of the solver library when its error state is set.
bool LibraryFailed(int line) {
  if (LASResult() == LASOK) return false;
  Report(line, "Sparse solver, ");
  WriteLASErrDescr(stderr);
  return true;
}

// Zeroing matters because failure paths overlap: BuildMatrices cleans up after itself, then fail()
// in FDSolverInit destroys the same structs again. No stale pointers may remain in them.
void DestroyMatrices(FDSolver *s) {
  Q_Destr(&s->Ac);
  M_Destr(&s->Bc);
  Q_Destr(&s->An);
  M_Destr(&s->Bn);
  std::memset(&s->Ac, 0, sizeof s->Ac);
  std::memset(&s->An, 0, sizeof s->An);
  std::memset(&s->Bc, 0, sizeof s->Bc);
  std::memset(&s->Bn, 0, sizeof s->Bn);
}

void DestroyVectors(FDSolver *s) {
  V_Destr(&s->b1);
  V_Destr(&s->b2);
  V_Destr(&s->x1);
  V_Destr(&s->x2);
  std::memset(&s->x1, 0, sizeof s->x1);
  std::memset(&s->x2, 0, sizeof s->x2);
  std::memset(&s->b1, 0, sizeof s->b1);
  std::memset(&s->b2, 0, sizeof s->b2);
  s->x = s->x_next = s->b = s->b_next = nullptr;
}

// Fills an interior matrix A and a boundary matrix B row by row from a filler.
int InitCoMatrices(FDSolver *s, FDFiller *f, QMatrix *A, Matrix *B) {
  // A failure sets result, which also ends the row loop, and control still reaches finish and free
  // at the bottom. A missing init is accepted.
  int result = 0;
  if (f->init && f->init(s, f) != 0) {
    Report(223, "Cannot initialize CoMatrices filler.\n");
    result = 1;
  }
  const size_t rows = A->Dim;
  for (size_t i = 1; result == 0 && i <= rows; i++) {
    unsigned lenA = 0, lenB = 0;
    if (!f->next_row || f->next_row(s, f, &lenA, &lenB) != 0) {
      Report(236, "Cannot get current rows' lenght.\n");
      result = 1;
      break;
    }
    if (lenA > 0) {
      Q_SetLen(A, i, lenA);
      if (LibraryFailed(246)) {
        result = 1;
        break;
      }
    }
    if (lenB > 0) {
      M_SetLen(B, i, lenB);
      if (LibraryFailed(256)) {
        result = 1;
        break;
      }
    }
    // Every entry handed out goes to A or to B, and a surplus one is refused by
    // the library, so this loop ends after at most lenA + lenB + 1 calls.
    size_t inA = 0, inB = 0;
    while (inA < lenA || inB < lenB) {
      int column = 0, interior = 0;
      double value = 0.0;
      if (!f->next_elem || f->next_elem(s, f, &column, &value, &interior) != 0) {
        Report(267, "Unable to initialize A and B\n");
        result = 1;
        break;
      }
      if (interior) {
        // Row 5 with offset -1 gives column 4. The sum is signed, and one below 1 is passed as 0
        // instead of wrapping to a huge size_t.
        const long long c = static_cast<long long>(i) + column;
        Q_SetEntry(A, i, inA++, c > 0 ? static_cast<size_t>(c) : 0, value);
        if (LibraryFailed(277)) {
          result = 1;
          break;
        }
      } else {
        // Boundary columns arrive 0-based while vector components start at 1, so column 0 means
        // the first component of b.
        const long long c = static_cast<long long>(column) + 1;
        M_SetEntry(B, i, inB++, c > 0 ? static_cast<size_t>(c) : 0, value);
        if (LibraryFailed(290)) {
          result = 1;
          break;
        }
      }
    }
  }
  if (f->finish) f->finish(s, f);
  if (f->free) f->free(s, f);
  return result;
}

// Constructs and fills the four co-matrices; the line numbers name the
// construction failures of Ac, Bc, An, Bn. On failure none is left.
int BuildMatrices(FDSolver *s, FDFiller *current, FDFiller *next, const int lines[4]) {
  // The vectors must exist already, since their lengths give the matrix shapes. Matrix structs
  // must be zeroed on entry, as a failure on Ac already leads to destroying all four.
  const size_t I = s->x1.Dim, B = s->b1.Dim;
  Q_Constr(&s->Ac, "Ac", I, s->symmetric, ByRows, Persistent, 1);
  int failed = LibraryFailed(lines[0]);
  if (!failed) {
    M_Constr(&s->Bc, "Bc", I, B, ByRows, Persistent, 1);
    failed = LibraryFailed(lines[1]);
  }
  if (!failed) failed = InitCoMatrices(s, current, &s->Ac, &s->Bc);
  if (!failed) {
    Q_Constr(&s->An, "An", I, s->symmetric, ByRows, Persistent, 1);
    failed = LibraryFailed(lines[2]);
  }
  if (!failed) {
    M_Constr(&s->Bn, "Bn", I, B, ByRows, Persistent, 1);
    failed = LibraryFailed(lines[3]);
  }
  if (!failed) failed = InitCoMatrices(s, next, &s->An, &s->Bn);
  if (failed) DestroyMatrices(s);
  return failed ? 1 : 0;
}

void ResetGet(FDSolver *s) {
  FD_SLICE_WALKER_RESET(&s->get_walker, s->dims, nullptr, s->size);
  s->get_x_pos = s->get_b_pos = 1;
}

}  // namespace

// ---- Walker -------------------------------------------------------------------

void FD_SLICE_WALKER_RESET(FDSliceWalker *w, unsigned count, const unsigned *lower,
                           const unsigned *sizes) {
  w->count = count;
  w->lower = lower;
  w->sizes = sizes;
  for (unsigned d = 0; d < count; d++) w->index[d] = lower ? lower[d] : 0;
  // At the origin the last dimension keeps its 0 longest. The count test stops count - 1 from
  // wrapping below zero.
  w->lower_face = count > 0 ? count - 1 : 0;
  w->upper_face = 0;
}

// Works like an odometer: leading dimensions at their last value go back to the start, and the
// first one below it rises by one, so on 3 x 3 (2,0) is followed by (0,1). Start each pass with a
// reset, because the wrap after the last node does not return the face trackers to their starting
// dimensions.
void FD_SLICE_WALKER_UPDATE(FDSliceWalker *w, unsigned *edge, int *changed) {
  if (changed) *changed = 0;
  const unsigned n = w->count;
  if (n == 0) return;
  unsigned m = n - 1;  // the dimension increased (the last one after a full wrap)
  for (unsigned d = 0; d < n; d++) {
    const unsigned lo = w->lower ? w->lower[d] : 0;
    const unsigned last = lo + w->sizes[d] - 1;
    if (w->index[d] < last) {
      w->index[d]++;
      if (edge) edge[d] = w->index[d] == last ? 2 : 1;
      m = d;
      break;
    }
    w->index[d] = lo;
    if (edge) edge[d] = 0;
  }
  // The dimensions below m have just gone back to their start, and m - 1 will stay there longest.
  // A tracker above m is unaffected by this move, so it is kept.
  if (m > 0 && w->lower_face <= m) w->lower_face = m - 1;
  const unsigned u = w->upper_face;
  const unsigned ulast = (w->lower ? w->lower[u] : 0) + w->sizes[u] - 1;
  const unsigned mlast = (w->lower ? w->lower[m] : 0) + w->sizes[m] - 1;
  // The tracker moves only when its own dimension is off its last value and the one just raised
  // has reached it. On 3 x 3, (0,2) moves it from dimension 0 to 1, so (1,2) is still recognised
  // as boundary.
  if (w->index[u] != ulast && w->index[m] == mlast) w->upper_face = m;
  if (changed) *changed = 1;
}

int FDSliceWalkerOnBoundary(const FDSliceWalker *w) {
  return w->index[w->lower_face] == 0 || w->index[w->upper_face] == w->sizes[w->upper_face] - 1;
}

// ---- Stepper ------------------------------------------------------------------

void RTCAux(int, double rNorm, double bNorm, int) { LastAccuracy = rNorm / bNorm; }

double FDSolverLastAccuracy() { return LastAccuracy; }

int FDSolverInit(FDSolver *s, FDSolverVectorFiller *initial, FDFiller *current, FDFiller *next) {
  LASReset();
  s->state = 0;
  s->x = s->x_next = s->b = s->b_next = nullptr;
  std::memset(&s->Ac, 0, sizeof s->Ac);
  std::memset(&s->An, 0, sizeof s->An);
  std::memset(&s->Bc, 0, sizeof s->Bc);
  std::memset(&s->Bn, 0, sizeof s->Bn);
  std::memset(&s->x1, 0, sizeof s->x1);
  std::memset(&s->x2, 0, sizeof s->x2);
  std::memset(&s->b1, 0, sizeof s->b1);
  std::memset(&s->b2, 0, sizeof s->b2);
  // Set before the regular finish and free further down, so a later failure going through fail()
  // does not call them twice.
  bool initialCalled = false;
  auto fail = [&]() {
    if (initial && !initialCalled) {
      initialCalled = true;
      if (initial->finish) initial->finish(s, initial);
      if (initial->free) initial->free(s, initial);
    }
    DestroyMatrices(s);
    DestroyVectors(s);
    s->state = 0;
    return 1;
  };

  // 1-2. Strides and node counts.
  s->t = 0.0;
  const unsigned n = s->dims;
  bool shapeOk = n >= 2 && n <= FD_MAX_DIMS;
  for (unsigned d = 0; shapeOk && d < n; d++) shapeOk = s->size[d] >= 3;
  if (!shapeOk) {
    Report(385, "Grid needs 2 to 20 dimensions of at least 3 points each.\n");
    return fail();
  }
  s->inner_stride[0] = 1;
  s->bound_stride[0] = 0;
  uint64_t I = s->size[0] - 2, B = 2;
  for (unsigned d = 1; d < n; d++) {
    const uint64_t w = s->size[d];
    // A new dimension of w points repeats the old boundary nodes w times and puts each old
    // interior node on two end faces. For 4 x 5, I = 2 and B = 2 become B = 2*5 + 2*2 = 14 and I =
    // 2*3 = 6, together 20.
    const uint64_t nextB = B * w + 2 * I, nextI = I * (w - 2);
    if (nextB > NodeLimit || nextI > NodeLimit || nextB + nextI > NodeLimit) {
      Report(391, "Dimension sizes exceed machine limits.\n");
      return fail();
    }
    s->bound_stride[d] = static_cast<unsigned>(B);
    s->inner_stride[d] = static_cast<unsigned>(I);
    B = nextB;
    I = nextI;
  }

  // 3. Vectors.
  V_Constr(&s->x1, "x1", I, Persistent, 1);
  if (LibraryFailed(407)) return fail();
  V_Constr(&s->x2, "x2", I, Persistent, 1);
  if (LibraryFailed(410)) return fail();
  V_Constr(&s->b1, "b1", B, Persistent, 1);
  if (LibraryFailed(413)) return fail();
  V_Constr(&s->b2, "b2", B, Persistent, 1);
  if (LibraryFailed(416)) return fail();
  s->x = &s->x1;
  s->x_next = &s->x2;
  s->b = &s->b1;
  s->b_next = &s->b2;
  V_SetAllCmp(s->x_next, 0.0);
  V_SetAllCmp(s->b_next, 0.0);

  // 4-6. Initial condition over the full grid.
  if (!initial || (initial->init && initial->init(s, initial) != 0)) {
    Report(431, "Cannot initialize initial condition filler.\n");
    return fail();
  }
  if (!initial->next_elem) {
    Report(437, "No function to get next element for initial condition.\n");
    return fail();
  }
  {
    FDSliceWalker w;
    FD_SLICE_WALKER_RESET(&w, n, nullptr, s->size);
    size_t xi = 1, bi = 1;
    const uint64_t total = I + B;
    for (uint64_t node = 0; node < total; node++) {
      if (node > 0) FD_SLICE_WALKER_UPDATE(&w, nullptr, nullptr);
      double v = 0.0;
      if (initial->next_elem(s, initial, w.index, &v) != 0) {
        Report(445, "Cannot get next element for initial condition.\n");
        return fail();
      }
      if (FDSliceWalkerOnBoundary(&w)) {
        V_SetCmp(&s->b1, bi++, v);
        if (LibraryFailed(452)) return fail();
      } else {
        V_SetCmp(&s->x1, xi++, v);
        if (LibraryFailed(457)) return fail();
      }
    }
  }
  initialCalled = true;
  if (initial->finish) initial->finish(s, initial);
  if (initial->free) initial->free(s, initial);

  // 7-8. Read position and co-matrices.
  ResetGet(s);
  static const int lines[4] = {479, 482, 494, 497};
  if (!current || !next) {
    Report(223, "Cannot initialize CoMatrices filler.\n");
    return fail();
  }
  if (BuildMatrices(s, current, next, lines) != 0) return fail();

  // 9. Boundary filler.
  if (s->boundary_filler && s->boundary_filler->init &&
      s->boundary_filler->init(s, s->boundary_filler) != 0) {
    // The boundary filler comes last. If its init fails, its finish and free are not called; they
    // run only from FDSolverFree.
    Report(510, "Cannot initialize boundary filler.\n");
    return fail();
  }
  s->state = 2;
  return 0;
}

int FDSolverResetMatrices(FDSolver *s, FDFiller *current, FDFiller *next) {
  if (s->state < 1) {
    Report(320, "Solver is not initialized.\n");
    return 1;
  }
  LASReset();
  DestroyMatrices(s);
  // The state drops before the rebuild, so a failure leaves a solver that can still be read, freed
  // or given new matrices, but not stepped.
  s->state = 1;
  if (!current || !next) {
    Report(223, "Cannot initialize CoMatrices filler.\n");
    return 1;
  }
  static const int lines[4] = {325, 329, 342, 346};
  if (BuildMatrices(s, current, next, lines) != 0) return 1;
  s->state = 2;
  return 0;
}

int FDSolverStep(FDSolver *s) {
  if (s->state < 2) {
    Report(570, "Solver has no co-matrices to step with.\n");
    return 1;
  }
  LASReset();
  // Time moves first because the boundary filler may read t and has to see the level being
  // computed.
  s->t += s->dt;

  // Boundary values at the new time, one pass over the grid.
  FDSolverVectorFiller *bf = s->boundary_filler;
  {
    FDSliceWalker w;
    FD_SLICE_WALKER_RESET(&w, s->dims, nullptr, s->size);
    const size_t total = s->x->Dim + s->b->Dim;
    size_t bi = 1;
    for (size_t node = 0; node < total; node++) {
      if (node > 0) FD_SLICE_WALKER_UPDATE(&w, nullptr, nullptr);
      // Interior nodes are walked too, since the boundary nodes are found by stepping through the
      // whole sequence; bi counts boundary nodes alone.
      if (!FDSliceWalkerOnBoundary(&w)) continue;
      double v = 0.0;
      if (!bf || !bf->next_elem || bf->next_elem(s, bf, w.index, &v) != 0) {
        Report(200, "Cannot get next element for boundary condition.\n");
        Report(578, "Error getting next element for boundary.\n");
        return 1;
      }
      V_SetCmp(s->b_next, bi++, v);
      if (LibraryFailed(205)) {
        Report(578, "Error getting next element for boundary.\n");
        return 1;
      }
    }
  }

  SetRTCAccuracy(StepAccuracy);
  if (LibraryFailed(583)) return 1;
  SetRTCAuxProc(RTCAux);
  // After an earlier step x_next still holds an old level. The iterative solvers start from its
  // content, so it is cleared to a zero first guess.
  V_SetAllCmp(s->x_next, 0.0);
  if (LibraryFailed(588)) return 1;

  const auto needsFallback = []() { return LastAccuracy > StepAccuracy || LastAccuracy < 0.0; };
  const int gmresSteps = static_cast<int>(s->x_next->Dim);
  if (s->explicit_step) {
    // The products and their sum are Temporaries, and Asgn_VV exchanges the sum's array with that
    // of x_next instead of copying. This branch is tested first, so it wins when both step flags
    // are set.
    Asgn_VV(s->x_next, Add_VV(Mul_MV(&s->Bc, s->b), Mul_QV(&s->Ac, s->x)));
    if (LibraryFailed(595)) return 1;
  } else if (s->implicit_step) {
    BiCGSTABIter(&s->An, s->x_next, Sub_VV(s->x, Mul_MV(&s->Bn, s->b_next)), BiCGSTABSteps,
                 ILUPrecond, Relaxation);
    if (LibraryFailed(604)) return 1;
    if (needsFallback()) {
      // The right-hand side is formed again because the first was a Temporary handed to BiCGSTAB.
      // x_next is not cleared in between, so GMRES starts from what BiCGSTAB left there.
      GMRESIter(&s->An, s->x_next, Sub_VV(s->x, Mul_MV(&s->Bn, s->b_next)), gmresSteps, ILUPrecond,
                Relaxation);
      if (LibraryFailed(611)) return 1;
    }
  } else {
    BiCGSTABIter(
        &s->An, s->x_next,
        Add_VV(Mul_MV(&s->Bc, s->b), Sub_VV(Mul_QV(&s->Ac, s->x), Mul_MV(&s->Bn, s->b_next))),
        BiCGSTABSteps, ILUPrecond, Relaxation);
    if (LibraryFailed(624)) return 1;
    if (needsFallback()) {
      GMRESIter(
          &s->An, s->x_next,
          Add_VV(Mul_MV(&s->Bc, s->b), Sub_VV(Mul_QV(&s->Ac, s->x), Mul_MV(&s->Bn, s->b_next))),
          gmresSteps, ILUPrecond, Relaxation);
      if (LibraryFailed(633)) return 1;
    }
  }

  // Only pointers move, and only after success: a failed step leaves x and b on the old level. The
  // former current vectors become the next step's targets.
  Vector *tmp = s->x;
  s->x = s->x_next;
  s->x_next = tmp;
  tmp = s->b;
  s->b = s->b_next;
  s->b_next = tmp;
  ResetGet(s);
  return 0;
}

int FDSolverGet(FDSolver *s, double *value) {
  if (s->state < 1) {
    Report(650, "Solver is not initialized.\n");
    return 1;
  }
  // After I + B reads both counters are past their vectors. This test also keeps the walker from
  // being used after its wrap.
  if (s->get_x_pos > s->x->Dim && s->get_b_pos > s->b->Dim) {
    Report(658, "Get beyond problem size.\n");
    return 1;
  }
  if (FDSliceWalkerOnBoundary(&s->get_walker)) {
    *value = V_GetCmp(s->b, s->get_b_pos++);
    if (LibraryFailed(665)) return 1;
  } else {
    *value = V_GetCmp(s->x, s->get_x_pos++);
    if (LibraryFailed(672)) return 1;
  }
  FD_SLICE_WALKER_UPDATE(&s->get_walker, nullptr, nullptr);
  return 0;
}

void FDSolverFree(FDSolver *s) {
  // State 0 covers a failed init and a second call; then not even the boundary filler's callbacks
  // run.
  if (s->state < 1) return;
  FDSolverVectorFiller *bf = s->boundary_filler;
  if (bf && bf->finish) bf->finish(s, bf);
  if (bf && bf->free) bf->free(s, bf);
  DestroyVectors(s);
  DestroyMatrices(s);
  s->state = 0;
}
