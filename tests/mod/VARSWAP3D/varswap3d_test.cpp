// The variance-swap model and its two pricing methods: the model record and
// working record, the consistency and option checks, the exact Black-Scholes
// limit of both methods, the sparse-grid solver against the Monte Carlo
// simulation (price and delta), and the refusals of bad inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "common/error_msg.h"
#include "common/math/sparse_grid/sparse_grid.h"
#include "common/payoff.h"
#include "kova/kova_bs_impli.h"
#include "kova/kova_rand.h"
#include "mod/VARSWAP3D/VARSWAP3D_STD/varswap3d_std.h"
#include "mod/VARSWAP3D/varswap3d.h"
#include "opt/STD/STD.h"

namespace {

class Varswap3d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    if (VARSWAP3D_model.init == 1) free_quorvel_model(&VARSWAP3D_model);
    ASSERT_EQ(VARSWAP3D_Init(&VARSWAP3D_model), 0);
  }
  void TearDown() override {
    svs_model_free(&m_);
    if (VARSWAP3D_model.init == 1) free_quorvel_model(&VARSWAP3D_model);
  }
  VAR *par() { return VARSWAP3D_model.ModelParams; }
  static void set_vector(VAR &v, std::initializer_list<double> x) {
    kova_vect_free(&v.Vvalue.V_VECT);
    v.Vvalue.V_VECT = kova_vect_create_from_zero(static_cast<int>(x.size()));
    int i = 0;
    for (double d : x) v.Vvalue.V_VECT->array[i++] = d;
  }
  // The working record of the current parameters completed for an option
  // of strike K maturing in T years.
  svs_model *model(int is_call, double K, double T) {
    svs_model_free(&m_);
    m_ = svs_model_create_from_Model(par());
    EXPECT_NE(m_, nullptr);
    m_->is_call = is_call;
    m_->strike = K;
    m_->T += T;
    m_->fwd = kova_forward_price(m_->S0, m_->r, m_->divid, m_->T);
    m_->discount = std::exp(-m_->r * m_->T);
    return m_;
  }
  double bs(const svs_model *m) const {
    return kova_bs_impli_call_put(m->is_call, m->sigma0, m->discount, m->fwd, m->strike, m->T);
  }
  double bs_delta(const svs_model *m) const {
    return std::exp((m->r - m->divid) * m->T) *
           kova_bs_impli_call_put_delta_forward(m->is_call, m->sigma0, m->discount, m->fwd,
                                                m->strike, m->T);
  }
  svs_model *m_ = nullptr;
};

TEST_F(Varswap3d, DefaultsGiveTheWorkingRecord) {
  svs_model *m = svs_model_create_from_Model(par());
  ASSERT_NE(m, nullptr);
  Option *call = nullptr;
  for (Option **o = STD_family; *o != nullptr; o++)
    if (std::strcmp((*o)->Name, "CallEuro") == 0) call = *o;
  ASSERT_NE(call, nullptr);
  call->Init(call, &VARSWAP3D_model);
  NumFunc_1 *payoff = call->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  payoff->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 95.5;
  EXPECT_EQ(svs_model_initialise_from_Option(m, call->OptionParams), 1.0);
  EXPECT_EQ(m->nb_factors, 3);
  EXPECT_EQ(m->is_call, 1);
  EXPECT_EQ(m->strike, 95.5);
  EXPECT_EQ(m->T, 1.0);
  EXPECT_EQ(m->fwd, 100.0);
  EXPECT_DOUBLE_EQ(m->sigma2, 0.04);
  EXPECT_DOUBLE_EQ(m->sum_nu, 1.6);
  EXPECT_DOUBLE_EQ(m->sqrt2kappa->array[2], std::sqrt(1.6));
  svs_model_free(&m);
  EXPECT_EQ(m, nullptr);
  svs_model_free(&m);  // a null record is left alone

  par()[VARSWAP3D_R].Vvalue.V_DOUBLE = 5;
  EXPECT_DOUBLE_EQ(model(1, 100, 1)->r, std::log(1.05));
  // A vector that went missing comes back with three entries 0.2.
  kova_vect_free(&par()[VARSWAP3D_KAPPA].Vvalue.V_VECT);
  ASSERT_EQ(VARSWAP3D_Init(&VARSWAP3D_model), 0);
  ASSERT_EQ(par()[VARSWAP3D_KAPPA].Vvalue.V_VECT->size, 3);
  EXPECT_EQ(par()[VARSWAP3D_KAPPA].Vvalue.V_VECT->array[1], 0.2);
}

