// Affine LIBOR models: the records, the fit to a flat curve, the CIR closed
// forms against the Fourier inversion, the cap-floor and payer-receiver
// parities, one-period swaptions against one-caplet caps, the Gamma OU
// prices against Jamshidian's decomposition with tail probabilities by the
// Gil-Pelaez inversion, the curve file choice and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_cdf.h"
#include "kova/kova_quadrature.h"
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"
#include "mod/LIBOR_AFFINE_GOU1D/LIBOR_AFFINE_GOU1D_STDi/libor_affine_gou1d_stdi.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using rate_stdi::opt;
using rate_stdi::run;

PricingMethod &cir_direct_cap = LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor;
PricingMethod &cir_fourier_cap = LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor;
PricingMethod &cir_direct_swpt = LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption;
PricingMethod &cir_fourier_swpt = LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_Swaption;
PricingMethod &gou_cap = LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_CapFloor;
PricingMethod &gou_swpt = LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption;

VAR *cir() { return LIBOR_AFFINE_CIR1D_model.ModelParams; }
VAR *gou() { return LIBOR_AFFINE_GOU1D_model.ModelParams; }

// The flat yield, shared by both models' curve choices.
void set_flat(double r) {
  lookup_quorvel_enum_par(&cir()[LIBAFFCIR1D_INITIAL_YIELD_CURVE], LIBAFFCIR1D_FLAT_CURVE)
      ->Vvalue.V_DOUBLE = r;
}

class LiborAffine : public testing::Test {
 protected:
  void SetUp() override {
    LIBOR_AFFINE_GOU1D_model.init = 0;
    LIBOR_AFFINE_GOU1D_Init(&LIBOR_AFFINE_GOU1D_model);
    LIBOR_AFFINE_CIR1D_model.init = 0;
    LIBOR_AFFINE_CIR1D_Init(&LIBOR_AFFINE_CIR1D_model);
    rate_stdi::init_options(&LIBOR_AFFINE_CIR1D_model);
  }
  double price(PricingMethod &met, Option &o, VAR *model) {
    const rate_stdi::MethodRun r = run(met, o, model);
    EXPECT_EQ(r.status, 0) << met.Name << " " << o.Name;
    return r.price;
  }
};

// Payer or receiver swaption by Jamshidian's decomposition at the factor
// level where the swap is worth 0, with each cash flow's exercise
// probability under its own measure by the Gil-Pelaez inversion of the
// factor's characteristic function; for the Gamma OU factor the law's atom at
// x0 exp(-lambda t) (no jump before t, probability exp(-lambda beta t)) is
// taken out of the integral and added exactly.
double jamshidian_gil_pelaez(const StructLiborAffine &S, bool receiver, double Ti, double Tm,
                             double delta, double K, double N) {
  const double x0 = S.params->array[0];
  const int n = S.dates->size, i = indiceTimeLiborAffine(&S, Ti),
            d = indiceTimeLiborAffine(&S, Tm) - i;
  const double TN = S.dates->array[n - 1];
  std::vector<double> c(d + 1, K * delta), Phi(d + 1), Psi(d + 1);
  c[0] = -1.0;
  c[d] = 1.0 + K * delta;
  for (int k = 0; k <= d; k++) {
    dcomplex phi, psi;
    S.phi_psi(S.params, &phi, &psi, TN - Ti, Complex(S.u->array[i + k], 0.0));
    Phi[k] = phi.r;
    Psi[k] = psi.r;
  }
  auto swap = [&](double x) {
    double v = 0.0;
    for (int k = 0; k <= d; k++) v -= c[k] * std::exp(Phi[k] + Psi[k] * x);
    return v;
  };
  double lo = -100.0, hi = 100.0;
  for (int it = 0; it < 200; it++) {
    const double mid = 0.5 * (lo + hi);
    (swap(mid) < 0.0 ? lo : hi) = mid;
  }
  const double xs = 0.5 * (lo + hi);
  double a = 0.0, p0 = 0.0;
  if (S.phi_psi == phi_psi_gou1d) {
    const double lambda = S.params->array[1], beta = S.params->array[3];
    a = x0 * std::exp(-lambda * Ti);
    p0 = std::exp(-lambda * beta * Ti);
  }
  auto mgf = [&](dcomplex z) {
    dcomplex phi, psi;
    S.phi_psi(S.params, &phi, &psi, Ti, z);
    return Cexp(Cadd(phi, RCmul(x0, psi)));
  };
  double sum = 0.0;
  for (int k = 0; k <= d; k++) {
    const dcomplex M = mgf(Complex(Psi[k], 0.0));
    const double atom = p0 * std::exp(Psi[k] * a) / M.r;
    struct Ctx {
      decltype(mgf) *f;
      double Psi, M, atom, a, xs;
    } ctx{&mgf, Psi[k], M.r, atom, a, xs};
    KovaFunc g = {[](double u, void *q) {
                    const Ctx &t = *static_cast<const Ctx *>(q);
                    const dcomplex phi = CRdiv((*t.f)(Complex(t.Psi, u)), t.M);
                    const dcomplex cont = Csub(phi, RCmul(t.atom, CIexp(u * t.a)));
                    return Cmul(CIexp(-u * t.xs), cont).i / u;
                  },
                  &ctx};
    double I = 0.0, err = 0.0;
    int neval = 0;
    kova_integration_qag(&g, 0.0, INFINITY, 1e-12, 1e-10, 2000, &I, &err, &neval);
    const double G = (a > xs ? atom : 0.0) + 0.5 * (1.0 - atom) + I / M_PI;
    const double P = BondPrice(S.zc, Ti + k * delta);
    sum += receiver ? c[k] * P * (1.0 - G) : -c[k] * P * G;
  }
  return N * sum;
}

}  // namespace

