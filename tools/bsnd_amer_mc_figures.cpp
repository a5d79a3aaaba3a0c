// Figures of the American Monte Carlo methods of the N-dimensional
// Black-Scholes model at their default sizes: the one-asset put against the
// American binomial lattice, the call on the geometric mean of three assets
// against the lattice of the geometric-mean asset, the three regressions of
// the Longstaff-Schwartz method over five generators, and the primal-dual
// bound with and without boundary-distance grouping.
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/bsnd_amer_mc_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/bsnd_amer
//   /tmp/bsnd_amer
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"
#include "mod/BSND/BSND_STDND/bsnd_closed_forms.h"

namespace {

// The percentages R and D become continuous annual rates through log(1 + x / 100): R = 5 gives r =
// 0.04879 and D = 0 gives q = 0. The d assets share one spot, one volatility and one dividend
// rate.
BsndInputs model(int d, double S, double sigma, double rho, double R, double D) {
  BsndInputs m;
  m.d = d;
  m.spot.assign(d, S);
  m.sigma.assign(d, sigma);
  m.q.assign(d, std::log(1.0 + D / 100.0));
  m.rho = rho;
  m.r = std::log(1.0 + R / 100.0);
  return m;
}

// Gives the reference price on a binomial lattice of 5000 steps. r and q are continuous here,
// unlike the percentages model() takes, so main passes m.r and not 5.
double tree(double (*f)(VAR *, double), double S, double K, double sigma, double r, double q,
            double T) {
  NumFunc_1 p{};
  p.Compute = f;
  p.Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  Bs1dInputs in{S, sigma, r, q, T, &p, 1};
  const int N = 5000;
  // dn is the reciprocal of u, so an up step and a down step lead back to the same spot and the
  // lattice recombines. With sigma 0.2 and T 1, h is 0.0002 and u about 1.00283.
  const double h = T / N, u = std::exp(sigma * std::sqrt(h)), dn = 1.0 / u;
  // Chosen so that pu * u + (1 - pu) * dn equals exp((r - q) * h), the growth of the spot over one
  // step. It lies between 0 and 1 only while that growth lies between dn and u.
  const double pu = (std::exp((r - q) * h) - dn) / (u - dn);
  double price = 0.0, delta = 0.0;
  bs1d_binomial_tree(in, N, u, dn, pu, 1.0 - pu, true, &price, &delta);
  return price;
}

// Prints the prices of five methods on one model and option. a and b are overwritten by the next
// call, so each line() must come before it. ref is a divisor and must not be zero.
void all_methods(const BsndInputs &m, BsndOptionInputs o, double ref) {
  auto line = [&](const char *name, double v) {
    std::printf("  %-26s %9.4f  %+6.2f %%\n", name, v, 100.0 * (v / ref - 1.0));
  };
  double a = 0.0, b = 0.0;
  BsndLsSettings ls;
  bsnd_longstaff_schwartz(m, o, ls, &a);
  line("LongstaffSchwartz", a);
  BsndTvrSettings tvr;
  bsnd_tsitsiklis_van_roy(m, o, tvr, &a, &b);
  line("TsitsiklisVanRoy forward", a);
  line("TsitsiklisVanRoy backward", b);
  BsndBmSettings bm;
  bsnd_barraquand_martineau(m, o, bm, &a);
  line("BarraquandMartineau", a);
  BsndBgSettings bg;
  bsnd_broadie_glasserman(m, o, bg, &a, &b);
  line("BroadieGlassermann forward", a);
  line("BroadieGlassermann backward", b);
  BsndAbSettings ab;
  BsndAbResult r;
  bsnd_andersen_broadie(m, o, ab, &r);
  line("AndersenBroadie lower", r.lower);
  line("AndersenBroadie upper", r.price);
}

}  // namespace