TEST_F(Varswap3d, ChecksRefuseDatesLengthsAndOptions) {
  Option *call = nullptr;
  for (Option **o = STD_family; *o != nullptr; o++) {
    (*o)->Init(*o, &VARSWAP3D_model);
    const bool euro =
        std::strcmp((*o)->Name, "CallEuro") == 0 || std::strcmp((*o)->Name, "PutEuro") == 0;
    EXPECT_EQ(VARSWAP3D_STD_MC_VARSWAP3D.ChkOpt(*o, &VARSWAP3D_model), euro ? 0 : 1) << (*o)->Name;
    EXPECT_EQ(VARSWAP3D_STD_FD_AchdouPommier.ChkOpt(*o, &VARSWAP3D_model), euro ? 0 : 1)
        << (*o)->Name;
    if (std::strcmp((*o)->Name, "CallEuro") == 0) call = *o;
  }
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(VARSWAP3D_STD_ChkMix(call, &VARSWAP3D_model), 0);
  par()[VARSWAP3D_CURRENT_DATE].Vvalue.V_DOUBLE = call->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(VARSWAP3D_STD_ChkMix(call, &VARSWAP3D_model), 1);
  par()[VARSWAP3D_CURRENT_DATE].Vvalue.V_DOUBLE = 0;
  // Unequal vectors would make the methods read kappa past its end.
  set_vector(par()[VARSWAP3D_KAPPA], {2.0, 1.5});
  EXPECT_EQ(VARSWAP3D_STD_ChkMix(call, &VARSWAP3D_model), 1);
  EXPECT_EQ(
      VARSWAP3D_STD_MC_VARSWAP3D.Compute(call->OptionParams, par(), &VARSWAP3D_STD_MC_VARSWAP3D),
      UNTREATED_CASE);
  EXPECT_EQ(VARSWAP3D_STD_FD_AchdouPommier.Compute(call->OptionParams, par(),
                                                   &VARSWAP3D_STD_FD_AchdouPommier),
            UNTREATED_CASE);
}

TEST_F(Varswap3d, BadInputsAreRefused) {
  double p = 0, d = 0;
  Varswap3dMcResult r{};
  // Two factors: the sparse-grid operator is written for one or three.
  set_vector(par()[VARSWAP3D_NU], {0.8, 0.5});
  set_vector(par()[VARSWAP3D_KAPPA], {2.0, 1.5});
  EXPECT_EQ(varswap3d_fd(model(1, 100, 1), 4, 5, &p, &d), UNTREATED_CASE);
  EXPECT_EQ(varswap3d_mc(model(1, 100, 1), 100, 5, 0, &r), 0);  // any count is simulated
  set_vector(par()[VARSWAP3D_KAPPA], {2.0, 0.0});
  EXPECT_EQ(varswap3d_mc(model(1, 100, 1), 100, 5, 0, &r), UNTREATED_CASE);
  set_vector(par()[VARSWAP3D_NU], {0.8});
  set_vector(par()[VARSWAP3D_KAPPA], {2.0});
  par()[VARSWAP3D_SIGMA0].Vvalue.V_DOUBLE = -0.2;
  EXPECT_EQ(varswap3d_fd(model(1, 100, 1), 4, 5, &p, &d), UNTREATED_CASE);
  par()[VARSWAP3D_SIGMA0].Vvalue.V_DOUBLE = 0.2;
  // A quasi-random sequence of dimension 2 cannot feed 2 M draws a path.
  for (int gen = 0; gen <= 13; gen++) {
    if (kova_rand_or_quasi(gen) != 0) {
      EXPECT_EQ(varswap3d_mc(model(1, 100, 1), 100, 5, gen, &r), UNTREATED_CASE) << gen;
    }
  }
  // A level whose grid does not fit is refused, not attempted.
  EXPECT_EQ(varswap3d_fd(model(1, 100, 1), 40, 5, &p, &d), MEMORY_ALLOCATION_FAILURE);
}