TEST_F(LiborAffine, RecordsMethodsAndCurveMembers) {
  using rate_stdi::MethodRow;
  const std::vector<Option *> caps = {&STDi_Cap, &STDi_Floor};
  const std::vector<Option *> swaptions = {&STDi_PayerSwaption, &STDi_ReceiverSwaption};
  rate_stdi::expect_method_table(LIBOR_AFFINE_CIR1D_STDi_methods, &LIBOR_AFFINE_CIR1D_model,
                                 {{"CF_LibAffCir1d_Direct_CapFloor", nullptr, 0, 0, caps},
                                  {"CF_LibAffCir1d_Fourier_CapFloor", nullptr, 0, 0, caps},
                                  {"CF_LibAffCir1d_Direct_Swaption", nullptr, 0, 0, swaptions},
                                  {"CF_LibAffCir1d_Fourier_Swaption", nullptr, 0, 0, swaptions}});
  rate_stdi::expect_method_table(LIBOR_AFFINE_GOU1D_STDi_methods, &LIBOR_AFFINE_GOU1D_model,
                                 {{"CF_LibAffGou1d_Fourier_CapFloor", nullptr, 0, 0, caps},
                                  {"CF_LibAffGou1d_Fourier_Swaption", nullptr, 0, 0, swaptions}});
  EXPECT_STREQ(cir_direct_cap.HelpDocName, "cf_libor_affine_cir1d_capfloor_direct");
  EXPECT_STREQ(cir_fourier_cap.HelpDocName, "cf_libor_affine_cir1d_capfloor_fourier");
  EXPECT_STREQ(cir_direct_swpt.HelpDocName, "cf_libor_affine_cir1d_swaption_direct");
  EXPECT_STREQ(cir_fourier_swpt.HelpDocName, "cf_libor_affine_cir1d_swaption_fourier");
  EXPECT_STREQ(gou_cap.HelpDocName, "cf_libor_affine_gou1d_capfloor_fourier");
  EXPECT_STREQ(gou_swpt.HelpDocName, "cf_libor_affine_gou1d_swaption_fourier");

  // Each model names the flat member when it is first initialised; the
  // default file is initialyield.dat in the data directory.
  const VAR *flat = lookup_quorvel_enum_par(&cir()[LIBAFFCIR1D_INITIAL_YIELD_CURVE], 0);
  EXPECT_STREQ(flat->Vname, "Initial Yield");
  EXPECT_EQ(flat->Vvalue.V_DOUBLE, 0.05);
  EXPECT_EQ(flat->Viterable, QUORVEL_FIXED);
  LIBOR_AFFINE_GOU1D_model.init = 0;
  LIBOR_AFFINE_GOU1D_Init(&LIBOR_AFFINE_GOU1D_model);
  EXPECT_STREQ(flat->Vname, "Yield Value");
  EXPECT_EQ(LIBOR_AFFINE_GOU1D_GetYield(gou()), 0.03);
  EXPECT_EQ(std::string(LIBOR_AFFINE_GOU1D_GetCurve(gou())),
            std::string(quorvel_data_dir) + path_sep + "initialyield.dat");
  EXPECT_EQ(std::string(LIBOR_AFFINE_CIR1D_GetCurve(cir())),
            std::string(quorvel_data_dir) + path_sep + "initialyield.dat");
}

