// Quantization trees of the N-dimensional Black-Scholes model.
#include "mod/BSND/BSND_STDND/bsnd_quantization.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_rand.h"

namespace {

// landmark_bounds and FastNearestCell both place the landmarks with this value, so bounds already
// stored in a grid are valid only for queries measured with the same one.
constexpr double kLandmark = 30.0;
// Counts the terminating zero, so the longest word accepted has 1023 characters.
constexpr int kWordSize = 1024;

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};

// The next run of non-blank characters of f into word (at most kWordSize - 1
// characters). 0 on success, -1 at the end of the file, 1 for a longer run.
int next_word(FILE *f, char *word) {
  // Kept as an int so that EOF stays distinct from every character value and isspace receives an
  // argument in its range.
  int c = std::fgetc(f);
  while (c != EOF && std::isspace(c)) c = std::fgetc(f);
  if (c == EOF) return -1;
  int n = 0;
  while (c != EOF && !std::isspace(c)) {
    // Tested before storing, which leaves the last entry for the terminator. On this return word
    // is not terminated and must not be read as a string.
    if (n == kWordSize - 1) return 1;
    word[n++] = static_cast<char>(c);
    c = std::fgetc(f);
  }
  word[n] = '\0';
  return 0;
}

// The next word of f as a finite decimal number.
bool next_number(FILE *f, char *word, double *x) {
  if (next_word(f, word) != 0) return false;
  char *end = nullptr;
  *x = std::strtod(word, &end);
  // The whole word must be a number: "1.5x" is refused because end stops at the x, and "nan",
  // "inf" or an overflowing value fail the finite test. *x may have been written even when the
  // result is false.
  return end != word && *end == '\0' && std::isfinite(*x);
}

}  // namespace

// By the triangle inequality, a query within R_i of point i lies between D_ik - R_i and D_ik + R_i
// from landmark k. Storing the squares of both ends lets the search compare squared distances
// without a square root. In dimension 2, a point at the origin with radius 2 has D = 30, hence up
// = 32^2 = 1024 and down = 28^2 = 784.
void QuantizationGrid::landmark_bounds() {
  up.assign(static_cast<size_t>(d) * N, 0.0);
  down.assign(static_cast<size_t>(d) * N, 0.0);
  dist.assign(d, 0.0);
  for (int k = 0; k < d; k++)
    for (int i = 0; i < N; i++) {
      const double *x = &points[static_cast<size_t>(i) * d];
      double s = 0.0;
      for (int j = 0; j < d; j++) {
        const double e = x[j] - (j == k ? kLandmark : 0.0);
        s += e * e;
      }
      const double D = std::sqrt(s), R = radius[i];
      up[static_cast<size_t>(k) * N + i] = (R + D) * (R + D);
      down[static_cast<size_t>(k) * N + i] = (D - R) * (D - R);
    }
}

// snprintf returns the length the full text needs, without the terminator, so a result equal to
// the buffer size already means truncation. For d = 3 and N = 100 the name is d3n100.tes. out must
// have room for QUORVEL_MAX_PATH characters, and after a failure its contents are not a usable
// path.
int tesselation_path(char *out, int d, int N) {
  char prefix[QUORVEL_MAX_PATH];
  if (std::snprintf(prefix, sizeof prefix, "%s/tes/", quorvel_data_dir) >=
      static_cast<int>(sizeof prefix))
    return PATH_TOO_LONG;
  if (std::snprintf(out, QUORVEL_MAX_PATH, "%sd%dn%d.tes", prefix, d, N) >= QUORVEL_MAX_PATH)
    return PATH_TOO_LONG;
  return 0;
}