// Without vol of vol (or without factors) the model is Black-Scholes at
// sigma0: the Monte Carlo path and its control coincide draw by draw and the
// grid's source vanishes, so both corrections are exactly 0.
TEST_F(Varswap3d, NoVolOfVolGivesBlackScholesExactly) {
  struct Case {
    std::initializer_list<double> nu, kappa;
    bool fd;
  };
  const Case cases[] = {
      {{0.0, 0.0, 0.0}, {2.0, 1.5, 0.8}, true}, {{0.0}, {1.0}, true}, {{}, {}, false}};
  par()[VARSWAP3D_R].Vvalue.V_DOUBLE = 4;
  par()[VARSWAP3D_DIVID].Vvalue.V_DOUBLE = 1;
  par()[VARSWAP3D_RHO].Vvalue.V_DOUBLE = -0.7;
  for (const Case &c : cases) {
    set_vector(par()[VARSWAP3D_NU], c.nu);
    set_vector(par()[VARSWAP3D_KAPPA], c.kappa);
    for (int call : {1, 0}) {
      for (double K : {90.0, 100.0, 0.0}) {
        SCOPED_TRACE(testing::Message()
                     << "factors " << c.nu.size() << " call " << call << " K " << K);
        Varswap3dMcResult r{};
        ASSERT_EQ(varswap3d_mc(model(call, K, 0.5), 200, 10, 0, &r), 0);
        EXPECT_EQ(r.price, bs(m_));
        EXPECT_EQ(r.delta, bs_delta(m_));
        if (!c.fd) continue;
        double p = 0, d = 0;
        ASSERT_EQ(varswap3d_fd(model(call, K, 0.5), 6, 3, &p, &d), 0);
        EXPECT_EQ(p, bs(m_));
        EXPECT_EQ(d, bs_delta(m_));
      }
    }
  }
}

// One factor with correlation and rates, where every term of the grid's
// operator works: the grid converges to the simulation's price and delta.
TEST_F(Varswap3d, OneFactorGridAgreesWithSimulation) {
  set_vector(par()[VARSWAP3D_NU], {0.8});
  set_vector(par()[VARSWAP3D_KAPPA], {2.0});
  par()[VARSWAP3D_RHO].Vvalue.V_DOUBLE = -0.5;
  par()[VARSWAP3D_R].Vvalue.V_DOUBLE = 5;
  par()[VARSWAP3D_DIVID].Vvalue.V_DOUBLE = 1;
  const struct {
    int call;
    double K;
  } cases[] = {{1, 100}, {0, 100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "call " << c.call << " K " << c.K);
    Varswap3dMcResult r{};
    ASSERT_EQ(varswap3d_mc(model(c.call, c.K, 1), 20000, 20, 0, &r), 0);
    double p = 0, d = 0;
    ASSERT_EQ(varswap3d_fd(model(c.call, c.K, 1), 8, 20, &p, &d), 0);
    // The stochastic volatility moves the price well beyond the errors.
    EXPECT_GT(std::fabs(p - bs(m_)), 8 * r.price_error);
    EXPECT_GT(std::fabs(d - bs_delta(m_)), 8 * r.delta_error);
    EXPECT_NEAR(p, r.price, 4 * r.price_error + 0.01);
    EXPECT_NEAR(d, r.delta, 4 * r.delta_error + 0.002);
  }
}

// The time loop covers the maturity, not more: two implicit steps already
// give the correction of a fine time grid to a few percent (an extra step of
// T/N would stretch the horizon by half at N = 2).
TEST_F(Varswap3d, FewTimeStepsApproachFineTimeGrid) {
  set_vector(par()[VARSWAP3D_NU], {0.8});
  set_vector(par()[VARSWAP3D_KAPPA], {2.0});
  double fine = 0, coarse = 0, d = 0;
  ASSERT_EQ(varswap3d_fd(model(1, 100, 1), 7, 64, &fine, &d), 0);
  ASSERT_EQ(varswap3d_fd(model(1, 100, 1), 7, 2, &coarse, &d), 0);
  const double correction = fine - bs(m_);
  EXPECT_GT(std::fabs(correction), 0.05);
  EXPECT_LT(std::fabs(coarse - fine), 0.2 * std::fabs(correction));
}

