// The data files of the thirty-stock basket model and the local volatility
// lookup on their grids.
#include <cmath>
#include <memory>

#include "common/error_msg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_text_io.h"
#include "mod/MRC30D/MRC30D_STDND/mrc30d_stdnd.h"

namespace {

// Turns four text matrices into the flat row-major arrays of Mrc30dData and interpolates
// volatilities from them. mrc30d_load opens and size-checks every file before it writes to *d, so
// a failure there leaves *d untouched, whereas a failed value check returns with the arrays
// already overwritten. mrc30d_local_vol bisects the grids and divides by their gaps, so it depends
// on the strict ordering that a successful load has verified. MatPtr owns each matrix and frees it
// on every return path.
struct MatFree {
  void operator()(KovaMat *M) const { kova_mat_free(&M); }
};
using MatPtr = std::unique_ptr<KovaMat, MatFree>;

// Reads the file named by parameter position; null with the error in *err.
MatPtr read_matrix(const VAR *mod, QuorvelParam<char *> file, int min_rows, int min_cols,
                   int *err) {
  const char *path = file(mod);
  MatPtr M(path != nullptr ? kova_mat_create_from_file(path) : nullptr);
  if (M == nullptr) {
    Fprintf(0, "Cannot open file %s\n", path != nullptr ? path : "");
    *err = UNABLE_TO_OPEN_FILE;
    return nullptr;
  }
  // Only minimum sizes are tested, so a larger matrix is accepted.
  if (M->m < min_rows || M->n < min_cols) {
    Fprintf(0, "%s: %s needs at least %d rows of %d numbers\n", mod[file.pos].Vname, path, min_rows,
            min_cols);
    *err = COMPUTATION_FAILED;
    return nullptr;
  }
  return M;
}

// Equal neighbours fail as well, because the interpolation divides by their difference.
bool increasing(const double *x, int n) {
  for (int i = 0; i < n; i++)
    if (!std::isfinite(x[i]) || (i > 0 && !(x[i] > x[i - 1]))) return false;
  return true;
}

// Index j with x[j] <= v < x[j + 1] by bisection, for x[0] <= v < x[n - 1].
int interval(const double *x, int n, double v) {
  int low = 0, high = n - 1;
  // Each pass keeps x[low] <= v < x[high], so the loop ends with two adjacent points around v.
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (v < x[mid])
      high = mid;
    else
      low = mid;
  }
  return low;
}

}  // namespace

int mrc30d_load(const VAR *mod, Mrc30dData *d) {
  constexpr int D = MRC30D_D, NS = MRC30D_NSPOT, NT = MRC30D_NMAT, BLOCK = 16;
  int err = 0;
  const MatPtr W = read_matrix(mod, kMrc30dInitialWeights, D, 1, &err);
  if (!W) return err;
  // A stock's block is a spot and grid row, 14 maturity rows and one row that is skipped. The last
  // block needs no skipped row: the final row read is 16 * 29 + 14 = 478, hence 479 rows.
  const MatPtr V = read_matrix(mod, kMrc30dLocalVolatilities, BLOCK * D - 1, NS + 1, &err);
  if (!V) return err;
  const MatPtr C = read_matrix(mod, kMrc30dBasketCorrelation, D, D, &err);
  if (!C) return err;
  const MatPtr B = read_matrix(mod, kMrc30dBasketLocalVolatility, 1, 1, &err);
  if (!B) return err;

  d->weights.assign(D, 0.0);
  d->spots.assign(D, 0.0);
  d->C0.assign(D * D, 0.0);
  d->t_days.assign(NT, 0.0);
  d->grid.assign(D * NS, 0.0);
  d->lvol.assign(D * NT * NS, 0.0);
  bool ok = true;
  for (int k = 0; k < D; k++) {
    d->weights[k] = kova_mat_get(W.get(), k, 0);
    ok = ok && std::isfinite(d->weights[k]);
  }
  // The file holds percentages: 45 becomes 0.45.
  for (int k = 0; k < D; k++)
    for (int l = 0; l < D; l++) d->C0[k * D + l] = kova_mat_get(C.get(), k, l) / 100.0;
  for (int k = 0; k < D; k++) {
    const int row = BLOCK * k;
    d->spots[k] = kova_mat_get(V.get(), row, 0);
    ok = ok && d->spots[k] > 0 && std::isfinite(d->spots[k]);
    for (int j = 0; j < NS; j++) d->grid[k * NS + j] = kova_mat_get(V.get(), row, j + 1);
    ok = ok && increasing(&d->grid[k * NS], NS);
    for (int l = 0; l < NT; l++) {
      // The maturity column is shared: the last block's values remain.
      d->t_days[l] = kova_mat_get(V.get(), row + 1 + l, 0);
      for (int j = 0; j < NS; j++) {
        const double s = kova_mat_get(V.get(), row + 1 + l, j + 1);
        ok = ok && std::isfinite(s);
        // Stock first, then maturity, then spot: k = 1, l = 2, j = 3 lands at (14 + 2) * 11 + 3 =
        // 179.
        d->lvol[(k * NT + l) * NS + j] = s;
      }
    }
  }
  ok = ok && increasing(d->t_days.data(), NT);
  if (!ok) {
    Fprintf(0,
            "%s and %s: weights, spots and volatilities must be finite, spots positive, grid "
            "spots and maturities increasing\n",
            mod[MRC30D_INITIAL_WEIGHTS].Vname, mod[MRC30D_LOCAL_VOLATILITIES].Vname);
    return COMPUTATION_FAILED;
  }
  // Cleared first because push_back would append to an earlier load. The corner entry is skipped,
  // and a 1 x 1 file leaves both lists empty.
  d->strikes.clear();
  d->maturities.clear();
  for (int j = 1; j < B->n; j++) d->strikes.push_back(kova_mat_get(B.get(), 0, j));
  for (int i = 1; i < B->m; i++) d->maturities.push_back(kova_mat_get(B.get(), i, 0));
  return QUORVEL_OK;
}