TEST_F(LiborAffine, FlatCurveFitDecreasesToZeroAndReproducesTheCurve) {
  for (const double r : {0.05, 0.02}) {
    set_flat(r);
    for (const bool is_cir : {true, false}) {
      const LiborAffineSetup m = is_cir ? libaffcir1d_setup(cir()) : libaffgou1d_setup(gou());
      LiborAffineFit fit;
      ASSERT_EQ(libaff_fit(m, 0.5, 7.0, 0.5, &fit), 0);
      const StructLiborAffine &S = fit.S;
      const int K = S.dates->size - 1;
      ASSERT_EQ(K, 13);
      EXPECT_EQ(S.u->array[K], 0.0);
      for (int k = 0; k <= K; k++) {
        if (k < K) {
          EXPECT_GT(S.u->array[k], S.u->array[k + 1]) << k;
        }
        dcomplex phi, psi;
        S.phi_psi(S.params, &phi, &psi, 7.0, Complex(S.u->array[k], 0.0));
        EXPECT_NEAR(std::exp(phi.r + psi.r * m.factor[0]), std::exp(r * (7.0 - S.dates->array[k])),
                    1e-10)
            << (is_cir ? "CIR " : "GOU ") << r << " " << k;
      }
    }
  }
}

TEST_F(LiborAffine, CirClosedFormsAgreeWithFourierInversion) {
  // Defaults, a driftless factor (B(T) = T, no degrees of freedom), a later
  // current date, the curve file, and strikes in and out of the money. The
  // Fourier inversion loses digits where the factor's law piles up next to 0
  // (few degrees of freedom): its transform hardly decays. The relative
  // tolerance of each case is what the inversion reaches there.
  struct Case {
    const char *what;
    double lambda, theta, t0;
    int key;
    double K, tol;
  } cases[] = {{"defaults", 0.0125, 0.5, 0.0, 0, -1.0, 1e-6},
               {"lambda 0", 0.0, 0.5, 0.0, 0, -1.0, 1e-6},
               {"mean reverting", 0.8, 1.5, 0.0, 0, 0.04, 1e-6},
               {"current date 1", 0.0125, 0.5, 1.0, 0, -1.0, 1e-6},
               {"curve file", 0.0125, 0.5, 0.0, 1, 0.045, 5e-6},
               {"low strike", 0.3, 0.5, 0.0, 0, 0.01, 1e-4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_flat(0.05);
    cir()[LIBAFFCIR1D_LAMBDA].Vvalue.V_DOUBLE = c.lambda;
    cir()[LIBAFFCIR1D_THETA].Vvalue.V_DOUBLE = c.theta;
    cir()[LIBAFFCIR1D_CURRENT_DATE].Vvalue.V_DOUBLE = c.t0;
    cir()[LIBAFFCIR1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = c.key;
    for (Option *o : {&STDi_Cap, &STDi_Floor, &STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
      o->init = 0;
      o->Init(o, &LIBOR_AFFINE_CIR1D_model);
      opt(*o, "Option Maturity") += c.t0;
      opt(*o, "Contract Maturity") += c.t0;
      opt(*o, "First Reset Date") += c.t0;
      if (c.K > 0.0) rate_stdi::rate(*o) = c.K;
      const bool cap = o == &STDi_Cap || o == &STDi_Floor;
      const double direct = price(cap ? cir_direct_cap : cir_direct_swpt, *o, cir());
      const double fourier = price(cap ? cir_fourier_cap : cir_fourier_swpt, *o, cir());
      EXPECT_GE(direct, 0.0) << o->Name;
      EXPECT_NEAR(direct, fourier, c.tol * fourier + 1e-8) << o->Name;
    }
  }
}

TEST_F(LiborAffine, CapFloorAndPayerReceiverParities) {
  // Cap - floor is the payer swap from the first reset date; payer -
  // receiver the payer swap from the option date, for every method.
  set_flat(0.05);
  const double N = 100.0;
  for (Option *o : {&STDi_Cap, &STDi_Floor, &STDi_PayerSwaption, &STDi_ReceiverSwaption})
    opt(*o, "Nominal Value") = N;
  struct Pair {
    PricingMethod *caps, *swaptions;
    VAR *model;
  } pairs[] = {{&cir_direct_cap, &cir_direct_swpt, cir()},
               {&cir_fourier_cap, &cir_fourier_swpt, cir()},
               {&gou_cap, &gou_swpt, gou()}};
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.05);
  const double K = opt(STDi_Cap, "Cap Rate");
  const double swap_cap = SwapValue(&zc, 0.5, 7.0, 0.5, K, N);
  const double Ks = opt(STDi_PayerSwaption, "Strike");
  double annuity = 0.0;
  for (int k = 1; k <= 10; k++) annuity += BondPrice(&zc, 2.0 + 0.5 * k);
  const double swap_swpt = N * (BondPrice(&zc, 2.0) - Ks * 0.5 * annuity - BondPrice(&zc, 7.0));
  for (const Pair &p : pairs) {
    SCOPED_TRACE(p.caps->Name);
    const double cap = price(*p.caps, STDi_Cap, p.model);
    const double floor = price(*p.caps, STDi_Floor, p.model);
    EXPECT_NEAR(cap - floor, swap_cap, 1e-9 * N);
    const double payer = price(*p.swaptions, STDi_PayerSwaption, p.model);
    const double receiver = price(*p.swaptions, STDi_ReceiverSwaption, p.model);
    EXPECT_NEAR(payer - receiver, swap_swpt, 1e-9 * N);
    EXPECT_GT(floor, 0.0);
    EXPECT_GT(receiver, 0.0);
  }
}

TEST_F(LiborAffine, OnePeriodPayerSwaptionIsTheOneCapletCap) {
  set_flat(0.05);
  rate_stdi::set_dates(STDi_Cap, 0.0, 3.5, 3.0, 0.5, 0.055, 10.0);
  rate_stdi::set_dates(STDi_PayerSwaption, 3.0, 3.5, 0.0, 0.5, 0.055, 10.0);
  const double direct_cap = price(cir_direct_cap, STDi_Cap, cir());
  EXPECT_GT(direct_cap, 0.0);
  EXPECT_NEAR(price(cir_direct_swpt, STDi_PayerSwaption, cir()), direct_cap, 1e-14);
  EXPECT_NEAR(price(cir_fourier_swpt, STDi_PayerSwaption, cir()),
              price(cir_fourier_cap, STDi_Cap, cir()), 1e-14);
  EXPECT_NEAR(price(gou_swpt, STDi_PayerSwaption, gou()), price(gou_cap, STDi_Cap, gou()), 1e-14);
}

TEST_F(LiborAffine, GammaOuPricesMatchJamshidianWithGilPelaezTails) {
  struct Case {
    double r, lambda, Ti, Tm, K;
  } cases[] = {{0.03, 0.01, 2.0, 7.0, 0.0578},
               {0.03, 0.01, 2.0, 7.0, 0.03},
               {0.05, 0.5, 1.0, 4.0, 0.05},
               {0.03, 0.2, 3.0, 3.5, 0.02}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "Ti " << c.Ti << " K " << c.K << " lambda " << c.lambda);
    set_flat(c.r);
    gou()[LIBAFFGOU1D_LAMBDA].Vvalue.V_DOUBLE = c.lambda;
    LiborAffineFit fit;
    ASSERT_EQ(libaff_fit(libaffgou1d_setup(gou()), c.Ti, c.Tm, 0.5, &fit), 0);
    for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
      rate_stdi::set_dates(*o, c.Ti, c.Tm, 0.0, 0.5, c.K, 1.0);
      const double ref =
          jamshidian_gil_pelaez(fit.S, o == &STDi_ReceiverSwaption, c.Ti, c.Tm, 0.5, c.K, 1.0);
      EXPECT_NEAR(price(gou_swpt, *o, gou()), ref, 5e-5 * ref + 5e-9) << o->Name;
    }
  }
  // The default cap: its caplets one by one.
  set_flat(0.03);
  gou()[LIBAFFGOU1D_LAMBDA].Vvalue.V_DOUBLE = 0.01;
  LiborAffineFit fit;
  ASSERT_EQ(libaff_fit(libaffgou1d_setup(gou()), 0.5, 7.0, 0.5, &fit), 0);
  double ref = 0.0;
  for (int j = 0; j < 13; j++)
    ref += jamshidian_gil_pelaez(fit.S, false, 0.5 + 0.5 * j, 1.0 + 0.5 * j, 0.5, 0.07, 1.0);
  EXPECT_NEAR(price(gou_cap, STDi_Cap, gou()), ref, 1e-4 * ref);
}

