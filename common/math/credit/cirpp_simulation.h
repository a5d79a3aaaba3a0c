// Path simulation of the CIR++ short rate and default intensity, and default
// times drawn from a simulated intensity.
//
// The CIR factor moves by an explicit scheme on its square root: with
// alpha = 1 - k Delta / 2 and beta = (k theta - sigma^2 / 4) Delta, a step
// with Brownian increment w takes y = sigma w / (2 alpha) + alpha sqrt(x) and
// the new factor y^2 + beta. Under the Feller condition beta > 0, so the
// factor stays positive without truncation. Step j (from 0) returns the new
// factor plus the shift table entry j, the shift at (j + 1) dt.
//
// A path starts from _xt = x0 and _step = -1, set by the caller; a path has
// at most _N steps (the shift table); a further step raises std::logic_error.
// Draws come from the indexed generator _generator (kova/kova_rand.h).
//
// The constructors take the CIR factor as a record: its start x0, speed
// kappa, long-term mean theta and volatility sigma (the process's _x0, _k,
// _theta and _sigma).
#ifndef QUORVEL_COMMON_MATH_CREDIT_CIRPP_SIMULATION_H
#define QUORVEL_COMMON_MATH_CREDIT_CIRPP_SIMULATION_H

#include <string>
#include <vector>

#include "common/math/credit/cirpp.h"
#include "common/math/rates/cir_forward_cubature.h"

// ceil(x) that ignores a rounding excess of 1e-9: a horizon built from whole
// steps (3 dt, say) counts 3 steps even when T / dt comes out 3.0000000000000004.
double cirpp_step_count(double x);

class CIRppSR_Explicit0 : public CIRppSR {
 public:
  int _generator;
  double _sqrtDelta;  // sqrt(Delta), Delta = _T / _N
  double _alpha;
  double _beta;

  CIRppSR_Explicit0(int generator, const CirFactor &factor, double T, const std::string &fileName,
                    double dt);
  CIRppSR_Explicit0(int generator, const CirFactor &factor, double T,
                    const std::vector<double> &zcMat, const std::vector<double> &zcRates,
                    double dt);

  // _T = T, _N = ceil(T / dt) and the scheme terms for Delta = T / N. The
  // shift table is not rebuilt: a horizon past the construction one raises.
  void Set_T(double T) override;
  // One step with w = sqrt(Delta) G, G a standard normal.
  virtual double Next();
  // One step with the given increment (no draw).
  double NextI(double w);
  void SetTerms();
  // Monte Carlo estimate of E[exp(-integral of the short rate from 0 to T)]
  // over n paths (right-end sums of step dt); n < 1 raises.
  double ZeroCoupon_MC(double T, int n);

 protected:
  double Step(double w);
};

class CIRppSR_Explicit0_Correlated : public CIRppSR_Explicit0 {
 public:
  double _rho;     // correlation with the intensity's Brownian motion
  double _rhoBar;  // sqrt(1 - rho^2)

  // rho outside [-1, 1] raises "Correlation must be in [-1, 1].\n".
  CIRppSR_Explicit0_Correlated(int generator, const CirFactor &factor, double T, double rho,
                               const std::string &fileName, double dt);
  CIRppSR_Explicit0_Correlated(int generator, const CirFactor &factor, double T, double rho,
                               const std::vector<double> &zcMat, const std::vector<double> &zcRates,
                               double dt);

  // Two draws G1, G2: w = sqrt(Delta) (rho G1 + rhoBar G2).
  double Next() override;
  // One draw G: w = rhoBar sqrt(Delta) G + rho wI, wI the intensity's
  // increment over the same step.
  double Next(double wI);
};

class CIRppDI_Explicit0 : public CIRppDI {
 public:
  int _generator;
  double _sqrtDelta;  // sqrt(dt): the intensity steps by the precision itself
  double _alpha;
  double _beta;

  CIRppDI_Explicit0(int generator, const CirFactor &factor, double T, const std::string &fileName,
                    double dt);
  CIRppDI_Explicit0(int generator, const CirFactor &factor, double T,
                    const std::vector<double> &spreadMat, const std::vector<double> &spreadRates,
                    double dt);

  // _T = T and _N = ceil(T / dt); the step stays dt.
  void Set_T(double T) override;
  virtual double Next();
  // Draws w = sqrt(dt) G, stores it in w and steps with it.
  virtual double Next(double &w);
  double NextI(double w);
  void SetTerms();
  double ZeroCoupon_MC(double T, int n);
  // The largest simulated value over n paths of horizon T; n < 1 raises.
  double ComputeSup(double T, int n);

 protected:
  double Step(double w);
};

class CIRppDI_Explicit0_Correlated : public CIRppDI_Explicit0 {
 public:
  double _rho;

  // rho outside [-1, 1] raises "Correlation must be in [-1, 1].\n".
  CIRppDI_Explicit0_Correlated(int generator, const CirFactor &factor, double T, double rho,
                               const std::vector<double> &spreadMat,
                               const std::vector<double> &spreadRates, double dt);

  // G1 then G2: w = sqrt(T / N) (rho G1 + sqrt(1 - rho^2) G2).
  double Next() override;
  using CIRppDI_Explicit0::Next;
};

// Default time of a CIR++ intensity: the first grid time t at which the
// cumulative intensity reaches the exponential threshold -ln U.
class DefaultTimeCIRpp {
 public:
  CIRppDI_Explicit0 _intensity;
  double _barrier;  // an upper bound taken for the intensity

  DefaultTimeCIRpp(int generator, const CirFactor &factor, double T,
                   const std::vector<double> &spreadMat, const std::vector<double> &spreadRates,
                   double dt, double barrier);

  // A default time, 0 meaning none within the horizon. When ln U < -T barrier
  // the path is skipped (even an intensity at the barrier would not reach the
  // threshold before T).
  double Next();
  // The same, storing the increment of step i in w[i] (w grows to N entries
  // when shorter); steps not simulated leave their entries untouched.
  double Next(std::vector<double> &w);
  // Fraction of n paths without default before T; n < 1 raises.
  double SurvivalProb_MC(double T, int n);
  // exp(-integral of the market intensity from 0 to t).
  double SurvivalProb_CF(double t) const;

 private:
  template <class Step>
  double Draw(Step step);
};

#endif
