/*
 * Turns an equation's stencil into matrix rows for a filler, splitting them between an interior
 * and a boundary matrix. filler_init obtains the buffers, puts the walker on the first interior
 * node and lets define mark the pattern. filler_next_row then moves from node to node, works out
 * the row lengths and has apply write the coefficients, and filler_next_elem hands out the entries
 * along a cursor kept in the jam. Lengths and entries come from the same flags and edge codes,
 * which must not change while a row is being read.
 */
#include "common/math/highdim_solver/operators.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Report(int line, const char *text) {
  std::fprintf(stderr, "ERROR in common/math/highdim_solver/operators(%d): %s", line, text);
}

// Copies bytewise because counts can be unaligned: with a 4-byte unsigned, block (1, 1) of L2
// starts at byte 10.
unsigned GetCount(const unsigned char *p) {
  unsigned v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void SetCount(unsigned char *p, unsigned v) { std::memcpy(p, &v, sizeof v); }

constexpr size_t CountBytes = sizeof(unsigned);

size_t L1Bytes(unsigned n) { return CountBytes + 2 * n; }
size_t L2Bytes(unsigned n) { return CountBytes + (2 * n - 2) * (CountBytes + n); }

// Byte offset of block (j, sj) of L2.
size_t L2Block(unsigned j, unsigned sj) {
  // The blocks before those of j hold 2(j - 1) counts and 2j(j - 1) flags. With 4-byte counts,
  // block (2, 1) starts at 4 + 8 + 4 + 8 = 24 and ends at 32, which is L2Bytes(3).
  return CountBytes + (j - 1) * 2 * CountBytes + static_cast<size_t>(2) * j * (j - 1) +
         sj * (CountBytes + 2 * j);
}

size_t L1Flag(unsigned d, unsigned s) { return CountBytes + 2 * d + s; }
size_t L2Flag(unsigned j, unsigned sj, unsigned k, unsigned s) {
  return L2Block(j, sj) + CountBytes + 2 * k + s;
}

// Sets every count from the flags, so that the row lengths always agree with
// the entries the walk finds.
void RecountPattern(FDOperatorJam *jam) {
  const unsigned n = jam->dims;
  unsigned c1 = 0;
  for (unsigned f = 0; f < 2 * n; f++) {
    // define may have written any nonzero byte; as 0 or 1 the flags can be summed into entry
    // counts.
    jam->L1[CountBytes + f] = jam->L1[CountBytes + f] ? 1 : 0;
    c1 += jam->L1[CountBytes + f];
  }
  SetCount(jam->L1, c1);
  unsigned total = 0;
  for (unsigned j = 1; j < n; j++)
    for (unsigned sj = 0; sj < 2; sj++) {
      unsigned char *b = jam->L2 + L2Block(j, sj);
      unsigned c = 0;
      for (unsigned f = 0; f < 2 * j; f++) {
        b[CountBytes + f] = b[CountBytes + f] ? 1 : 0;
        c += b[CountBytes + f];
      }
      SetCount(b, c);
      total += c;
    }
  SetCount(jam->L2, total);
  jam->has_centre = jam->has_centre ? 1 : 0;
}

// Moves the row cursor to the stencil position after the current one:
// minus side of every outer dimension from n-1 down, (0, minus), the centre,
// then the plus side in the same order, (0, plus) last.
void Advance(FDOperatorJam *jam) {
  // For n = 2 the walk is (1-, 0-), (1-), (1-, 0+), (0-), centre, (1+, 0-), (1+), (1+, 0+), (0+),
  // which is 2n^2 + 1 = 9 positions.
  const int n = static_cast<int>(jam->dims);
  int &j = jam->cur_j, &cj = jam->cur_code_j, &k = jam->cur_k, &ck = jam->cur_code_k;
  if (j < 0) return;
  if (cj == 1) {  // centre -> plus side
    j = n - 1;
    cj = 2;
    k = n - 2;
    ck = 0;
    return;
  }
  if (j == 0) {  // first-order position of dimension 0 ends a side
    if (cj == 0) {
      cj = 1;
      ck = 1;
    } else {
      j = -1;
    }
    return;
  }
  if (ck == 0) {
    if (k > 0) {
      k--;
    } else {
      ck = 1;  // first-order position (j, side)
    }
  } else if (ck == 1) {
    k = j - 1;
    ck = 2;
  } else if (k > 0) {
    k--;
  } else if (j > 1) {
    j--;
    k = j - 1;
    ck = 0;
  } else {
    j = 0;
    ck = 1;
  }
}

// Place of a boundary node in the boundary vector: node is the row's index
// with the displacements cj - 1 along j and ck - 1 along k (k < 0: none).
unsigned BoundaryPlace(const FDSolver *s, const FDOperatorJam *jam, int j, int cj, int k, int ck) {
  const unsigned n = jam->dims;
  bool onFace = false;
  unsigned sum = 0;
  // Counts the boundary nodes that precede this one, outermost dimension first. Until a face is
  // met, slice 0 of dimension d is all boundary and takes full_stride[d] places, and later slices
  // take bound_stride[d]. On a 4 x 4 grid the minus neighbour along 0 of node (1, 1) gets 4 from d
  // = 1 and 0 from d = 0, so its place is 4, right after the first line.
  for (unsigned d = n; d-- > 0;) {
    long long c = jam->walker.index[d];
    if (static_cast<int>(d) == j) c += cj - 1;
    if (static_cast<int>(d) == k) c += ck - 1;
    const unsigned coord = static_cast<unsigned>(c);
    if (onFace) {
      sum += coord * jam->full_stride[d];
    } else {
      if (coord == 1)
        sum += jam->full_stride[d];
      else if (coord > 1)
        sum += jam->full_stride[d] + (coord - 1) * s->bound_stride[d];
      // The displaced coordinate lies on a face, so the remaining lower dimensions span boundary
      // nodes only and plain full-grid strides apply. The slice of d itself still counts in
      // boundary numbering, hence the test after the sum.
      if ((static_cast<int>(d) == j && static_cast<unsigned>(cj) == jam->edge[d]) ||
          (static_cast<int>(d) == k && static_cast<unsigned>(ck) == jam->edge[d]))
        onFace = true;
    }
  }
  return sum;
}

}  // namespace

