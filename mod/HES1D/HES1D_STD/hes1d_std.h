// The pricing HES1D_STD: the standard one-asset options under the Heston
// model, and what its methods share.
#ifndef QUORVEL_MOD_HES1D_HES1D_STD_HES1D_STD_H
#define QUORVEL_MOD_HES1D_HES1D_STD_HES1D_STD_H

#include <cmath>
#include <cstring>
#include <vector>

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STD/STD.h"

extern Pricing HES1D_STD_pricing;
extern PricingMethod *HES1D_STD_methods[];
extern DynamicTest *HES1D_STD_tests[];
int HES1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every compute function reads: the model's (spot, continuous
// rates, variance parameters), the time to maturity, the option's payoff
// record and its exercise flag (1 American).
struct Hes1dInputs {
  double S, r, q, V0, kappa, theta, sigma, rho, T;
  NumFunc_1 *payoff;
  int american;

  double K() const { return kStdPayoffStrike(payoff->Par); }
  bool is_call() const { return payoff->Compute == Call; }
};

inline Hes1dInputs hes1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  Hes1dInputs in;
  in.S = m.S;
  in.r = m.r;
  in.q = m.q;
  in.V0 = m.V0;
  in.kappa = m.kappa;
  in.theta = m.theta;
  in.sigma = m.sigma;
  in.rho = m.rho;
  in.T = kStdMaturity(opt) - m.t0;
  in.payoff = kStdPayoff(opt);
  in.american = kStdExercise(opt);
  return in;
}

// With a zero volatility of variance the model is Black-Scholes and the
// methods built on the variance dynamics cannot run: they print this line
// and return COMPUTATION_FAILED. Returns 0 when sigma is not zero.
int hes1d_std_zero_vol_of_variance(double sigma);

// Option checks shared by the methods: by the option's exact name.
inline constexpr QuorvelAccepts hes1d_std_call_euro_only = quorvel_accepts({"CallEuro"});

// Terminal value of the variance-spot tree at a node (spot S, variance V):
// with smoothing, the one-step (dt) Black-Scholes price at volatility
// sqrt(V) (at least 1e-10), the call from the put by parity; without, the
// payoff. American: at least the payoff.
double hes1d_vn_terminal(NumFunc_1 *payoff, int american, int smoothing, double S, double V,
                         double dt, double r, double q);

// Second cumulant of the log-price over T (kappa != 0), which sets the
// width of the Fourier-cosine ranges.
double hes1d_cosine_c2(double T, double V0, double kappa, double theta, double sigma, double rho);

// The geometric grid of volatility states of the Wiener-Hopf chain: n
// states s_l = sqrt(V0) g^(l + 1 - m) with the ratio g = (48 c^2)^(1/(n-1))
// (c the volatility range scale), m = ceil(ln(8 c)/ln g), so that state
// m - 1 carries sqrt(V0).
struct Hes1dVolChain {
  double ratio = 0.0;
  int m = 0;
  std::vector<double> s;
};
Hes1dVolChain hes1d_vol_chain_grid(double V0, int n, double c);

// The Heston model as a regime-switching one for the Wiener-Hopf pricers:
// the volatility chain on the grid above (its generator Q, upwinded where
// the drift would make a rate negative), and per state the drift b, the
// killing rate c and the variance of the log-price damped by exp(-omega x),
// the variance of the part independent of the volatility, and the
// log-price jumps that go with a move of the chain to the upper (jump_up)
// or lower (jump_down) neighbour. Vectors hold n + 1 entries, Q is
// (n + 1) x (n + 1); state m - 1 carries sqrt(V0). kappa, sigma and V0 must
// not be 0 and c must be positive. price and delta (n + 1 entries, zero)
// receive a pricer's results per state. The destructor frees the storage.
struct Hes1dWhChain {
  KovaVect *variance = nullptr, *drift = nullptr, *killing = nullptr;
  KovaVect *jump_up = nullptr, *jump_down = nullptr, *price = nullptr, *delta = nullptr;
  KovaMat *Q = nullptr;
  int m = 0;
  Hes1dWhChain() = default;
  Hes1dWhChain(const Hes1dWhChain &) = delete;
  Hes1dWhChain &operator=(const Hes1dWhChain &) = delete;
  ~Hes1dWhChain();
};
// The parameters of the Wiener-Hopf chain methods, by position. The
// defaults (space step 0.005, 100 steps, 60 states, volatility range of
// scale 2) hold the prices within 0.3 % of the Heston values at the model's
// defaults (the chain's bias falls as states are added, the step's error
// as the space step shrinks; the three levels of steps already settle the
// time step at 100); with the range of scale 1 the lowest state sits at
// 0.18 sqrt(V0), which keeps the variance away from 0 and leaves the
// out-of-the-money put some 2 % high.
enum Hes1dWhParam {
  WH_LOGPRICE_SCALE = 0,
  WH_SPACE_STEP = 1,
  WH_TIME_STEPS = 2,
  WH_STATES = 3,
  WH_VOL_SCALE = 4
};
inline constexpr QuorvelVarList kHes1dWhChainParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.005),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("Number of the states", QUORVEL_ATLEASTTWOTYPE, 60),
                  quorvel_real_var("Scale of volatility range", QUORVEL_REALTYPE, 2.0)});