// Three factors driven by one Brownian motion, with correlation and rates:
// every cross term of the four-dimensional operator works. The grid of the
// default level is within its discretisation (a few hundredths at level 7)
// of the simulation.
TEST_F(Varswap3d, ThreeFactorGridAgreesWithSimulation) {
  par()[VARSWAP3D_RHO].Vvalue.V_DOUBLE = -0.3;
  par()[VARSWAP3D_R].Vvalue.V_DOUBLE = 3;
  Varswap3dMcResult r{};
  ASSERT_EQ(varswap3d_mc(model(1, 100, 1), 20000, 10, 0, &r), 0);
  double p = 0, d = 0;
  ASSERT_EQ(varswap3d_fd(model(1, 100, 1), 7, 10, &p, &d), 0);
  EXPECT_GT(std::fabs(r.price - bs(m_)), 8 * r.price_error);
  EXPECT_NEAR(p, r.price, 4 * r.price_error + 0.08);
  EXPECT_NEAR(d, r.delta, 4 * r.delta_error + 0.005);
}

// At the model's defaults (three factors, rho = 0, r = q = 0, strike 100,
// one year) the call is the mean Black-Scholes call on the integrated
// variance sigma0^2 int f(Y)^2 dt: with exact Gaussian steps of the factors
// (500 per year, trapezoidal integral, 2x10^5 paths) it is 8.809 +- 0.006.
// The grid's error falls with the level: at 100 time steps level 7 is 1.2%
// high, level 8 (the default) 0.3%; a few time steps pull the price down a
// little. At r = q = 0 and the money the put is the call (parity).
TEST_F(Varswap3d, DefaultLevelMeetsTheConditionalBlackScholesReference) {
  const double reference = 8.809;
  double coarse = 0, call = 0, put = 0, d = 0;
  ASSERT_EQ(varswap3d_fd(model(1, 100, 1), 6, 4, &coarse, &d), 0);
  ASSERT_EQ(varswap3d_fd(model(0, 100, 1), 6, 4, &put, &d), 0);
  EXPECT_NEAR(put, coarse, 1e-9);
  ASSERT_EQ(varswap3d_fd(model(1, 100, 1), 8, 4, &call, &d), 0);
  EXPECT_NEAR(call, reference, 0.005 * reference);
}

// The simulation's delta is the pathwise derivative of its price: on the
// same draws (the generator restarts with every call) it matches the central
// difference of the price in the spot, for strikes where the weight S_T / S0
// of each path's indicator is far from 1 too.
TEST_F(Varswap3d, SimulationDeltaIsThePathwiseDerivativeOfItsPrice) {
  set_vector(par()[VARSWAP3D_NU], {0.8, 0.5});
  set_vector(par()[VARSWAP3D_KAPPA], {2.0, 1.0});
  par()[VARSWAP3D_RHO].Vvalue.V_DOUBLE = -0.5;
  par()[VARSWAP3D_R].Vvalue.V_DOUBLE = 5;
  par()[VARSWAP3D_DIVID].Vvalue.V_DOUBLE = 2;
  const double h = 0.05;
  for (int call : {1, 0}) {
    for (double K : {70.0, 100.0, 140.0}) {
      SCOPED_TRACE(testing::Message() << "call " << call << " K " << K);
      Varswap3dMcResult r{}, up{}, down{};
      ASSERT_EQ(varswap3d_mc(model(call, K, 1), 5000, 10, 0, &r), 0);
      par()[VARSWAP3D_SPOT].Vvalue.V_DOUBLE = 100 + h;
      ASSERT_EQ(varswap3d_mc(model(call, K, 1), 5000, 10, 0, &up), 0);
      par()[VARSWAP3D_SPOT].Vvalue.V_DOUBLE = 100 - h;
      ASSERT_EQ(varswap3d_mc(model(call, K, 1), 5000, 10, 0, &down), 0);
      par()[VARSWAP3D_SPOT].Vvalue.V_DOUBLE = 100;
      // Paths whose payoff kinks inside the bump leave a few 1e-4; an
      // unweighted indicator difference would be off by some 3e-3 at 70 and 140.
      EXPECT_NEAR(r.delta, (up.price - down.price) / (2 * h), 1e-3);
    }
  }
}

