// The contagion chain of a homogeneous credit portfolio.
#include "common/math/credit/contagion_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"

namespace {

struct MatDeleter {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
using MatPtr = std::unique_ptr<KovaMat, MatDeleter>;

// Matrices of (n+1) x (n+1) doubles that one call holds at once, with the
// matrix exponential's own workspace (its Pade terms and the factors of the
// solve).
constexpr long long kMatrices = 10;

MatPtr square(int size) {
  MatPtr m(kova_mat_create(size, size));
  if (m) {
    for (int k = 0; k < size * size; k++) m->array[k] = 0.0;
  }
  return m;
}

// E = exp(A) for the chain's generator A; a failure says so.
int chain_exponential(KovaMat *E, const KovaMat *A) {
  if (kova_mat_exp(E, A) == 0) return QUORVEL_OK;
  Fprintf(0,
          "The contagion chain's transition matrix (the exponential of its %d-state generator) "
          "could not be computed\n",
          A->m);
  return COMPUTATION_FAILED;
}

// The generator Q of the chain, scaled by s, minus shift on the diagonal.
void fill_generator(KovaMat *A, const std::vector<double> &lambda, double s, double shift) {
  const int size = static_cast<int>(lambda.size());
  for (int k = 0; k < size * size; k++) A->array[k] = 0.0;
  for (int k = 0; k < size; k++) {
    A->array[k * size + k] = -s * lambda[k] - shift;
    if (k + 1 < size) A->array[k * size + k + 1] = s * lambda[k];
  }
}

}  // namespace

std::array<int, 5> contagion_level_counts(int n, double R) {
  std::array<int, 5> b{};
  for (int i = 0; i < 5; i++) {
    const double level = std::trunc(kContagionLossLevels[i] * n / (1.0 - R)) + 1.0;
    b[i] = level > n + 1.0 ? n + 1 : static_cast<int>(level);
  }
  return b;
}

std::vector<double> contagion_intensities(int n, double R, const std::array<double, 7> &c) {
  const std::array<int, 5> b = contagion_level_counts(n, R);
  // The increment of the k-th default: c_1 below the first level count, c_{i+1}
  // from the i-th level count on.
  std::vector<double> a(n + 1, c[1]);
  a[0] = c[0];
  for (int i = 0; i < 5; i++)
    for (int k = b[i]; k <= n; k++) a[k] = c[i + 2];
  std::vector<double> lambda(n + 1, 0.0);
  double sum = 0.0;
  for (int k = 0; k < n; k++) {
    sum += a[k];
    lambda[k] = (n - k) * sum;
  }
  return lambda;
}

int contagion_check_budget(int n) {
  if (n < 1 || n > kContagionMaxNames) {
    Fprintf(0, "Contagion chain: %d names; the chain takes 1 to %d names\n", n, kContagionMaxNames);
    return COMPUTATION_FAILED;
  }
  const long long size = static_cast<long long>(n) + 1;
  return quorvel_check_budget(
      quorvel_size_product({size, size, kMatrices, static_cast<long long>(sizeof(double))}));
}

int contagion_laws(const std::vector<double> &lambda, const std::vector<double> &times,
                   std::vector<std::vector<double>> *rows) {
  const int size = static_cast<int>(lambda.size());
  MatPtr A = square(size), E = square(size);
  if (!A || !E) return MEMORY_ALLOCATION_FAILURE;
  rows->assign(times.size(), std::vector<double>(size, 0.0));
  for (size_t i = 0; i < times.size(); i++) {
    fill_generator(A.get(), lambda, times[i], 0.0);
    if (const int err = chain_exponential(E.get(), A.get())) return err;
    for (int k = 0; k < size; k++) (*rows)[i][k] = E->array[k];
  }
  return QUORVEL_OK;
}

int birth_chain_law(const std::vector<double> &rates, std::vector<double> *law) {
  law->assign(rates.size() + 1, 0.0);
  (*law)[0] = 1.0;
  return birth_chain_step(rates, law);
}

namespace {

// Each law p := law p e^{M}, restricted to its states, with M's exponential
// by scaling and squaring (one for all the laws).
int birth_chain_steps_by_exponential(const std::vector<double> &rates,
                                     const std::vector<std::vector<double> *> &laws) {
  const int size = static_cast<int>(rates.size()) + 1;
  MatPtr A = square(size), E = square(size);
  if (!A || !E) return MEMORY_ALLOCATION_FAILURE;
  for (int k = 0; k + 1 < size; k++) {
    A->array[k * size + k] = -rates[k];
    A->array[k * size + k + 1] = rates[k];
  }
  if (const int err = chain_exponential(E.get(), A.get())) return err;
  for (std::vector<double> *law : laws) {
    // The chain only moves up: state j is reached from the states below.
    const int start = size - static_cast<int>(law->size());
    std::vector<double> next(law->size(), 0.0);
    for (int i = start; i < size; i++) {
      const double p = (*law)[i - start];
      if (p == 0.0) continue;
      const double *row = E->array + static_cast<long long>(i) * size;
      for (int j = i; j < size; j++) next[j - start] += p * row[j];
    }
    law->swap(next);
  }
  return QUORVEL_OK;
}

}  // namespace

int birth_chain_step(const std::vector<double> &rates, std::vector<double> *law) {
  return birth_chain_steps(rates, {law});
}

int birth_chain_steps(const std::vector<double> &rates,
                      const std::vector<std::vector<double> *> &laws) {
  // Uniformisation: with L at least every rate, e^{M} = e^{-L} sum_k L^k/k!
  // (I + M/L)^k, a sum of non-negative terms; each product with the
  // bidiagonal I + M/L costs O(n). The step is split so that L stays at
  // most kUniformRate, which keeps e^{-L} far from underflow.
  constexpr double kUniformRate = 50.0;
  constexpr double kUniformMaxPieces = 40.0;
  constexpr double kTail = 1e-17;
  const int size = static_cast<int>(rates.size()) + 1;
  for (const std::vector<double> *law : laws)
    if (law->empty() || static_cast<int>(law->size()) > size) {
      Fprintf(0, "A law of the birth chain holds %d states; it takes from 1 to %d\n",
              static_cast<int>(law->size()), size);
      return COMPUTATION_FAILED;
    }
  double top = 0.0;
  for (double q : rates) {
    if (!(q >= 0.0) || !std::isfinite(q)) {
      Fprintf(0,
              "Default chain: an integrated default rate of %g over one step (a default "
              "intensity that is negative or not finite)\n",
              q);
      return COMPUTATION_FAILED;
    }
    top = std::max(top, q);
  }
  if (top == 0.0) return QUORVEL_OK;
  if (top > kBirthChainMaxRate) {
    Fprintf(0,
            "Default chain: an integrated default rate of %g over one step is more than the %g "
            "whose law the chain resolves\n",
            top, kBirthChainMaxRate);
    return COMPUTATION_FAILED;
  }
  const double pieces = std::ceil(top / kUniformRate);
  // Past this many pieces the scaling and squaring of the full matrix
  // exponential is cheaper.
  if (pieces > kUniformMaxPieces) return birth_chain_steps_by_exponential(rates, laws);
  const double L = top / pieces;
  for (std::vector<double> *law : laws) {
    const int states = static_cast<int>(law->size()), start = size - states;
    // The probability of leaving state start + j in one uniformised jump.
    std::vector<double> leave(states, 0.0);
    for (int j = 0; j + 1 < states; j++) leave[j] = rates[start + j] / pieces / L;
    std::vector<double> term(states), next(states), sum(states);
    for (long piece = 0; piece < static_cast<long>(pieces); piece++) {
      term = *law;
      double weight = std::exp(-L);
      for (int j = 0; j < states; j++) sum[j] = weight * term[j];
      // Past the mode of the Poisson weights they fall faster than
      // geometrically: stop once one is below kTail.
      for (int k = 1; k <= L || weight > kTail; k++) {
        // term := term (I + M / L)
        for (int j = 0; j < states; j++)
          next[j] = term[j] * (1.0 - leave[j]) + (j > 0 ? term[j - 1] * leave[j - 1] : 0.0);
        term.swap(next);
        weight *= L / k;
        for (int j = 0; j < states; j++) sum[j] += weight * term[j];
      }
      *law = sum;
    }
  }
  return QUORVEL_OK;
}

int contagion_default_legs(const std::vector<double> &lambda, double r, double T,
                           const std::vector<std::vector<double>> &xs, std::vector<double> *legs) {
  const int size = static_cast<int>(lambda.size());
  MatPtr A = square(size), E = square(size);
  if (!A || !E) return MEMORY_ALLOCATION_FAILURE;
  fill_generator(A.get(), lambda, T, 0.0);
  if (const int err = chain_exponential(E.get(), A.get())) return err;
  // Row 0 of e^{(Q - rI)T} = e^{QT} e^{-rT}.
  const double discount = std::exp(-r * T);
  std::vector<double> e0(size), w(size, 0.0);
  for (int k = 0; k < size; k++) e0[k] = E->array[k] * discount;
  if (r != 0.0) {
    // w = r (row 0 of e^{(Q - rI)T} - e_0) (Q - rI)^{-1}; Q - rI is upper
    // bidiagonal with a diagonal below -r, so never singular for r > 0.
    MatPtr inv = square(size);
    if (!inv) return MEMORY_ALLOCATION_FAILURE;
    fill_generator(A.get(), lambda, 1.0, r);
    if (kova_mat_upper_inverse(inv.get(), A.get()) != 0) {
      Fprintf(0, "The contagion chain's discounted generator (rate %g) could not be inverted\n", r);
      return COMPUTATION_FAILED;
    }
    std::vector<double> v = e0;
    v[0] -= 1.0;
    for (int i = 0; i < size; i++) {
      if (v[i] == 0.0) continue;
      const double *row = inv->array + static_cast<long long>(i) * size;
      for (int j = i; j < size; j++) w[j] += r * v[i] * row[j];
    }
  }
  legs->assign(xs.size(), 0.0);
  for (size_t p = 0; p < xs.size(); p++) {
    double s = 0.0;
    for (int k = 0; k < size; k++) s += (e0[k] + w[k]) * xs[p][k];
    (*legs)[p] = s;
  }
  return QUORVEL_OK;
}

double price_cds(int d, int n, const KovaVect *c, double T, double r, double R) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (d < 1 || n < 1 || c == nullptr || c->size != 7 || !(R >= 0.0 && R < 1.0) || !(T > 0.0))
    return nan;
  if (contagion_check_budget(n) != 0) return nan;
  std::array<double, 7> inc{};
  for (int i = 0; i < 7; i++) inc[i] = c->array[i];
  const std::vector<double> lambda = contagion_intensities(n, R, inc);
  std::vector<double> loss(n + 1);
  for (int k = 0; k <= n; k++) loss[k] = k * (1.0 - R) / n;
  std::vector<double> times(d);
  for (int i = 0; i < d; i++) times[i] = (i + 1) * T / d;
  std::vector<std::vector<double>> laws;
  if (contagion_laws(lambda, times, &laws) != 0) return nan;
  double premium = 0.0;
  for (int i = 0; i < d; i++) {
    double expected_loss = 0.0;
    for (int k = 0; k <= n; k++) expected_loss += laws[i][k] * loss[k];
    premium += (T / d) * std::exp(-r * times[i]) * (1.0 - expected_loss / (1.0 - R));
  }
  std::vector<double> legs;
  if (contagion_default_legs(lambda, r, T, {loss}, &legs) != 0) return nan;
  return 10000.0 * legs[0] / premium;
}