int main() {
  InitErrorMsg();
  {
    const BsndInputs m = model(1, 100.0, 0.2, 0.0, 5.0, 0.0);
    NumFunc_nd put{};
    put.Compute = PutBasket_nd;
    put.Par[0].Vvalue.V_DOUBLE = 100.0;
    const double ref = tree(Put, 100.0, 100.0, 0.2, m.r, 0.0, 1.0);
    std::printf("One asset, put S = K = 100, sigma 0.2, R 5 %%, T 1: American lattice %.4f\n", ref);
    all_methods(m, BsndOptionInputs{1.0, &put, 100.0, 1}, ref);
  }
  {
    const int d = 3;
    const BsndInputs m = model(d, 100.0, 0.2, 0.3, 5.0, 0.0);
    NumFunc_nd call{};
    call.Compute = CallGeom_nd;
    call.Par[0].Vvalue.V_DOUBLE = 100.0;
    KovaVect *div = kova_vect_create_from_ptr(d, m.q.data());
    KovaVect *sig = kova_vect_create_from_ptr(d, m.sigma.data());
    const std::vector<double> C = bsnd_equicorrelation(d, m.rho);
    BsndControlVariate cv;
    CheckParameterOP(&call, div, sig, C.data(), &cv);
    kova_vect_free(&div);
    kova_vect_free(&sig);
    // qg makes r - qg - 0.5 sg^2 equal to r - delta - 0.5 s2^2, with delta the dividend rate in
    // cv. The lattice run at volatility sg thus keeps the log drift that delta and s2 describe;
    // with s2 equal to sg there is no shift.
    const double sg = cv.k.beta_Basket_BS_Correlation, s2 = cv.k.sigma_Basket_BS_Volatility;
    const double qg = cv.k.delta_Basket_BS_Dividend_Rate + 0.5 * (s2 * s2 - sg * sg);
    const double ref = tree(Call, 100.0, 100.0, sg, m.r, qg, 1.0);
    std::printf(
        "d = 3, rho 0.3, call on the geometric mean K = 100: lattice (sigma %.4f, q %.4f) "
        "%.4f\n",
        sg, qg, ref);
    all_methods(m, BsndOptionInputs{1.0, &call, 100.0, 1}, ref);
  }
  {
    const BsndInputs m = model(3, 100.0, 0.2, 0.0, 5.0, 0.0);
    NumFunc_nd put{};
    put.Compute = PutBasket_nd;
    put.Par[0].Vvalue.V_DOUBLE = 100.0;
    const BsndOptionInputs o{1.0, &put, 100.0, 1};
    std::printf("Default basket put, LongstaffSchwartz regressions over generators 0..4:\n");
    for (int type = 1; type <= 3; type++) {
      double s = 0.0, s2 = 0.0;
      for (int g = 0; g < 5; g++) {
        // Settings are made anew for each run, so type and generator are the only fields that
        // differ from the defaults.
        BsndLsSettings ls;
        ls.regression = type;
        ls.generator = g;
        double p = 0.0;
        bsnd_longstaff_schwartz(m, o, ls, &p);
        s += p;
        s2 += p * p;
      }
      // s2 / 5 - mean^2 is the variance over five runs, and 5 / 4 turns it into the sample
      // variance. The max keeps rounding from handing sqrt a negative number when the five prices
      // nearly agree.
      const double mean = s / 5, sd = std::sqrt(std::max(s2 / 5 - mean * mean, 0.0) * 5 / 4);
      std::printf("  type %d: mean %.4f, sd over generators %.4f\n", type, mean, sd);
    }
    for (int grouping = 0; grouping <= 1; grouping++) {
      BsndAbSettings ab;
      ab.grouping = grouping == 1;
      BsndAbResult r;
      bsnd_andersen_broadie(m, o, ab, &r);
      std::printf(
          "  AndersenBroadie grouping %d: lower %.4f upper %.4f (se %.4f, flagged %ld, "
          "subsample %ld)\n",
          grouping, r.lower, r.price, r.std_error, r.flagged, r.used);
    }
  }
  return 0;
}
