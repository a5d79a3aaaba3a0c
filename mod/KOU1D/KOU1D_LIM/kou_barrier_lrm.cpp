// Monte Carlo of Kou barrier options on a uniform monitoring grid: the
// Brownian part step by step, the compound Poisson part exactly (jump times
// uniform over the life of the option, sorted, each jump added at the end of
// the grid step that holds it), the barrier shifted by 0.5826 sigma sqrt(dt)
// for discrete monitoring, and a likelihood-ratio delta from the first
// Gaussian step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"

namespace {

// One simulated path: the discounted vanilla payoff, whether and when (grid
// index, 0 for the start) the shifted barrier was reached, and the
// likelihood-ratio weight.
struct PathDraw {
  double vanilla;
  bool hit;
  long hit_step;
  double weight;
};

struct Simulation {
  int up;
  bool call;
  int gen;
  long n;
  double K, b, shift, S, T, r, mu, sigma, lambda, eta1, eta2, p, df;
  std::vector<double> times, sizes;

  int draw(PathDraw *out) {
    const long J = kova_rand_poisson(lambda * T, gen);
    if (J < 0) return kou1d_jump_count_failed("The barrier Monte Carlo", lambda, T);
    // Storage for the jumps of this path, grown to the drawn count.
    if (static_cast<std::size_t>(J) > times.size()) {
      quorvel_reserve(quorvel_bytes(J, 2 * sizeof(double) + sizeof(long)));
      times.resize(J);
      sizes.resize(J);
    }
    for (long j = 0; j < J; j++) {
      times[j] = kova_rand_uni_ab(0.0, T, gen);
      const double U = kova_rand_uni(gen);
      sizes[j] =
          U >= 1.0 - p ? -std::log(1.0 - (U - 1.0 + p) / p) / eta1 : std::log(U / (1.0 - p)) / eta2;
    }
    // The times are sorted; the sizes keep their draw order, which leaves
    // their joint law unchanged.
    std::sort(times.begin(), times.begin() + J);
    const double dt = T / n, sdt = std::sqrt(dt);
    double X = 0.0, C1 = 0.0;
    double extreme = 0.0;
    long next = 0;
    bool hit = up ? (extreme + shift >= b) : (extreme - shift <= b);
    long hit_step = 0;
    for (long k = 1; k <= n; k++) {
      const double tk = k == n ? T : k * dt;
      const double dC = mu * dt + sdt * sigma * kova_rand_normal(gen);
      if (k == 1) C1 = dC;
      X += dC;
      // Jumps in (t_(k-1), t_k]; a jump at time 0 joins the first step.
      while (next < J && times[next] <= tk) X += sizes[next++];
      if (up ? X > extreme : X < extreme) extreme = X;
      if (!hit && (up ? extreme + shift >= b : extreme - shift <= b)) {
        hit = true;
        hit_step = k;
      }
    }
    while (next < J) X += sizes[next++];
    const double ST = S * std::exp(X);
    double v = 0.0;
    if (call ? ST > K : ST < K) v = df * (call ? ST - K : K - ST);
    out->vanilla = v;
    out->hit = hit;
    out->hit_step = hit_step;
    const double t1 = dt;
    out->weight = (C1 - mu * t1) / (t1 * sigma * sigma * S);
    return 0;
  }
};

int setup(Simulation *sim, NumFunc_1 *payoff, const Kou1dModelInputs &m,
          const KouBarrierMcRun &run) {
  const double S = m.S, r = m.r, d = m.d, sigma = m.sigma, lambda = m.lambda, eta1 = m.eta1,
               eta2 = m.eta2, p = m.p, H = run.H, T = run.T;
  const int up = run.up, generator = run.generator;
  const long n = run.n, N = run.N;
  if (n < 1 || N < 2) {
    Fprintf(0, "The barrier Monte Carlo needs at least 1 time step and 2 paths\n");
    return UNTREATED_CASE;
  }
  if (!(S > 0.0) || !(H > 0.0) || !(T > 0.0) || sigma == 0.0) {
    Fprintf(0,
            "The likelihood-ratio delta needs a positive spot, barrier and maturity and a "
            "non-zero Sigma\n");
    return UNTREATED_CASE;
  }
  if (const int err =
          kou1d_mc_work_check("The barrier Monte Carlo", N, static_cast<double>(n) + lambda * T))
    return err;
  if (const int init = kova_rand_init(generator, 1, N)) return init;
  const double q = 1.0 - p;
  const double zeta = q * eta2 / (eta2 + 1.0) + p * eta1 / (eta1 - 1.0) - 1.0;
  sim->up = up;
  sim->call = payoff->Compute == Call;
  sim->gen = generator;
  sim->n = n;
  sim->K = kLimPayoffStrike(payoff->Par);
  sim->b = std::log(H / S);
  sim->shift = 0.5826 * std::fabs(sigma) * std::sqrt(T / n);
  sim->S = S;
  sim->T = T;
  sim->r = r;
  sim->mu = -sigma * sigma / 2.0 + (r - d) - lambda * zeta;
  sim->sigma = sigma;
  sim->lambda = lambda;
  sim->eta1 = eta1;
  sim->eta2 = eta2;
  sim->p = p;
  sim->df = std::exp(-r * T);
  return 0;
}

// Knock-out path value: the rebate at the grid date of the touch,
// discounted from that date, else the vanilla payoff. Knock-in: the vanilla
// payoff after a touch, else the rebate at maturity.
double out_value(const Simulation &sim, const PathDraw &pd, double Rb) {
  return pd.hit ? Rb * std::exp(-sim.r * sim.T * static_cast<double>(pd.hit_step) / sim.n)
                : pd.vanilla;
}
double in_value(const Simulation &sim, const PathDraw &pd, double Rb) {
  return pd.hit ? pd.vanilla : sim.df * Rb;
}

}  // namespace

