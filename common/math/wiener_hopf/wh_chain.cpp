// Grid, factor rows and read-out shared by the regime-switching and
// variance-chain Wiener-Hopf pricers.
#include "common/math/wiener_hopf/wh_chain.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "common/memory_budget.h"

namespace {

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using VectPtr = std::unique_ptr<KovaVect, VectDeleter>;

}  // namespace

int wh_chain_half_size(double points) {
  if (!std::isfinite(points)) return 0;
  int M = 64;
  while (M < points) {
    if (M >= kWhChainMaxHalfSize) return 0;
    M *= 2;
  }
  return M;
}

int wh_chain_size(double points, long states, int *M) {
  *M = wh_chain_half_size(points);
  // The half size asked for, as a power of 2 even beyond the largest.
  double half = 64.0;
  while (half < points && half < 1e18) half *= 2.0;
  if (!std::isfinite(points)) half = 1e18;
  // 6 grid rows a regime, 24 besides them (3 grid, 2 work, 4 transform
  // tables, 15 for the factorisation of one regime's symbol).
  const long long N = static_cast<long long>(2.0 * half) + 2;
  const std::size_t bytes = quorvel_size_bytes(
      quorvel_size_product({6LL * (states > 0 ? states : 0) + 24, N}), sizeof(double));
  if (int err = quorvel_check_budget(bytes)) return err;
  if (*M == 0) {
    std::printf("The grid of %g points is more than the %d the chain builds\n", 2.0 * half,
                2 * kWhChainMaxHalfSize);
    std::fflush(stdout);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

bool wh_vect_ok(const KovaVect *v, long n) { return v != nullptr && v->array && v->size >= n; }

double wh_max_change(const double *a, const double *b, int N) {
  double change = 0.0;
  for (int i = 0; i < N; ++i) {
    const double d = std::fabs(a[i] - b[i]);
    if (d > change) change = d;
    if (std::isnan(d)) return HUGE_VAL;
  }
  return change;
}

void wh_apply_row(WhPackedFft &fft, double *v, const double *row) {
  fft.forward(v);
  wh_packed_mul(v, row, fft.size());
  fft.inverse(v);
}

bool wh_state_rows(WhPackedFft &fft, int model, int M, double drift, double diffusion,
                   double lambda_minus, double lambda_plus, double nu_plus, double nu_minus,
                   double c_plus, double c_minus, double q, double dt, double h, double order,
                   bool infimum_first, double omega, WhStateRows *rows) {
  const int N = 2 * M;
  VectPtr symbol(kova_vect_create_from_zero(N + 2));
  VectPtr F1(kova_vect_create_from_zero(N + 2));
  VectPtr F2(kova_vect_create_from_zero(N + 2));
  if (!symbol || !F1 || !F2) return false;
  if (!findcoefnew(model, M, 0, symbol.get(), drift, diffusion, lambda_minus, lambda_plus, nu_plus,
                   nu_minus, c_plus, c_minus, q, 0.0, 0.0, h))
    return false;
  // Values 1..2M moved down to start at entry 0.
  for (int j = 0; j < N; ++j) symbol->array[j] = symbol->array[j + 1];
  findfactor(M, symbol.get(), F1.get(), F2.get(), order, order, h, lambda_plus, lambda_minus);
  const KovaVect *first = infimum_first ? F1.get() : F2.get();
  const KovaVect *second = infimum_first ? F2.get() : F1.get();
  rows->first.assign(first->array, first->array + N);
  rows->second.assign(second->array, second->array + N);
  rows->D = q * dt;

  // The exponential on the half-line the first row looks at, on a grid with
  // x = 0 at point M - 1.
  std::vector<double> v(N, 0.0);
  for (int i = 0; i < N; ++i) {
    const double x = (i - M + 1) * h;
    if (infimum_first ? x <= 0 : x >= 0) v[i] = std::exp(-omega * x);
  }
  wh_apply_row(fft, v.data(), rows->first.data());
  rows->m = v[M - 1];
  for (double &c : rows->first) c /= rows->D;
  return true;
}

void wh_chain_read(const std::vector<double> &x, const double *V, double level, double spot,
                   double *value, double *derivative) {
  const int count = static_cast<int>(x.size());
  const double target = std::log(spot / level);
  int i = count - 1;  // kept on the grid when the spot lies beyond its last point
  for (int k = 2; k < count; ++k)
    if (x[k] > target) {
      i = k;
      break;
    }
  const double S0 = level * std::exp(x[i - 2]), S1 = level * std::exp(x[i - 1]),
               S2 = level * std::exp(x[i]);
  const double f0 = V[i - 2], f1 = V[i - 1], f2 = V[i];
  const double a1 = (f1 - f0) / (S1 - S0);
  const double a2 = ((f2 - f0) - (S2 - S0) * a1) / ((S2 - S0) * (S2 - S1));
  *value = f0 + a1 * (spot - S0) + a2 * (spot - S0) * (spot - S1);
  *derivative = a1 + a2 * (2 * spot - S0 - S1);
}