static_assert(kHes1dWhChainParams.n == WH_VOL_SCALE + 1);
inline constexpr auto kHes1dWhLogpriceScale =
    quorvel_param<double>(kHes1dWhChainParams, WH_LOGPRICE_SCALE, "Scale of logprice range");
inline constexpr auto kHes1dWhSpaceStep =
    quorvel_param<double>(kHes1dWhChainParams, WH_SPACE_STEP, "Space Discretization Step");
inline constexpr auto kHes1dWhTimeSteps =
    quorvel_param<int>(kHes1dWhChainParams, WH_TIME_STEPS, "TimeStepNumber");
inline constexpr auto kHes1dWhStates =
    quorvel_param<int>(kHes1dWhChainParams, WH_STATES, "Number of the states");
inline constexpr auto kHes1dWhVolScale =
    quorvel_param<double>(kHes1dWhChainParams, WH_VOL_SCALE, "Scale of volatility range");

// The sizes of a chain method: time steps, volatility states, the scale
// of the log-price range, the space step and the scale of the volatility
// range.
struct Hes1dWhGrid {
  int steps = 0, states = 0;
  double scale = 0, h = 0, vol_scale = 0;
};

// The sizes a chain method reads from its parameters, with the count of
// states it chose.
inline Hes1dWhGrid hes1d_wh_grid(const PricingMethod *met, int states) {
  return {.steps = kHes1dWhTimeSteps(met->Par),
          .states = states,
          .scale = kHes1dWhLogpriceScale(met->Par),
          .h = kHes1dWhSpaceStep(met->Par),
          .vol_scale = kHes1dWhVolScale(met->Par)};
}

// Builds the chain of n states of the model in (its V0, kappa, theta,
// sigma, rho, r and q); 0, or MEMORY_ALLOCATION_FAILURE.
int hes1d_wh_chain(const Hes1dInputs &in, int n, double vol_scale, double omega,
                   Hes1dWhChain *chain);

// The inputs of the chain pricers for the option of in on the chain built
// with the sizes s and the damping omega: the chain, the grid, the spot,
// the rate r of the rebate and of the strike, the maturity and the strike
// (the barrier side, the barrier and the rebate left to the barrier
// pricer's caller).
WhVarianceChainInputs hes1d_wh_chain_inputs(const Hes1dWhChain &chain, const Hes1dInputs &in,
                                            const Hes1dWhGrid &s, double omega);
// What the chain and the pricers need of their inputs: sigma and kappa not
// 0, V0 and the volatility range scale positive (else COMPUTATION_FAILED),
// at least 2 time steps M and 2 states n (else STEP_NUMBER_TOO_SMALL); the
// reason is printed. 0 when the chain can be built.
int hes1d_wh_chain_check(double sigma, double kappa, double V0, double vol_scale, int M, int n);

// What the sizes of a chain method must resolve at its inputs (inputs that
// passed hes1d_wh_chain_check): the law of the log-price over T, of
// standard deviation sd = sqrt(c2) (hes1d_cosine_c2), and that of the
// variance at T.
//  - "Space Discretization Step" at most sd/4;
//  - "Scale of logprice range": the grid's half-width scale grid_log (ln 3
//    American, ln 2 barrier) at least 5 sd, and omega times it at most 18,
//    so that the damping e^(-omega x) keeps 8 digits across the grid;
//  - "Scale of volatility range" at least 0.5 (the lowest state at most a
//    quarter of sqrt(V0)) and such that the highest state 6 c sqrt(V0)
//    reaches sqrt(E V_T + 4 sd(V_T));
//  - states: the chosen count *states is the given one, raised where needed
//    so that neighbouring volatility states lie at most 25 % apart.
// 0, or COMPUTATION_FAILED after the line naming the parameter and its
// range.
struct Hes1dWhSizes {
  const char *method;
  double T, V0, kappa, theta, sigma, rho;
  double h, logprice_scale, grid_log, omega, vol_scale;
  int states;
};
int hes1d_wh_chain_sizes(const Hes1dWhSizes &in, int *states);
// Both checks of a chain method on the model inputs and the method's
// parameters (by Hes1dWhParam): hes1d_wh_chain_check, then
// hes1d_wh_chain_sizes with the grid's half-width scale grid_log and the
// damping omega; *states receives the count of states to build.
int hes1d_wh_method_sizes(const char *method, const Hes1dInputs &in, const PricingMethod *met,
                          double grid_log, double omega, int *states);