// The grid is filled in place, so after an error past the opening of the file *g may hold a partly
// read grid and must not be searched. Words after the last record are not looked at.
int read_tesselation(const char *path, int d, int N, QuantizationGrid *g) {
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path, "r"));
  if (f == nullptr) return UNABLE_TO_OPEN_FILE;
  const int rc = quorvel_guard([&] {
    // Of the doubles per point, 3 d cover points, up and down, one covers the radius and one is to
    // spare.
    quorvel_reserve(quorvel_bytes(static_cast<long long>(N) * (3 * d + 2), sizeof(double)));
    g->N = N;
    g->d = d;
    g->points.assign(static_cast<size_t>(N) * d, 0.0);
    g->radius.assign(d > 1 ? N : 0, 0.0);
    return 0;
  });
  if (rc != 0) return rc;
  std::unique_ptr<char[]> word(new (std::nothrow) char[kWordSize]);
  if (word == nullptr) return MEMORY_ALLOCATION_FAILURE;
  const int header = d == 1 ? 3 : 4;
  for (int w = 0; w < header; w++)
    if (next_word(f.get(), word.get()) != 0) return BAD_TESSELATION_FORMAT;
  // Records are read in file order and the position in the file is the cell index that the
  // searches return, so reordering the records renumbers the cells.
  for (int i = 0; i < N; i++) {
    for (int j = 0; j < d; j++)
      if (!next_number(f.get(), word.get(), &g->points[static_cast<size_t>(i) * d + j]))
        return BAD_TESSELATION_FORMAT;
    if (d > 1 && (!next_number(f.get(), word.get(), &g->radius[i]) || g->radius[i] < 0.0))
      return BAD_TESSELATION_FORMAT;
  }
  // The bounds need the complete points and radii, so they come last; they allocate three more
  // vectors, hence the second guard.
  if (d > 1)
    return quorvel_guard([&] {
      g->landmark_bounds();
      return 0;
    });
  return 0;
}

// Scans all values, so x need not be sorted. The strict comparison keeps the first of equal
// distances, and the result is 0 when nothing compares below the start value, as for a NaN y.
int NearestCellD1(const double *x, int N, double y) {
  double best = std::numeric_limits<double>::max();
  int index = 0;
  for (int i = 0; i < N; i++) {
    const double e = std::fabs(y - x[i]);
    if (e < best) {
      best = e;
      index = i;
    }
  }
  return index;
}

namespace {

// Squared distance from y to x, abandoned (returned as is, not below best)
// as soon as the partial sum is not below best.
inline double partial_distance(const double *x, const double *y, int d, double best) {
  double s = 0.0;
  for (int j = 0; j < d && s < best; j++) {
    const double e = y[j] - x[j];
    s += e * e;
  }
  return s;
}

}  // namespace

// The squared landmark distances of y are written to g.dist, so two searches must not run on the
// same grid at the same time. The grid must have its landmark bounds computed beforehand.
int FastNearestCell(QuantizationGrid &g, const double *y) {
  const int N = g.N, d = g.d;
  const double *points = g.points.data(), *up = g.up.data(), *down = g.down.data();
  double *E = g.dist.data();
  for (int k = 0; k < d; k++) {
    double s = 0.0;
    for (int j = 0; j < d; j++) {
      const double e = y[j] - (j == k ? kLandmark : 0.0);
      s += e * e;
    }
    E[k] = s;
  }
  double best = std::numeric_limits<double>::max();
  // Smallest radius among the dropped cells: this single number decides at the end whether the
  // second pass can be skipped.
  double dropped_radius = std::numeric_limits<double>::max();
  int index = -1;
  for (int i = 0; i < N; i++) {
    bool inside = true;
    for (int k = 0; k < d && inside; k++) {
      const size_t at = static_cast<size_t>(k) * N + i;
      inside = !(E[k] > up[at] || E[k] < down[at]);
    }
    if (!inside) {
      dropped_radius = std::min(dropped_radius, g.radius[i]);
      continue;
    }
    const double s = partial_distance(points + static_cast<size_t>(i) * d, y, d, best);
    if (s < best) {
      best = s;
      index = i;
    }
  }
  // The screen dropped every cell, which happens for a query far from all the points. A plain scan
  // then gives the answer, with 0 as the fallback if no distance compares below the start value.
  if (index < 0) {
    for (int i = 0; i < N; i++) {
      const double s = partial_distance(points + static_cast<size_t>(i) * d, y, d, best);
      if (s < best) {
        best = s;
        index = i;
      }
    }
    return index < 0 ? 0 : index;
  }
  // The screen keeps every cell within its radius of y, so a dropped cell i
  // is farther than R_i: only dropped cells of radius below the best
  // distance can be nearer (or as near with a lower index).
  if (dropped_radius * dropped_radius >= best) return index;
  // With best = 4 and a smallest dropped radius of 2.5 the search has already returned, since 6.25
  // >= 4; a radius of 1.5 leads here, since 2.25 < 4. As best shrinks during the pass, more cells
  // are skipped by the radius test.
  for (int i = 0; i < N; i++) {
    const double R = g.radius[i];
    if (R * R >= best) continue;
    const double *x = points + static_cast<size_t>(i) * d;
    double s = 0.0;
    // Continues while the sum equals best, unlike partial_distance: stopping there would make a
    // partial sum look like a tie although later coordinates could still add to it. A true tie
    // must be seen because a dropped cell may have a lower index than the current one.
    for (int j = 0; j < d && s <= best; j++) {
      const double e = y[j] - x[j];
      s += e * e;
    }
    if (s < best || (s == best && i < index)) {
      best = s;
      index = i;
    }
  }
  return index;
}

