// Exact simulation of lookback options: the terminal log-spot is drawn from
// its normal law and the extremum of the Brownian bridge between today's and
// the terminal log-spot from its conditional law, with two uniforms a path.
#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_PAD/pad_mc.h"

namespace {
constexpr double kEdge = 0x1p-53;
}  // namespace

int bs1d_pad_lookback_mc(void *Opt, void *Mod, PricingMethod *met, bool maximum) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  const long N = kLbmcIterations(met->Par);
  const int gen = kLbmcGenerator(met->Par);
  const double confidence = kLbmcConfidence(met->Par);
  const int refused = bs1d_pad_mc_refuse(N, confidence);
  if (refused != 0) return refused;
  const int status = kova_rand_init(gen, 2, N);
  if (status != 0) {
    Fprintf(0, "The random generator refuses 2 draws per path, untreated case\n");
    return status;
  }
  KovaVect *U = kova_vect_create(2);
  if (U == nullptr) return MEMORY_ALLOCATION_FAILURE;

  const double S = in.S, E = in.running(), lnE = std::log(E), x0 = std::log(S);
  const double tau = in.tau, sigma = in.sigma, var = sigma * sigma;
  const double drift = (in.b - var / 2) * tau, vol = sigma * std::sqrt(tau);
  const bool fixed = maximum ? in.fixed_call() : in.fixed_put();
  // A running extremum equal to the spot moves with it in every path.
  const bool pinned = S == E;
  const double K = fixed ? in.K() : 0;
  PadMcSums sums;
  for (long i = 0; i < N; i++) {
    kova_vect_rand_uni_d(U, 2, 0, 1, gen);
    // A uniform of exactly 0 or 1 (a generator's end point) would give an
    // infinite spot or extremum: such points are moved inside by 2^-53.
    const double u1 = std::fmin(std::fmax(U->array[0], kEdge), 1 - kEdge);
    const double u2 = std::fmin(std::fmax(U->array[1], kEdge), 1 - kEdge);
    const double ST = S * std::exp(drift + vol * kova_inv_cdfnor(u1));
    const double xT = std::log(ST);
    const double R = std::sqrt((x0 - xT) * (x0 - xT) - 2 * var * tau * std::log1p(-u2));
    double X, Y;
    if (maximum) {
      const double h = (x0 + xT + R) / 2;
      const bool held = !pinned && lnE > h;  // the running maximum stays the maximum
      const double m = std::exp(std::fmax(lnE, h));
      if (fixed) {
        X = std::fmax(m - K, 0);
        Y = X > 0 && !held ? m / S : 0;
      } else {
        X = m - ST;
        Y = held ? -ST / S : X / S;
      }
    } else {
      const double h = (x0 + xT - R) / 2;
      const bool held = !pinned && h > lnE;
      const double m = std::exp(std::fmin(lnE, h));
      if (fixed) {
        X = std::fmax(K - m, 0);
        Y = X > 0 && !held ? -m / S : 0;
      } else {
        X = ST - m;
        Y = held ? ST / S : X / S;
      }
    }
    sums.add(X, Y);
  }
  kova_vect_free(&U);
  const double D = std::exp(-in.r * tau);
  const PadMcEstimate P = bs1d_pad_mc_estimate(sums.x, sums.x2, N, D);
  const PadMcEstimate Dl = bs1d_pad_mc_estimate(sums.y, sums.y2, N, D);
  const bool errors = !maximum || kova_rand_or_quasi(gen) == 0;
  bs1d_pad_mc_results(met, P.mean, P.error, Dl.mean, Dl.error, confidence, errors);
  return 0;
}
