// The generalized Hull-White model's caplet-volatility market data, its
// calibration (Black caplet volatilities to the piecewise-constant short-rate
// volatility) and its pricing formulas: bond, bond options, caplets.
//
// Caplet file (text): "periodicity=<delta>" on the first line, then one
// caplet a line, "<Black volatility> t=<maturity>", maturities increasing.
#ifndef QUORVEL_MOD_HULLWHITE1DGENERALIZED_HW1DG_CALIBRATION_H
#define QUORVEL_MOD_HULLWHITE1DGENERALIZED_HW1DG_CALIBRATION_H

#include "common/math/rates/tree_hw1dg.h"
#include "common/math/rates/zc_market_data.h"
#include "kova/kova_vector.h"

struct MktATMCapletVolData {
  double periodicity = 0.0;          // delta, the caplets' accrual period
  KovaVect *maturities = nullptr;    // reset dates T_i, increasing
  KovaVect *volatilities = nullptr;  // Black volatility of the ATM caplet of T_i
  int count = 0;
};

// Reads the caplet file chosen by key (2: "impliedcapletvol_2.dat", any
// other: "impliedcapletvol_1.dat") in the data directory. Returns 0;
// UNABLE_TO_OPEN_FILE after "Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE
// CHEMIN"; or COMPUTATION_FAILED after a message naming the line when the
// content is unusable (no "periodicity=" line with a positive period, a
// malformed line, a volatility not positive, maturities not positive and
// increasing, no caplet). On an error the record holds no caplets.
int ReadCapletMarketData(MktATMCapletVolData *data, int key);
int DeleteMktATMCapletVolData(MktATMCapletVolData *data);

// Fills model: a, the caplet maturities as volatility change times and the
// calibrated volatilities. Returns 0, or COMPUTATION_FAILED after a message
// (a = 0, an implied volatility not found, a period whose volatility has no
// real value).
int hw1dg_calibrate_volatility(ModelHW1dG *model, const ZCMarketData *curve,
                               const MktATMCapletVolData *data, double a);
// The volatility of the forward bond of each caplet, from its Black price:
// times receives a copy of the maturities, vols the volatilities. Returns 0
// or an error index.
int From_Black_To_HW1dG_volatility(const ZCMarketData *curve, const MktATMCapletVolData *data,
                                   KovaVect *times, KovaVect *vols);
// The lognormal volatility of the forward bond P(T, T + delta) at which
// hw1dg_caplet_price gives price: Newton's method from 0.5 on the vega,
// kept inside a bracket, to a price residual below 1e-10 within 100 steps.
// Returns the volatility, or NaN when no volatility gives the price.
double hw1dg_fwd_zc_vol_implied_newton(const ZCMarketData *curve, double price, double K,
                                       double delta, double T);

// 1/2 int_0^t sigma(s)^2 exp(-2 a (t - s)) ds.
double Integrale(const ModelHW1dG *model, double t);
// P(t, T | r) = P(T) / P(t) exp(B f(t) - B^2 Integrale(t) - B r).
double DiscountFactor(const ZCMarketData *curve, const ModelHW1dG *model, double t, double T,
                      double r);
// Average volatility over [0, t] of the forward price of the bond maturing
// at T: sqrt(2 Integrale(t) / t) (1 - exp(-a (T - t))) / a.
double hw1dg_fwd_zc_average_vol(const ModelHW1dG *model, double t, double T);
// European call and put expiring at S, strike X, on the bond maturing at T.
double hw1dg_zc_call_price(const ZCMarketData *curve, const ModelHW1dG *model, double X, double S,
                           double T);
double hw1dg_zc_put_price(const ZCMarketData *curve, const ModelHW1dG *model, double X, double S,
                          double T);
// Caplet (floorlet) of rate K on [T, T + delta]: a put (call) on the bond
// P(T, T + delta) whose forward price has the lognormal volatility sigma.
double hw1dg_caplet_price(const ZCMarketData *curve, double sigma, double K, double delta,
                          double T);
double hw1dg_floorlet_price(const ZCMarketData *curve, double sigma, double K, double delta,
                            double T);
// Black's caplet price and its implied volatility (from 0.1; NaN when none).
double black_caplet_price(const ZCMarketData *curve, double sigma, double K, double delta,
                          double T);
double bk_caplet_vol_implied_newton(const ZCMarketData *curve, double price, double K, double delta,
                                    double T);

#endif
