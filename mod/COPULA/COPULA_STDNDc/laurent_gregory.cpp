// Laurent-Gregory method: conditionally on the copula factor the names
// default independently, so the conditional loss law is a convolution of the
// names' laws. For a homogeneous portfolio the number of defaults is built
// name by name; otherwise the conditional characteristic function of the
// loss is a product over the names, and one Fourier transform per time grid
// point turns its factor average into masses on the loss grid.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "kova/kova_complex.h"
#include "kova/kova_fft.h"
#include "kova/kova_vector.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"

namespace {

// Losses off the loss grid: the grid is refined this many times, as long as
// the work (grid points times groups of alike names) stays within
// kFineWorkFactor times that of the plain grid with every name on its own.
constexpr int kFineStepsFactor = 20;
constexpr int kFineWorkFactor = 2;

// Integral of the hat function max(0, 1 - |s|) from -infinity to z.
double hat_integral(double z) {
  if (z <= -1.0) return 0.0;
  if (z <= 0.0) return 0.5 * (z + 1.0) * (z + 1.0);
  if (z <= 1.0) return 1.0 - 0.5 * (1.0 - z) * (1.0 - z);
  return 1.0;
}

// Distribution of the number of defaults at every time point: for each
// factor point, the names are added one at a time to the law of the number
// of defaults among those already added.
CdoDistribution numdef(const CDO *cdo, const loss_grid *t, const cond_prob *cp,
                       const std::vector<FactorPoint> &grid) {
  const int n = cdo->n_companies;
  CdoDistribution out(t->size, std::vector<double>(n + 1, 0.0));
  std::vector<double> q(n + 1);
  for (int d = 0; d < t->size; d++) {
    std::vector<double> &o = out[d];
    for (const FactorPoint &fp : grid) {
      q.assign(n + 1, 0.0);
      q[0] = 1.0;
      for (int i = 0; i < n; i++) {
        const double p = cp->p[i][d][fp.index], s = 1.0 - p;
        for (int l = i + 1; l >= 1; l--) q[l] = s * q[l] + p * q[l - 1];
        q[0] *= s;
      }
      for (int l = 0; l <= n; l++) o[l] += fp.weight * q[l];
    }
  }
  return out;
}

// Names alike in nominal, intensity and recovery law share their
// conditional default probabilities and loss transform: count of them, the
// first of them.
struct NameGroup {
  int count;
  int first;
};

bool same_name(const company *a, const company *b) {
  if (a->nominal != b->nominal || a->phi_recov != b->phi_recov ||
      a->intensity->size != b->intensity->size)
    return false;
  const int np = a->phi_recov == cdo_recov_cst_phi ? 1 : 2;
  for (int k = 0; k < np; k++)
    if (a->delta_params[k] != b->delta_params[k]) return false;
  for (int k = 0; k < a->intensity->size; k++) {
    const sf_piece &x = a->intensity->pieces[k], &y = b->intensity->pieces[k];
    if (x.x0 != y.x0 || x.x1 != y.x1 || x.y0 != y.y0) return false;
  }
  return true;
}

std::vector<NameGroup> name_groups(const CDO *cdo) {
  std::vector<NameGroup> groups;
  for (int i = 0; i < cdo->n_companies; i++) {
    bool found = false;
    for (NameGroup &g : groups)
      if (same_name(cdo->companies[g.first], cdo->companies[i])) {
        g.count++;
        found = true;
        break;
      }
    if (!found) groups.push_back({1, i});
  }
  return groups;
}

// z^k by repeated squaring.
void complex_power(double &zr, double &zi, int k) {
  double rr = 1.0, ri = 0.0;
  while (k > 0) {
    if (k & 1) {
      const double t = rr * zr - ri * zi;
      ri = rr * zi + ri * zr;
      rr = t;
    }
    k >>= 1;
    if (k > 0) {
      const double t = zr * zr - zi * zi;
      zi = 2.0 * zr * zi;
      zr = t;
    }
  }
  zr = rr;
  zi = ri;
}

// Loss masses on the grid L at every time point by inversion of the
// conditional characteristic function phi(u) = E[prod_i (1 + p_i (psi_i(u) -
// 1))] at G frequencies -H .. H, with psi_i the transform of name i's loss
// given default placed on the grid. The frequency step times the loss step
// is 2 pi / G, so the inversion sum is one forward transform of length G.
// Empty after a message when the transform fails.
CdoDistribution losses(const CDO *cdo, const loss_grid *t, const loss_grid *L, const cond_prob *cp,
                       const std::vector<FactorPoint> &grid) {
  const std::vector<NameGroup> groups = name_groups(cdo);
  const int n = static_cast<int>(groups.size());
  const int G = L->size;
  const double x_max = L->data[G - 1];
  const double H = static_cast<double>(G - 1) * (G - 1) * 2.0 * M_PI / (2.0 * x_max * G);
  const double du = 2.0 * H / (G - 1);
  const double scale = (x_max / (G - 1)) * du / (2.0 * M_PI);

  // The loss transform of every group at every frequency (it does not
  // change with time): psi[k n + g], from the loss law on the grid.
  std::vector<dcomplex> psi(static_cast<size_t>(G) * n);
  for (int g = 0; g < n; g++) {
    const company *c = cdo->companies[groups[g].first];
    const std::vector<GridMass> law = cdo_grid_loss_law(c, L);
    for (int k = 0; k < G; k++) {
      const double u = -H + du * k;
      dcomplex z = Complex(0.0, 0.0);
      if (law.empty()) {
        z = c->phi_recov(c->delta_params, u * c->nominal);
      } else {
        for (const GridMass &m : law) z = Cadd(z, RCmul(m.mass, CIexp(u * L->data[m.point])));
      }
      psi[static_cast<size_t>(k) * n + g] = z;
    }
  }

  KovaVectComplex *phi = kova_vect_complex_create(G);
  KovaVectComplex *F = kova_vect_complex_create(G);
  CdoDistribution out;
  if (phi == nullptr || F == nullptr) {
    kova_vect_complex_free(&phi);
    kova_vect_complex_free(&F);
    throw std::bad_alloc();
  }
  out.assign(t->size, std::vector<double>(G, 0.0));
  for (int d = 0; d < t->size; d++) {
    for (int k = 0; k < G; k++) {
      const dcomplex *ps = &psi[static_cast<size_t>(k) * n];
      double sr = 0.0, si = 0.0;
      for (const FactorPoint &fp : grid) {
        double pr = 1.0, pi = 0.0;
        for (int g = 0; g < n; g++) {
          const double p = cp->p[groups[g].first][d][fp.index];
          double ar = 1.0 + p * (ps[g].r - 1.0), ai = p * ps[g].i;
          if (groups[g].count > 1) complex_power(ar, ai, groups[g].count);
          const double r = pr * ar - pi * ai;
          pi = pr * ai + pi * ar;
          pr = r;
        }
        sr += fp.weight * pr;
        si += fp.weight * pi;
      }
      phi->array[k] = Complex(sr, si);
    }
    if (kova_fft(phi, F) != 0) {
      Fprintf(0, "Laurent_Gregory: the Fourier transform failed\n");
      out.clear();
      break;
    }
    for (int l = 0; l < G; l++) out[d][l] = Cmul(CIexp(H * L->data[l]), F->array[l]).r * scale;
  }
  kova_vect_complex_free(&phi);
  kova_vect_complex_free(&F);
  return out;
}

}  // namespace