int kou_barrier_lrm(bool knock_in, NumFunc_1 *payoff, const Kou1dModelInputs &m,
                    const KouBarrierMcRun &run, KouBarrierMcResult *out) {
  const double Rb = run.Rb;
  const long N = run.N;
  Simulation sim;
  if (const int err = setup(&sim, payoff, m, run)) return err;
  return quorvel_guard([&] {
    double sv = 0, sv2 = 0, sw = 0, swv = 0, swv2 = 0, sw2v2 = 0;
    for (long i = 0; i < N; i++) {
      PathDraw pd;
      if (const int err = sim.draw(&pd)) return err;
      const double v = knock_in ? in_value(sim, pd, Rb) : out_value(sim, pd, Rb);
      const double w = pd.weight;
      sv += v;
      sv2 += v * v;
      sw += w;
      swv += w * v;
      swv2 += w * v * v;
      sw2v2 += w * w * v * v;
    }
    const double Nd = static_cast<double>(N);
    const double mv = sv / Nd, mw = sw / Nd, mwv = swv / Nd;
    const double var_v = std::fmax((sv2 - sv * sv / Nd) / (Nd - 1.0), 0.0);
    const double var_wv = std::fmax((sw2v2 - swv * swv / Nd) / (Nd - 1.0), 0.0);
    const double cov = (swv2 - sv * swv / Nd) / (Nd - 1.0);
    out->price = mv;
    out->price_error = 1.96 * std::sqrt(var_v) / std::sqrt(Nd);
    out->delta = mwv - mv * mw;
    out->delta_error =
        1.96 * std::sqrt(std::fmax(var_wv + var_v * mw * mw - 2.0 * mw * cov, 0.0)) / std::sqrt(Nd);
    return quorvel_finite({out->price, out->price_error, out->delta, out->delta_error});
  });
}

int kou_barrier_lrm_paths(NumFunc_1 *payoff, const Kou1dModelInputs &m, const KouBarrierMcRun &run,
                          std::vector<double> *out_values, std::vector<double> *in_values) {
  const double Rb = run.Rb;
  const long N = run.N;
  Simulation sim;
  if (const int err = setup(&sim, payoff, m, run)) return err;
  return quorvel_guard([&] {
    out_values->assign(N, 0.0);
    in_values->assign(N, 0.0);
    for (long i = 0; i < N; i++) {
      PathDraw pd;
      if (const int err = sim.draw(&pd)) return err;
      (*out_values)[i] = out_value(sim, pd, Rb);
      (*in_values)[i] = in_value(sim, pd, Rb);
    }
    return 0;
  });
}