void FDOperatorJamUseL1(FDOperatorJam *jam, unsigned d, unsigned s) {
  if (d >= jam->dims || s > 1) return;
  unsigned char &f = jam->L1[L1Flag(d, s)];
  if (f) return;
  f = 1;
  SetCount(jam->L1, GetCount(jam->L1) + 1);
}

void FDOperatorJamUseL2(FDOperatorJam *jam, unsigned j, unsigned sj, unsigned k, unsigned s) {
  if (j >= jam->dims || k >= j || sj > 1 || s > 1) return;
  unsigned char &f = jam->L2[L2Flag(j, sj, k, s)];
  if (f) return;
  f = 1;
  unsigned char *b = jam->L2 + L2Block(j, sj);
  SetCount(b, GetCount(b) + 1);
  SetCount(jam->L2, GetCount(jam->L2) + 1);
}

int FDOperatorJamL1Flag(const FDOperatorJam *jam, unsigned d, unsigned s) {
  return jam->L1[L1Flag(d, s)] != 0;
}

int FDOperatorJamL2Flag(const FDOperatorJam *jam, unsigned j, unsigned sj, unsigned k, unsigned s) {
  return jam->L2[L2Flag(j, sj, k, s)] != 0;
}

unsigned FDOperatorJamL1Count(const FDOperatorJam *jam) { return GetCount(jam->L1); }
unsigned FDOperatorJamL2Total(const FDOperatorJam *jam) { return GetCount(jam->L2); }
unsigned FDOperatorJamL2BlockCount(const FDOperatorJam *jam, unsigned j, unsigned sj) {
  return GetCount(jam->L2 + L2Block(j, sj));
}

void FDOperatorJamCoMatricesFillerSet(FDFiller *filler, FDOperatorJam *jam,
                                      FDEquationDefineProc define, FDEquationApplyProc apply,
                                      void *user_data) {
  filler->init = filler_init;
  filler->next_row = filler_next_row;
  filler->next_elem = filler_next_elem;
  filler->finish = nullptr;
  filler->free = filler_free;
  filler->data = jam;
  jam->define = define;
  jam->apply = apply;
  jam->user_data = user_data;
}