std::vector<FactorPoint> cdo_factor_grid(const copula *cop, bool two_factor) {
  const int c = cop->size;
  std::vector<FactorPoint> grid;
  if (!two_factor) {
    grid.reserve(c);
    for (int v = 0; v < c; v++) grid.push_back({v, cop->weights[v]});
    return grid;
  }
  grid.reserve(static_cast<size_t>(c) * c);
  for (int a = 0; a < c; a++)
    for (int b = 0; b < c; b++) grid.push_back({a + b * c, cop->weights[a] * cop->weights[c + b]});
  return grid;
}

std::vector<GridMass> cdo_grid_loss_law(const company *c, const loss_grid *L) {
  const int G = L->size;
  const double h = L->delta[0];
  std::vector<double> mass(G, 0.0);
  auto add = [&](int j, double w) { mass[std::clamp(j, 0, G - 1)] += w; };
  if (c->phi_recov == cdo_recov_cst_phi) {
    const double x = c->nominal * (1.0 - c->delta_params[0]) / h;
    const double j = std::floor(x), frac = x - j;
    add(static_cast<int>(j), 1.0 - frac);
    if (frac > 0.0) add(static_cast<int>(j) + 1, frac);
  } else if (c->phi_recov == cdo_recov_unif_phi) {
    const double a = c->delta_params[0], b = c->delta_params[1];
    const double lo = c->nominal * (1.0 - b) / h, hi = c->nominal * (1.0 - a) / h;
    for (int j = static_cast<int>(std::floor(lo)) - 1; j <= static_cast<int>(std::ceil(hi)) + 1;
         j++)
      add(j, (hat_integral(hi - j) - hat_integral(lo - j)) / (hi - lo));
  } else {
    return {};
  }
  std::vector<GridMass> law;
  for (int j = 0; j < G; j++)
    if (mass[j] != 0.0) law.push_back({j, mass[j]});
  return law;
}