// With d = 2, k = 3 and stride = 20, path 4 is read at entries 6 + 80 = 86 and 87. For paths
// stored date after date the stride is the number of dates times d.
int NearestCell(const double *Q, int k, int N, int stride, int d, const double *y) {
  double best = std::numeric_limits<double>::max();
  int index = 0;
  const double *base = Q + static_cast<size_t>(k) * d;
  for (int i = 0; i < N; i++) {
    const double s = partial_distance(base + static_cast<size_t>(i) * stride, y, d, best);
    if (s < best) {
      best = s;
      index = i;
    }
  }
  return index;
}

// Works in two phases that share exercise_cell: the backward pass fills it with one flag per date
// and cell, and the forward pass replays these flags on newly drawn paths. cells must return
// indices in 0 .. N-1, since they address the tables without a check.
int quantization_tree_prices(const QuantizationTreeInputs &in, QuantizationCells &cells,
                             double *forward, double *backward, double *forward_error) {
  if (forward_error != nullptr) *forward_error = 0.0;
  const int N = in.N, M = in.M, d = in.d, gen = in.gen;
  const long P = in.P;
  const double h = in.h, disc = std::exp(-in.r * h);
  std::vector<double> bridge, trans, weights, price, aux, prices;
  std::vector<int> number_cell;
  std::vector<char> exercise_cell;
  const int rc = quorvel_guard([&] {
    // Counts bridge (P d), trans (N^2), weights and price together ((M + 1) N), then aux and
    // prices (2 d).
    const long long doubles = static_cast<long long>(P) * d + static_cast<long long>(N) * N +
                              static_cast<long long>(M + 1) * N + 2LL * d;
    quorvel_reserve(quorvel_size_sum(
        quorvel_bytes(doubles, sizeof(double)),
        quorvel_size_sum(quorvel_bytes(P, sizeof(int)), quorvel_bytes(1LL * M * N, 1))));
    bridge.assign(static_cast<size_t>(P) * d, 0.0);
    trans.assign(static_cast<size_t>(N) * N, 0.0);
    weights.assign(N, 0.0);
    price.assign(static_cast<size_t>(M) * N, 0.0);
    aux.assign(d, 0.0);
    prices.assign(d, 0.0);
    number_cell.assign(P, 0);
    exercise_cell.assign(static_cast<size_t>(M) * N, 0);
    return 0;
  });
  if (rc != 0) return rc;

  auto bsq = [&](int i, int k) { return in.BSQ + (static_cast<size_t>(i) * M + k) * d; };
  auto payoff = [&](const double *x) {
    const KovaVect v = kova_vect_wrap_array(x, d);
    return in.payoff->Compute(in.payoff->Par, &v);
  };
  auto row = [&](int k) { return &price[static_cast<size_t>(k) * N]; };
  auto exercised = [&](int k) { return &exercise_cell[static_cast<size_t>(k) * N]; };

  const double T = (M - 1) * h;
  // Takes N before d, whereas Compute_Brownian_Bridge takes d before N; both are ints, so a swap
  // would compile.
  Init_Brownian_Bridge(bridge.data(), static_cast<int>(P), d, gen, T);
  // At the last date holding on is worth nothing more, so the value is the payoff, even when it is
  // 0, and the flag is set in all cells.
  for (int i = 0; i < N; i++) {
    row(M - 1)[i] = payoff(bsq(i, M - 1));
    exercised(M - 1)[i] = 1;
  }
  for (long s = 0; s < P; s++)
    number_cell[s] = cells.cell(&bridge[static_cast<size_t>(s) * d], M - 1);

  // At the start of step k, number_cell holds the path's cell at date k + 1. Date 0 is left out
  // because it has a single state, the spot, priced after the loop.
  for (int k = M - 2; k >= 1; k--) {
    Compute_Brownian_Bridge(bridge.data(), d, static_cast<int>(P), gen, k * h, h);
    std::fill(weights.begin(), weights.end(), 0.0);
    std::fill(trans.begin(), trans.end(), 0.0);
    for (long s = 0; s < P; s++) {
      const int c = cells.cell(&bridge[static_cast<size_t>(s) * d], k);
      // Row c is the cell at date k and the column the cell at k + 1, so the old number_cell must
      // be read before it is overwritten below.
      trans[static_cast<size_t>(c) * N + number_cell[s]] += 1.0;
      weights[c] += 1.0;
      number_cell[s] = c;
    }
    const double *next = row(k + 1);
    double *cur = row(k);
    for (int l = 0; l < N; l++) {
      double *t = &trans[static_cast<size_t>(l) * N];
      double cont = 0.0;
      // Dividing counts by visits gives the transition probabilities: 50 of 200 paths moving from
      // l to c weigh 0.25. A cell without visits would divide by 0, so its continuation stays 0.
      if (weights[l] > 0.0) {
        for (int c = 0; c < N; c++) cont += t[c] / weights[l] * next[c];
        cont *= disc;
      }
      const double exercise = payoff(bsq(l, k));
      const bool ex = cont < exercise && exercise >= bsnd_continuation_floor(*in.model, in.payoff,
                                                                             bsq(l, k), T - k * h);
      exercised(k)[l] = ex ? 1 : 0;
      cur[l] = ex ? exercise : cont;
    }
  }

  // weights still holds the visits of date 1 from the last backward step, which is why M must be
  // at least 3: with M = 2 the loop would not run and the weights would all be 0.
  double cont0 = 0.0;
  for (int i = 0; i < N; i++) cont0 += weights[i] * row(1)[i];
  cont0 = disc * cont0 / static_cast<double>(P);
  const double p0 = in.payoff->Compute(in.payoff->Par, in.S0);
  const bool exercise0 =
      cont0 < p0 && p0 >= bsnd_continuation_floor(*in.model, in.payoff, in.S0->array, T);
  *backward = exercise0 ? p0 : cont0;

  // Immediate exercise needs no simulation, so no forward path is drawn and the error keeps the 0
  // set on entry.
  if (exercise0) {
    *forward = *backward;
    return 0;
  }
  const double sqh = std::sqrt(h);
  // The discounted European control at each path's stopping date
  // (BsndStoppedControl) corrects the mean payment.
  const BsndStoppedControl control(*in.model, in.payoff);
  BsndControlSums sums;
  for (long s = 0; s < P; s++) {
    std::fill(aux.begin(), aux.end(), 0.0);
    // aux is the running Brownian value and j + 1 the date just reached. The path stops at the
    // first flagged cell; the flags of date M - 1 are all set, so each path adds exactly one
    // payment, possibly 0, to the sums.
    for (int j = 0; j < M - 1; j++) {
      for (int q = 0; q < d; q++) aux[q] += sqh * kova_rand_normal(gen);
      const int c = cells.cell(aux.data(), j + 1);
      if (exercised(j + 1)[c] != 0 || j + 1 == M - 1) {
        in.sim->BlackScholes_Transformation(prices.data(), aux.data(), d, in.S0->array,
                                            (j + 1) * h);
        // Discounts from the stopping date to today: with h = 0.1 and j = 4 the time is 0.5.
        // Payment and control take the same factor.
        const double disc_j = std::exp(-in.r * (j + 1) * h);
        sums.add(payoff(prices.data()) * disc_j,
                 control.active ? control.at(prices.data(), T - (j + 1) * h) * disc_j : 0.0);
        break;
      }
    }
  }
  *forward = sums.estimate(control.active ? control.at(in.S0->array, T) : 0.0);
  if (forward_error != nullptr) *forward_error = sums.error();
  return 0;
}