// Overwrites the buffer pointers without freeing them, so a jam that holds buffers must go through
// FDOperatorJamFree first. Nulling them up front lets that function clean up after a partial
// allocation.
int FDOperatorJamInit(FDOperatorJam *jam, unsigned n) {
  jam->L1 = jam->L2 = nullptr;
  jam->L1v = jam->L2v = nullptr;
  if (n < 2 || n > FD_MAX_DIMS) {
    Report(28, "Operator rows need 2 to 20 dimensions.\n");
    return 1;
  }
  jam->L2 = static_cast<unsigned char *>(std::calloc(L2Bytes(n), 1));
  if (!jam->L2) {
    Report(34, "Can't allocate memory for buffer L2 of OperatorJam");
    return 1;
  }
  jam->L1 = static_cast<unsigned char *>(std::calloc(L1Bytes(n), 1));
  if (!jam->L1) {
    Report(42, "Can't allocate memory for buffer L1 of OperatorJam");
    FDOperatorJamFree(jam);
    return 1;
  }
  jam->L2v = static_cast<double *>(std::calloc(static_cast<size_t>(2 * n - 2) * n, sizeof(double)));
  if (!jam->L2v) {
    Report(50, "Can't allocate memory for buffer L2v of OperatorJam");
    FDOperatorJamFree(jam);
    return 1;
  }
  jam->L1v = static_cast<double *>(std::calloc(2 * n, sizeof(double)));
  if (!jam->L1v) {
    Report(58, "Can't allocate memory for buffer L1v of OperatorJam");
    FDOperatorJamFree(jam);
    return 1;
  }
  jam->has_centre = 0;
  jam->centre = 0.0;
  jam->dims = n;
  // Code 0 in every dimension describes node (1, ..., 1), where the walk starts; the first row
  // uses it before any walker update.
  for (unsigned d = 0; d < n; d++) jam->edge[d] = 0;
  return 0;
}

void FDOperatorJamFree(FDOperatorJam *jam) {
  std::free(jam->L2);
  std::free(jam->L1);
  std::free(jam->L2v);
  std::free(jam->L1v);
  jam->L1 = jam->L2 = nullptr;
  jam->L1v = jam->L2v = nullptr;
}

// Counts the boundary entries and takes the rest of the pattern as interior. Edge codes 0 and 2
// halve to sides 0 and 1. For n = 2 and a full pattern at node (1, 1), 2 first-order entries, 2
// from block (1, 0) and 1 from block (1, 1) give b = 5, leaving 9 - 5 = 4.
int FDOperatorJamGetRowSizes(FDOperatorJam *jam, unsigned *interior_len, unsigned *boundary_len) {
  const unsigned n = jam->dims;
  const unsigned *e = jam->edge;
  unsigned b = 0;
  for (unsigned d = 0; d < n; d++)
    if (e[d] != 1) b += jam->L1[L1Flag(d, e[d] / 2)];
  for (unsigned j = 1; j < n; j++) {
    if (e[j] != 1) {
      // A step across the face of j lands on the boundary whatever k does, so the block's count is
      // enough; on the other side only the displacement along k can reach the boundary.
      b += GetCount(jam->L2 + L2Block(j, e[j] / 2));
      const unsigned other = 1 - e[j] / 2;
      for (unsigned k = 0; k < j; k++)
        if (e[k] != 1) b += jam->L2[L2Flag(j, other, k, e[k] / 2)];
    } else {
      for (unsigned sj = 0; sj < 2; sj++)
        for (unsigned k = 0; k < j; k++)
          if (e[k] != 1) b += jam->L2[L2Flag(j, sj, k, e[k] / 2)];
    }
  }
  *boundary_len = b;
  *interior_len = GetCount(jam->L2) + GetCount(jam->L1) + jam->has_centre - b;
  return 0;
}

int filler_init(FDSolver *solver, FDFiller *filler) {
  FDOperatorJam *jam = static_cast<FDOperatorJam *>(filler->data);
  // Between fillings the jam holds only its callbacks.
  jam->L1 = jam->L2 = nullptr;
  jam->L1v = jam->L2v = nullptr;
  const unsigned n = solver->dims;
  // Four points leave at least two interior ones per dimension, so a node touches at most one of
  // the two faces and a single edge code can describe it.
  bool ok = n >= 2 && n <= FD_MAX_DIMS;
  for (unsigned d = 0; ok && d < n; d++) ok = solver->size[d] >= 4;
  if (!ok) {
    Report(120, "Operator rows need 2 to 20 dimensions of at least 4 points each.\n");
    return 1;
  }
  for (unsigned d = 0; d < n; d++) {
    jam->lower[d] = 1;
    jam->inner_size[d] = solver->size[d] - 2;
    // Number of full-grid nodes in one slice of d: sizes 5, 6, 7 give strides 1, 5, 30.
    jam->full_stride[d] = d == 0 ? 1 : solver->size[d - 1] * jam->full_stride[d - 1];
  }
  if (FDOperatorJamInit(jam, n) != 0) return 1;
  FD_SLICE_WALKER_RESET(&jam->walker, n, jam->lower, jam->inner_size);
  // The walker already stands on the first node, so filler_next_row must not advance it for the
  // first row. The negative cur_j makes filler_next_elem return 1 until a row is opened.
  jam->first_row = 1;
  jam->cur_j = -1;
  if (!jam->define || jam->define(jam, jam->user_data) != 0) {
    Report(159, "Error calling equation definition.\n");
    FDOperatorJamFree(jam);
    return 1;
  }
  RecountPattern(jam);
  return 0;
}