TEST_F(LiborAffine, CurveFileChoiceReadsTheDefaultFile) {
  // Key 1 without editing the file name reads initialyield.dat from the data
  // directory: the price is the one of a structure fitted to that file.
  cir()[LIBAFFCIR1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = LIBAFFCIR1D_FILE_CURVE;
  const double direct = price(cir_direct_swpt, STDi_PayerSwaption, cir());
  ZCMarketData zc;
  zc.filename = LIBOR_AFFINE_CIR1D_GetCurve(cir());
  ASSERT_EQ(ReadMarketData(&zc), 0);
  const double P2 = BondPrice(&zc, 2.0);
  DeleteZCMarketData(&zc);
  cir()[LIBAFFCIR1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = LIBAFFCIR1D_FLAT_CURVE;
  set_flat(-std::log(P2) / 2.0);
  EXPECT_GT(std::fabs(direct - price(cir_direct_swpt, STDi_PayerSwaption, cir())), 1e-5);

  // A file that cannot be read is an error of the pricing, not of the process.
  cir()[LIBAFFCIR1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = LIBAFFCIR1D_FILE_CURVE;
  VAR *file = lookup_quorvel_enum_par(&cir()[LIBAFFCIR1D_INITIAL_YIELD_CURVE], 1);
  char *kept = file->Vvalue.V_FILENAME;
  char missing[] = "/nonexistent/initialyield.dat";
  file->Vvalue.V_FILENAME = missing;
  for (PricingMethod **m = LIBOR_AFFINE_CIR1D_STDi_methods; *m != nullptr; m++) {
    Option &o = (*m)->ChkOpt(&STDi_Cap, nullptr) == 0 ? STDi_Cap : STDi_PayerSwaption;
    EXPECT_EQ(run(**m, o, cir()).status, UNABLE_TO_OPEN_FILE) << (*m)->Name;
  }
  file->Vvalue.V_FILENAME = kept;
}

TEST_F(LiborAffine, FactorTailsAndRefusals) {
  // The tilted tail of the CIR factor: a negative level is below the
  // support; at T = 0 the factor is x0.
  CirFactorLaw law{1.25, 0.0125, 0.5, 0.7071067811865476, 2.0};
  double F = -1, G = -1;
  ASSERT_EQ(cir_tilted_tail(law, 0.1, -0.3, &F, &G), 0);
  EXPECT_EQ(F, 0.0);
  EXPECT_EQ(G, 1.0);
  ASSERT_EQ(cir_tilted_tail(law, 0.0, 1e300, &F, &G), 0);
  EXPECT_NEAR(F, 1.0, 1e-12);
  law.T = 0.0;
  ASSERT_EQ(cir_tilted_tail(law, 0.1, 1.0, &F, &G), 0);
  EXPECT_EQ(G, 1.0);
  ASSERT_EQ(cir_tilted_tail(law, 0.1, 1.5, &F, &G), 0);
  EXPECT_EQ(F, 1.0);
  // Against the Poisson mixture of central chi-square laws (gamma laws of
  // half the degrees of freedom), with few, none and many degrees of freedom.
  for (const double theta : {0.5, 0.0, 4.0}) {
    CirFactorLaw l{1.25, 0.3, theta, 0.5, 1.5};
    const double Psi = 0.2, x = 0.9;
    const double B = (1.0 - std::exp(-0.3 * 1.5)) / 0.3, c = 0.25 * B, s = 1.0 - 2.0 * c * Psi;
    const double nu = 0.3 * theta / 0.25, omega = 1.25 * std::exp(-0.45) / (c * s), y = x * s / c;
    double mix = 0.0, w = std::exp(-0.5 * omega);
    for (int j = 0; j < 200; j++) {
      if (j > 0) w *= 0.5 * omega / j;
      double shape = 0.5 * nu + j, p = 1.0, q = 0.0, half = 0.5 * y, one = 1.0, bound = 0.0;
      int which = 1, status = 0;
      if (shape > 0.0) kova_cdf_gam(&which, &p, &q, &half, &shape, &one, &status, &bound);
      mix += w * p;
    }
    ASSERT_EQ(cir_tilted_tail(l, Psi, x, &F, &G), 0);
    EXPECT_NEAR(F, mix, 1e-12) << theta;
    EXPECT_NEAR(F + G, 1.0, 1e-14) << theta;
  }
  // Without variance the law's mean at T = 2 is the CIR mean.
  law = {1.25, 0.4, 0.5, 0.3, 2.0};
  const double mean = 0.5 + (1.25 - 0.5) * std::exp(-0.8);
  ASSERT_EQ(cir_tilted_tail(law, 0.0, 50.0, &F, &G), 0);
  EXPECT_NEAR(F, 1.0, 1e-12);
  ASSERT_EQ(cir_tilted_tail(law, 0.0, mean, &F, &G), 0);
  EXPECT_GT(F, 0.4);
  EXPECT_LT(F, 0.7);

  // A factor without volatility, a swaption expiring after its swap, an
  // expired swaption and a cap starting today: refused, each method alike.
  set_flat(0.05);
  cir()[LIBAFFCIR1D_ETA].Vvalue.V_DOUBLE = 0.0;
  for (PricingMethod **m = LIBOR_AFFINE_CIR1D_STDi_methods; *m != nullptr; m++) {
    Option &o = (*m)->ChkOpt(&STDi_Cap, nullptr) == 0 ? STDi_Cap : STDi_PayerSwaption;
    EXPECT_EQ(run(**m, o, cir()).status, COMPUTATION_FAILED) << (*m)->Name;
  }
  cir()[LIBAFFCIR1D_ETA].Vvalue.V_DOUBLE = 0.7071067811865476;
  for (PricingMethod *m : {&cir_direct_swpt, &cir_fourier_swpt, &gou_swpt}) {
    VAR *model = m == &gou_swpt ? gou() : cir();
    rate_stdi::set_dates(STDi_PayerSwaption, 8.0, 7.0, 0.0, 0.5, 0.05);
    EXPECT_EQ(run(*m, STDi_PayerSwaption, model).status, COMPUTATION_FAILED) << m->Name;
    rate_stdi::set_dates(STDi_PayerSwaption, -1.0, 7.0, 0.0, 0.5, 0.05);
    EXPECT_EQ(run(*m, STDi_PayerSwaption, model).status, COMPUTATION_FAILED) << m->Name;
    // Expiring today: the intrinsic value of the swap.
    rate_stdi::set_dates(STDi_PayerSwaption, 0.0, 2.0, 0.0, 0.5, 0.02);
    ZCMarketData zc;
    SetInitYieldCurve(0, &zc, 0.05);
    EXPECT_NEAR(run(*m, STDi_PayerSwaption, model).price, SwapValue(&zc, 0.0, 2.0, 0.5, 0.02, 1.0),
                1e-12)
        << m->Name;
  }
  // Without rates the swap does not depend on the factor: the closed forms
  // give the payer 0 and the receiver its fixed leg, the floor its cap rate
  // times the periods.
  set_flat(0.0);
  rate_stdi::set_dates(STDi_PayerSwaption, 2.0, 7.0, 0.0, 0.5, 0.0578);
  rate_stdi::set_dates(STDi_ReceiverSwaption, 2.0, 7.0, 0.0, 0.5, 0.0578);
  EXPECT_NEAR(price(cir_direct_swpt, STDi_PayerSwaption, cir()), 0.0, 1e-12);
  EXPECT_NEAR(price(cir_direct_swpt, STDi_ReceiverSwaption, cir()), 10 * 0.5 * 0.0578, 1e-9);
  EXPECT_NEAR(price(cir_direct_cap, STDi_Cap, cir()), 0.0, 1e-12);
  EXPECT_NEAR(price(cir_direct_cap, STDi_Floor, cir()), 13 * 0.5 * 0.07, 1e-9);
  set_flat(0.05);

  opt(STDi_Cap, "First Reset Date") = 0.0;
  EXPECT_NE(LIBOR_AFFINE_CIR1D_STDi_ChkMix(&STDi_Cap, &LIBOR_AFFINE_CIR1D_model), 0);
  EXPECT_NE(LIBOR_AFFINE_GOU1D_STDi_ChkMix(&STDi_Cap, &LIBOR_AFFINE_GOU1D_model), 0);
  EXPECT_EQ(LIBOR_AFFINE_CIR1D_STDi_ChkMix(&STDi_PayerSwaption, &LIBOR_AFFINE_CIR1D_model), 0);
}