// European call or put (by the inputs' payoff's Compute) from the optimal
// quantizer of S_T of N >= 2 points. Returns 0, or COMPUTATION_FAILED when the price
// is not finite. grid and probs, when given, receive the points
// (increasing) and their cell probabilities.
int TrQuantizationHeston(const Hes1dInputs &in, int N, double *ptprice,
                         std::vector<double> *grid = nullptr,
                         std::vector<double> *probs = nullptr);

// The inputs of Heston's formula below: spot, strike, T the time to
// maturity, r and divid continuous rates, v the current variance and the
// Heston parameters.
struct Hes1dFormulaInputs {
  double S, K, T, r, divid, v, kappa, theta, sigma, rho;
};

// Heston's formula for European options: P1 and P2 by numerical integration
// of the characteristic function on a finite range. Both return 0, or
// COMPUTATION_FAILED when an integral cannot be computed to a finite value
// (price and delta then NaN). sigma must not be 0.
int CFCallHeston(const Hes1dFormulaInputs &in, double *ptprice, double *ptdelta);
int CFPutHeston(const Hes1dFormulaInputs &in, double *ptprice, double *ptdelta);

// P1 and P2 of that formula (the call's and the put's shared integrals).
int hes1d_heston_probabilities(const Hes1dFormulaInputs &in, double *P1, double *P2);

// Closed-form expansions around the Black-Scholes price (call when the
// payoff's Compute is Call, else put). Return 0.
// (Alos: on the inputs' payoff, spot, maturity, rates and Heston
// parameters; the exercise flag is not read.)
int ApAlosHeston(const Hes1dInputs &in, double *ptprice, double *ptdelta);
// (Antonelli-Scarlatti: on the inputs' payoff, spot, maturity, rates and
// Heston parameters.)
int ApAntonelliScarlattiHeston(const Hes1dInputs &in, double *ptprice, double *ptdelta);

// Zero-rate second-order expansion: price, implied volatility and delta.
// The rates of the inputs are not read (the expansion takes them as 0).
int ApZhangCallHeston(const Hes1dInputs &in, double *ptprice, double *ptvol, double *ptdelta);
int ApZhangPutHeston(const Hes1dInputs &in, double *ptprice, double *ptvol, double *ptdelta);

// Small-time and large-time implied-volatility asymptotics. Return 0, or
// COMPUTATION_FAILED when the asymptotic formula has no finite value there.
int ApIVSmallHeston(const Hes1dInputs &in, double *ptvol);
int ApIVAsymptoticsHeston(const Hes1dInputs &in, double *ptvol);

// The method records, in menu order.
extern PricingMethod HES1D_STD_CF_CallHeston;
extern PricingMethod HES1D_STD_CF_PutHeston;
extern PricingMethod HES1D_STD_CF_CarrHeston;
extern PricingMethod HES1D_STD_CF_AttariHeston;
extern PricingMethod HES1D_STD_MC_HybridTree_Heston;
extern PricingMethod HES1D_STD_AP_Cosine_Euro;
extern PricingMethod HES1D_STD_AP_Alos_Heston;
extern PricingMethod HES1D_STD_AP_BGM_Heston;
extern PricingMethod HES1D_STD_AP_AntonelliScarlatti_Heston;
extern PricingMethod HES1D_STD_AP_SPM_Heston;
extern PricingMethod HES1D_STD_AP_Larsson;
extern PricingMethod HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston;
extern PricingMethod HES1D_STD_TR_QUANTIZATION_CFG;
extern PricingMethod HES1D_STD_AP_fastwhamer_hes;
extern PricingMethod HES1D_STD_FD_Hout_Heston;
extern PricingMethod HES1D_STD_FD_HYBRIDTREE_Heston;
extern PricingMethod HES1D_STD_FD_IkonenToivanen_Heston;
extern PricingMethod HES1D_STD_FD_NataliniBriani_Heston1;
extern PricingMethod HES1D_STD_AP_CosineBermudan;
extern PricingMethod HES1D_STD_AP_ZhangCall_Heston;
extern PricingMethod HES1D_STD_AP_ZhangPut_Heston;
extern PricingMethod HES1D_STD_AP_SmallTime_ImpliedVolatility;
extern PricingMethod HES1D_STD_AP_Asymptotics_ImpliedVolatility;

#endif