// For d > 1 the matrix is positive definite only for rho strictly between -1/(d - 1) and 1. That
// is not tested here; Init_BS reports a failed factorisation.
std::vector<double> bsnd_correlation_matrix(int d, double rho) {
  std::vector<double> C(static_cast<size_t>(d) * d, rho);
  for (int i = 0; i < d; i++) C[static_cast<size_t>(i) * d + i] = 1.0;
  return C;
}

// M dates span M - 1 steps: T = 1 and M = 11 give h = 0.1. *h is already written if the generator
// or the model then fails, so the caller must test the result before using it.
int bsnd_quantization_start(const BsndInputs &m, double T, const BsndQuantizationSizes &z,
                            BsndSimulation &bs, double *h) {
  if (z.P < 1 || z.M < 3 || z.N < 1) {
    Fprintf(0,
            "N iterations and Tesselation Size must be at least 1, Number of Exercise Dates at "
            "least 3\n");
    return COMPUTATION_FAILED;
  }
  const int d = m.d;
  *h = T / (z.M - 1);
  // Can be local because Init_BS reads the matrix during the call and keeps no pointer to it.
  const std::vector<double> C = bsnd_correlation_matrix(d, m.rho);
  if (const int st = kova_rand_init(z.gen, d, z.P); st != 0) return st;
  return bs.Init_BS(d, m.sigma.data(), C.data(), m.q.data(), m.r);
}
