// Operator rows of the finite-difference time stepper (solver.h): an FDFiller
// built on an equation given node by node as the coefficients of a fixed
// stencil.
//
// The stencil of an interior node is its centre, its two neighbours along each
// dimension d (first-order entries (d, s), side s = 0 minus, 1 plus) and the
// four diagonal neighbours of each pair of dimensions k < j (cross entries
// (j, sj, k, s): displaced by sj along j and by s along k). The equation author
// gives two callbacks:
//   define(jam, user_data)   once per filling, after the pattern is cleared:
//                            declares the entries in use (FDOperatorJamUseL1,
//                            FDOperatorJamUseL2, has_centre) and returns 0;
//   apply(solver, jam, node, user_data)  once per interior node (full-grid
//                            index, entry d in 1 ... size(d) - 2) with centre,
//                            L1v and L2v cleared: adds the node's coefficients
//                            at L1v[FDOperatorJamL1Index(d, s)] and
//                            L2v[FDOperatorJamL2Index(j, sj, k, s)].
// An entry whose neighbour is interior goes to the interior matrix, one whose
// neighbour is a boundary node to the boundary matrix; entries not declared are
// skipped whatever apply wrote for them.
//
// Pattern buffers: L1 holds an unsigned count and 2n flag bytes (flag 2d + s);
// L2 holds an unsigned total count and, for j = 1 ... n-1 and sj = 0, 1, a block
// of an unsigned count and 2j flag bytes (flag 2k + s). Counts are stored
// unaligned; use the functions below rather than writing them by hand.
//
// Failures write "ERROR in common/math/highdim_solver/operators(<n>): <text>"
// on the standard error stream and return 1.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_OPERATORS_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_OPERATORS_H

#include "common/math/highdim_solver/solver.h"

struct FDOperatorJam;

typedef int (*FDEquationDefineProc)(FDOperatorJam *jam, void *user_data);
typedef int (*FDEquationApplyProc)(FDSolver *solver, FDOperatorJam *jam, const unsigned *node,
                                   void *user_data);

struct FDOperatorJam {
  unsigned dims;
  unsigned char has_centre;    // the row has a diagonal entry
  unsigned char *L1;           // first-order pattern
  unsigned char *L2;           // cross pattern
  double centre;               // diagonal coefficient of the current row
  double *L1v;                 // 2n first-order coefficients
  double *L2v;                 // 2n(n-1) cross coefficients
  unsigned edge[FD_MAX_DIMS];  // per dimension: 0 minus neighbour is boundary, 2 plus neighbour, 1
                               // neither
  FDSliceWalker walker;        // over the interior nodes
  unsigned lower[FD_MAX_DIMS];
  unsigned inner_size[FD_MAX_DIMS];
  unsigned full_stride[FD_MAX_DIMS];
  unsigned row_interior, row_boundary;       // lengths of the current row
  int cur_j, cur_code_j, cur_k, cur_code_k;  // next stencil position (cur_j < 0: walk ended)
  int first_row;
  FDEquationDefineProc define;
  FDEquationApplyProc apply;
  void *user_data;
};

// Positions of the coefficients in L1v and L2v.
inline unsigned FDOperatorJamL1Index(unsigned d, unsigned s) { return 2 * d + s; }
inline unsigned FDOperatorJamL2Index(unsigned j, unsigned sj, unsigned k, unsigned s) {
  return 2 * j * (j - 1) + 2 * j * sj + 2 * k + s;
}

// Declares a first-order entry (d < n, s in 0, 1) / a cross entry (k < j < n),
// keeping the counts; declaring an entry twice counts it once.
void FDOperatorJamUseL1(FDOperatorJam *jam, unsigned d, unsigned s);
void FDOperatorJamUseL2(FDOperatorJam *jam, unsigned j, unsigned sj, unsigned k, unsigned s);
int FDOperatorJamL1Flag(const FDOperatorJam *jam, unsigned d, unsigned s);
int FDOperatorJamL2Flag(const FDOperatorJam *jam, unsigned j, unsigned sj, unsigned k, unsigned s);
unsigned FDOperatorJamL1Count(const FDOperatorJam *jam);
unsigned FDOperatorJamL2Total(const FDOperatorJam *jam);
unsigned FDOperatorJamL2BlockCount(const FDOperatorJam *jam, unsigned j, unsigned sj);

// Makes the filler build its rows through the jam with these callbacks.
void FDOperatorJamCoMatricesFillerSet(FDFiller *filler, FDOperatorJam *jam,
                                      FDEquationDefineProc define, FDEquationApplyProc apply,
                                      void *user_data);
// Obtains and clears the four buffers for n dimensions (2 ... 20).
int FDOperatorJamInit(FDOperatorJam *jam, unsigned n);
void FDOperatorJamFree(FDOperatorJam *jam);
// Lengths of the current row in the interior and the boundary matrix.
int FDOperatorJamGetRowSizes(FDOperatorJam *jam, unsigned *interior_len, unsigned *boundary_len);

// The filler's callbacks (reached through an FDFiller).
int filler_init(FDSolver *solver, FDFiller *filler);
int filler_next_row(FDSolver *solver, FDFiller *filler, unsigned *interior_len,
                    unsigned *boundary_len);
int filler_next_elem(FDSolver *solver, FDFiller *filler, int *column, double *value,
                     int *in_interior);
int filler_free(FDSolver *solver, FDFiller *filler);

#endif