int lg_loss_steps(const CDO *cdo, double top, int steps) {
  const double h = top / steps;
  bool on_grid = true;
  for (int i = 0; i < cdo->n_companies && on_grid; i++) {
    const company *c = cdo->companies[i];
    if (c->phi_recov != cdo_recov_cst_phi) {
      on_grid = false;
      break;
    }
    const double x = c->nominal * (1.0 - c->delta_params[0]) / h;
    on_grid = std::fabs(x - std::round(x)) <= 1e-9 * std::fmax(1.0, x);
  }
  if (on_grid) return steps;
  const long long groups = static_cast<long long>(name_groups(cdo).size());
  const long long work_cap = static_cast<long long>(kFineWorkFactor) * steps * cdo->n_companies;
  long long fine = static_cast<long long>(kFineStepsFactor) * steps;
  if (fine * groups > work_cap) fine = std::max<long long>(steps, work_cap / groups);
  return static_cast<int>(fine);
}

CdoDistribution lg_numdef(const CDO *cdo, const copula *cop, const loss_grid *t,
                          const cond_prob *cp) {
  return numdef(cdo, t, cp, cdo_factor_grid(cop, false));
}

CdoDistribution lg_numdef1(const CDO *cdo, const copula *cop, const loss_grid *t,
                           const cond_prob *cp) {
  return numdef(cdo, t, cp, cdo_factor_grid(cop, true));
}

CdoDistribution lg_losses(const CDO *cdo, const copula *cop, const loss_grid *t, const loss_grid *L,
                          const cond_prob *cp) {
  return losses(cdo, t, L, cp, cdo_factor_grid(cop, false));
}

CdoDistribution lg_losses1(const CDO *cdo, const copula *cop, const loss_grid *t,
                           const loss_grid *L, const cond_prob *cp) {
  return losses(cdo, t, L, cp, cdo_factor_grid(cop, true));
}

int CALC_COPULA_STDNDc_LaurentGregory(void *Opt, void *Mod, PricingMethod *met) {
  CdoPricingInputs in;
  if (int err = cdo_prepare_inputs(Opt, Mod, met, &in)) return err;
  return cdo_price_inputs(in, in.homogeneous ? CDO_LG_HOMOGENEOUS : CDO_LG_NONHOMOGENEOUS, met);
}

static constexpr QuorvelAccepts COPULA_STDNDc_LaurentGregory_accepts = quorvel_accepts({"CDO"});

PricingMethod COPULA_STDNDc_LaurentGregory =
    quorvel_method("Laurent_Gregory", COPULA_LG_PARAMS, CALC_COPULA_STDNDc_LaurentGregory,
                   COPULA_STDNDC_RESULTS, quorvel_chk_accepts<COPULA_STDNDc_LaurentGregory_accepts>,
                   COPULA_STDNDc_check_counts, COPULA_STDNDc_Init);
