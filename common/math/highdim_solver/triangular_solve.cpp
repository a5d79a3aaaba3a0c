#include "common/math/highdim_solver/triangular_solve.h"

#include <cstdlib>

namespace {

// A row of a solve order: its index and the end of its entries.
struct OrderRow {
  size_t row, end;
};

// An entry a row needs: the stored value (read at every solve) and the x
// component it multiplies.
struct OrderEntry {
  const double *val;
  size_t col;
};

// The solve order of one list storage and direction.
struct SolveOrder {
  Entry **el;  // key: the list storage
  size_t dim;
  bool lower, rowForm;
  unsigned long stamp;  // last use, for eviction
  OrderRow *rows;       // the dim rows in solve order
  OrderEntry *ent;      // their entries, row after row
};

constexpr int OrderSlots = 8;
SolveOrder Orders[OrderSlots];
int OrdersKept = 0;  // orders held: lets LASForgetSolveOrders return at once
unsigned long OrderClock = 0;
bool OrdersExitHook = false;
bool OrdersClosed = false;

void Drop(SolveOrder &o) {
  std::free(o.rows);
  std::free(o.ent);
  o = SolveOrder{};
  OrdersKept--;
}

void ReleaseOrders() {
  for (SolveOrder &o : Orders)
    if (o.el) Drop(o);
  OrdersClosed = true;
}

template <class T>
T *Alloc(size_t n) {
  return static_cast<T *>(std::malloc((n > 0 ? n : 1) * sizeof(T)));
}

// Builds the order of Q's storage: the entries row i needs, in the order in
// which the row-by-row substitution adds them, and the rows sorted by level
// (stable in the substitution's order of rows). False on allocation failure
// or an entry position out of range.
bool Build(QMatrix *Q, bool lower, bool rowForm, SolveOrder &o) {
  const size_t n = Q->Dim;
  size_t *count = static_cast<size_t *>(std::calloc(n + 2, sizeof(size_t)));
  size_t *level = Alloc<size_t>(n + 1);
  size_t *natStart = nullptr, *natCol = nullptr, *fill = nullptr, *byLevel = nullptr;
  const Entry **natRef = nullptr;
  bool ok = count && level;
  // The substitution visits the lists from the first row (lower) or the last.
  auto listAt = [&](size_t s) { return lower ? s + 1 : n - s; };
  // Row form: list i holds row i, its entries before the diagonal (lower) are
  // needed. Column form: list j holds column j, its entries below it are.
  auto needed = [&](size_t list, size_t pos) { return lower == rowForm ? pos < list : pos > list; };
  // 1. Entries per row, in the order of the row-by-row substitution.
  if (ok) {
    for (size_t s = 0; s < n && ok; s++) {
      const size_t j = listAt(s);
      const Entry *e = Q->El[j];
      for (size_t k = 0; k < Q->Len[j]; k++) {
        const size_t p = e[k].Pos;
        if (p < 1 || p > n) {
          ok = false;
          break;
        }
        if (needed(j, p)) count[rowForm ? j : p]++;
      }
    }
  }
  size_t total = 0;
  if (ok) {
    natStart = Alloc<size_t>(n + 2);
    fill = Alloc<size_t>(n + 2);
    ok = natStart && fill;
  }
  if (ok) {
    natStart[1] = 0;
    for (size_t i = 1; i <= n; i++) natStart[i + 1] = natStart[i] + count[i];
    total = natStart[n + 1];
    natCol = Alloc<size_t>(total);
    natRef = Alloc<const Entry *>(total);
    ok = natCol && natRef;
  }
  if (ok) {
    for (size_t i = 1; i <= n; i++) fill[i] = natStart[i];
    for (size_t s = 0; s < n; s++) {
      const size_t j = listAt(s);
      const Entry *e = Q->El[j];
      for (size_t k = 0; k < Q->Len[j]; k++) {
        const size_t p = e[k].Pos;
        if (!needed(j, p)) continue;
        // Row form: row j needs x_p. Column form: row p needs x_j.
        const size_t row = rowForm ? j : p, c = rowForm ? p : j;
        natCol[fill[row]] = c;
        natRef[fill[row]++] = &e[k];
      }
    }
    // 2. Levels, in the substitution's order of rows (dependencies first).
    size_t levels = 0;
    for (size_t s = 0; s < n; s++) {
      const size_t i = listAt(s);
      size_t l = 0;
      for (size_t e = natStart[i]; e < natStart[i + 1]; e++)
        if (level[natCol[e]] + 1 > l) l = level[natCol[e]] + 1;
      level[i] = l;
      if (l + 1 > levels) levels = l + 1;
    }
    // 3. Rows sorted by level.
    byLevel = static_cast<size_t *>(std::calloc(levels + 1, sizeof(size_t)));
    o.rows = Alloc<OrderRow>(n);
    o.ent = Alloc<OrderEntry>(total);
    ok = byLevel && o.rows && o.ent;
    if (ok) {
      for (size_t i = 1; i <= n; i++) byLevel[level[i] + 1]++;
      for (size_t l = 1; l <= levels; l++) byLevel[l] += byLevel[l - 1];
      for (size_t s = 0; s < n; s++) {
        const size_t i = listAt(s);
        o.rows[byLevel[level[i]]++].row = i;
      }
      size_t at = 0;
      for (size_t r = 0; r < n; r++) {
        const size_t i = o.rows[r].row;
        for (size_t e = natStart[i]; e < natStart[i + 1]; e++) {
          o.ent[at].val = &natRef[e]->Val;
          o.ent[at++].col = natCol[e];
        }
        o.rows[r].end = at;
      }
    }
  }
  std::free(count);
  std::free(level);
  std::free(natStart);
  std::free(natCol);
  std::free(natRef);
  std::free(fill);
  std::free(byLevel);
  if (!ok) {
    std::free(o.rows);
    std::free(o.ent);
    o.rows = nullptr;
    o.ent = nullptr;
  }
  return ok;
}

// The kept order of Q's storage and direction, built when missing; null on
// failure.
SolveOrder *Find(QMatrix *Q, bool lower, bool rowForm) {
  if (OrdersClosed) return nullptr;
  for (SolveOrder &o : Orders)
    if (o.el == Q->El && o.dim == Q->Dim && o.lower == lower && o.rowForm == rowForm) {
      o.stamp = ++OrderClock;
      return &o;
    }
  if (!OrdersExitHook) {
    OrdersExitHook = true;
    if (std::atexit(ReleaseOrders) != 0) {
      OrdersClosed = true;
      return nullptr;
    }
  }
  SolveOrder *slot = nullptr;
  for (SolveOrder &o : Orders)
    if (!o.el) {
      slot = &o;
      break;
    }
  if (!slot) {
    slot = &Orders[0];
    for (SolveOrder &o : Orders)
      if (o.stamp < slot->stamp) slot = &o;
    Drop(*slot);
  }
  SolveOrder o{};
  if (!Build(Q, lower, rowForm, o)) return nullptr;
  o.el = Q->El;
  o.dim = Q->Dim;
  o.lower = lower;
  o.rowForm = rowForm;
  o.stamp = ++OrderClock;
  *slot = o;
  OrdersKept++;
  return slot;
}

template <bool UnitFG, bool UnitD>
void Substitute(const SolveOrder &o, const double *v, double f, double g, double d,
                const double *inv, double *x) {
  const size_t n = o.dim;
  const OrderRow *rows = o.rows;
  const OrderEntry *ent = o.ent;
  size_t e = 0;
  for (size_t r = 0; r < n; r++) {
    const size_t i = rows[r].row, end = rows[r].end;
    double t = 0.0;
    for (; e < end; e++) t += *ent[e].val * x[ent[e].col];
    // Multiplying or dividing by exactly 1 changes nothing: those are left out.
    double y = UnitFG ? (v[i] - t) * inv[i] : (f * v[i] - g * t) * inv[i];
    if (!UnitD) y = y / d;
    x[i] = y;
  }
}

}  // namespace

bool LASLevelSolve(QMatrix *Q, bool lower, bool rowForm, const double *v, double f, double g,
                   double d, double *x) {
  const SolveOrder *o = Find(Q, lower, rowForm);
  if (!o) return false;
  const double *inv = Q->InvDiagEl;
  const bool unitFG = f == 1.0 && g == 1.0, unitD = d == 1.0;
  if (unitFG && unitD)
    Substitute<true, true>(*o, v, f, g, d, inv, x);
  else if (unitFG)
    Substitute<true, false>(*o, v, f, g, d, inv, x);
  else if (unitD)
    Substitute<false, true>(*o, v, f, g, d, inv, x);
  else
    Substitute<false, false>(*o, v, f, g, d, inv, x);
  return true;
}

void LASForgetSolveOrders(Entry **El) {
  // Nothing to search when no order is kept (the common case).
  if (OrdersKept == 0) return;
  for (SolveOrder &o : Orders)
    if (o.el && o.el == El) Drop(o);
}