// The grid of n factors has dimension n + 1; its point count, the boundary
// point included, is what the solver's vectors hold.
TEST(Varswap3dGrid, PointCounts) {
  const struct {
    int dim, level, points;
  } cases[] = {{4, 7, 7938}, {4, 8, 23298}, {4, 10, 178178}, {2, 7, 770}};
  for (const auto &c : cases) EXPECT_EQ(Size_GridSparse(c.dim, c.level) + 1, c.points) << c.level;
}

}  // namespace

namespace {

struct OperatorOwner {
  svs_sparse_operator *op;
  ~OperatorOwner() { svs_sparse_operator_free(&op); }
};

}  // namespace

// The exported pieces of the sparse-grid scheme: the volatility factor is 1
// at the centre and 0 at the boundary point; each operator adds nothing on
// a grid of another dimension; with theta 0 the matrix product is a x + b y;
// the preconditioner lies in (0, 1]; the solve from a zero correction gives
// the method's price.
TEST_F(Varswap3d, ExportedOperatorPieces) {
  set_vector(par()[VARSWAP3D_NU], {0.8});
  set_vector(par()[VARSWAP3D_KAPPA], {2.0});
  svs_model *m = model(1, 100, 1);
  OperatorOwner one{svs_sparse_operator_create(6, 10, m)};
  ASSERT_NE(one.op, nullptr);
  double v = -1, v2 = -1;
  Get_Local_Volatility(one.op, 1, &v, &v2);
  EXPECT_DOUBLE_EQ(v, 1.0);
  EXPECT_DOUBLE_EQ(v2, 1.0);
  Get_Local_Volatility(one.op, 0, &v, &v2);
  EXPECT_EQ(v, 0.0);
  const int np = Size_GridSparse(2, 6) + 1;
  KovaVect *x = kova_vect_create_from_zero(np), *y = kova_vect_create_from_zero(np);
  for (int i = 1; i < np; i++) {
    x->array[i] = std::sin(i);
    y->array[i] = std::cos(i);
  }
  EXPECT_EQ(Operator_SVS_X3F(x, y, one.op, 1.0), 1);
  GridSparse_apply_svs(one.op, x, y, 2.0, 0.5);  // theta is 0 before a solve
  for (int i = 1; i < np; i++) EXPECT_DOUBLE_EQ(y->array[i], 2 * std::sin(i) + 0.5 * std::cos(i));
  GridSparse_preconditioner_svs_init(one.op);
  GridSparse_apply_svs_PC(one.op, x, y);
  for (int i = 1; i < np; i++) {
    const double P = y->array[i] / x->array[i];
    EXPECT_GT(P, 0);
    EXPECT_LE(P, 1);
  }
  kova_vect_free(&x);
  kova_vect_free(&y);
  KovaVect *u = kova_vect_create_from_zero(np);
  ASSERT_EQ(GridSparse_Solve_svs(one.op, u), 0);
  double price = 0, delta = 0;
  ASSERT_EQ(varswap3d_fd(m, 6, 10, &price, &delta), 0);
  EXPECT_NEAR(u->array[1] + bs(m), price, 1e-12);
  kova_vect_free(&u);
  set_vector(par()[VARSWAP3D_NU], {0.8, 0.5, 0.3});
  set_vector(par()[VARSWAP3D_KAPPA], {2.0, 1.0, 0.5});
  OperatorOwner three{svs_sparse_operator_create(3, 4, model(1, 100, 1))};
  ASSERT_NE(three.op, nullptr);
  const int np3 = Size_GridSparse(4, 3) + 1;
  x = kova_vect_create_from_zero(np3);
  y = kova_vect_create_from_zero(np3);
  EXPECT_EQ(Operator_SVS_X1F(x, y, three.op, 1.0), 1);
  EXPECT_EQ(Operator_SVS_X3F(x, y, three.op, 1.0), 0);
  kova_vect_free(&x);
  kova_vect_free(&y);
}
