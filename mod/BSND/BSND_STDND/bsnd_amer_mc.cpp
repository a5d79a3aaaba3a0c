// Shared pieces of the American Monte Carlo methods of BSND_STDND.
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"

std::vector<double> bsnd_equicorrelation(int d, double rho) {
  std::vector<double> C(static_cast<size_t>(d) * d, rho);
  for (int i = 0; i < d; i++) C[static_cast<size_t>(i) * d + i] = 1.0;
  return C;
}

double bsnd_payoff_at(NumFunc_nd *payoff, const double *x, int d) {
  const KovaVect v = kova_vect_wrap_array(x, d);
  return payoff->Compute(payoff->Par, &v);
}

void bsnd_regressors(const KovaBasis *B, NumFunc_nd *payoff, const double *x, const double *y,
                     int d, int m, bool with_payoff, double *phi) {
  int k = 0;
  if (with_payoff && m > 0) phi[k++] = bsnd_payoff_at(payoff, x, d);
  for (int j = 0; k < m; j++, k++) phi[k] = kova_basis_i(B, y, j);
}