int filler_next_row(FDSolver *solver, FDFiller *filler, unsigned *interior_len,
                    unsigned *boundary_len) {
  FDOperatorJam *jam = static_cast<FDOperatorJam *>(filler->data);
  const unsigned n = jam->dims;
  if (jam->first_row)
    jam->first_row = 0;
  else
    FD_SLICE_WALKER_UPDATE(&jam->walker, jam->edge, nullptr);
  FDOperatorJamGetRowSizes(jam, &jam->row_interior, &jam->row_boundary);
  *interior_len = jam->row_interior;
  *boundary_len = jam->row_boundary;
  // apply adds to the coefficients, so values of the previous node have to go first.
  for (unsigned f = 0; f < 2 * n; f++) jam->L1v[f] = 0.0;
  for (unsigned f = 0; f < (2 * n - 2) * n; f++) jam->L2v[f] = 0.0;
  jam->centre = 0.0;
  jam->cur_j = static_cast<int>(n) - 1;
  jam->cur_code_j = 0;
  jam->cur_k = static_cast<int>(n) - 2;
  jam->cur_code_k = 0;
  if (jam->apply) jam->apply(solver, jam, jam->walker.index, jam->user_data);
  return 0;
}

int filler_next_elem(FDSolver *solver, FDFiller *filler, int *column, double *value,
                     int *in_interior) {
  FDOperatorJam *jam = static_cast<FDOperatorJam *>(filler->data);
  // At most 2n^2 + 1 positions per row.
  while (jam->cur_j >= 0) {
    const int j = jam->cur_j, cj = jam->cur_code_j, k = jam->cur_k, ck = jam->cur_code_k;
    // The position was copied above, so the cursor can move on now and the next call resumes
    // behind this entry.
    Advance(jam);
    const unsigned uj = static_cast<unsigned>(j);
    bool exists;
    double v;
    bool boundary;
    long long offset;
    int kk = -1;    // inner dimension of a cross position
    // Tested before ck, because Advance sets ck to 1 at the centre too.
    if (cj == 1) {  // centre
      exists = jam->has_centre != 0;
      v = jam->centre;
      boundary = false;
      offset = 0;
    } else if (ck == 1) {  // first-order position (j, side)
      exists = jam->L1[L1Flag(uj, cj / 2)] != 0;
      v = jam->L1v[FDOperatorJamL1Index(uj, cj / 2)];
      boundary = static_cast<unsigned>(cj) == jam->edge[uj];
      offset = static_cast<long long>(cj - 1) * solver->inner_stride[uj];
    } else {  // cross position
      const unsigned uk = static_cast<unsigned>(k);
      exists = jam->L2[L2Flag(uj, cj / 2, uk, ck / 2)] != 0;
      v = jam->L2v[FDOperatorJamL2Index(uj, cj / 2, uk, ck / 2)];
      boundary =
          static_cast<unsigned>(cj) == jam->edge[uj] || static_cast<unsigned>(ck) == jam->edge[uk];
      offset = static_cast<long long>(cj - 1) * solver->inner_stride[uj] +
               static_cast<long long>(ck - 1) * solver->inner_stride[uk];
      kk = k;
    }
    if (!exists) continue;
    *value = v;
    // Interior columns are offsets from the row's own node, such as inner_stride[j] -
    // inner_stride[k] for (j, plus, k, minus); boundary columns are absolute places.
    if (boundary) {
      *in_interior = 0;
      *column = static_cast<int>(BoundaryPlace(solver, jam, j, cj, kk, ck));
    } else {
      *in_interior = 1;
      *column = static_cast<int>(offset);
    }
    return 0;
  }
  // Only reached when asked for more entries than the row has.
  return 1;
}

// Releases the buffers only; the jam itself stays with its owner and keeps its callbacks for
// another filling.
int filler_free(FDSolver *, FDFiller *filler) {
  FDOperatorJamFree(static_cast<FDOperatorJam *>(filler->data));
  return 0;
}