// Bilinear inside the grid. Up to the first maturity the edge slopes continue beyond the spot
// grid; at later times the edge values are held flat.
double mrc30d_local_vol(const Mrc30dData &d, int k, double t, double s) {
  constexpr int NS = MRC30D_NSPOT, NT = MRC30D_NMAT;
  const double *x = &d.grid[k * NS];
  const double *tg = d.t_days.data();
  auto sig = [&](int l, int j) { return d.lvol[(k * NT + l) * NS + j]; };
  // Linear interpolation in spot on row l (extended by the end lines when
  // extend is set, flat otherwise).
  auto in_spot = [&](int l, bool extend) {
    if (s <= x[0]) {
      if (!extend) return sig(l, 0);
      return sig(l, 0) + (sig(l, 1) - sig(l, 0)) * (s - x[0]) / (x[1] - x[0]);
    }
    if (s >= x[NS - 1]) {
      if (!extend) return sig(l, NS - 1);
      return sig(l, NS - 2) +
             (sig(l, NS - 1) - sig(l, NS - 2)) * (s - x[NS - 2]) / (x[NS - 1] - x[NS - 2]);
    }
    const int j = interval(x, NS, s);
    const double phi = (s - x[j]) / (x[j + 1] - x[j]);
    return (1 - phi) * sig(l, j) + phi * sig(l, j + 1);
  };
  // Maturities count 255 days to the year.
  const double td = 255 * t;
  if (td <= tg[0]) return in_spot(0, true);
  if (td >= tg[NT - 1]) return in_spot(NT - 1, false);
  const int l = interval(tg, NT, td);
  // With maturities 51 and 102, t = 0.3 gives (0.3 - 0.2) / 0.2 = 0.5.
  const double theta = (t - tg[l] / 255) / ((tg[l + 1] - tg[l]) / 255);
  // The edges must return before interval(), which requires s inside the grid.
  if (s <= x[0]) return (1 - theta) * sig(l, 0) + theta * sig(l + 1, 0);
  if (s >= x[NS - 1]) return (1 - theta) * sig(l, NS - 1) + theta * sig(l + 1, NS - 1);
  const int j = interval(x, NS, s);
  const double phi = (s - x[j]) / (x[j + 1] - x[j]);
  return (1 - theta) * (1 - phi) * sig(l, j) + (1 - theta) * phi * sig(l, j + 1) +
         theta * (1 - phi) * sig(l + 1, j) + theta * phi * sig(l + 1, j + 1);
}
