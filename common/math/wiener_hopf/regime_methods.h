// What the regime-switching Kou and tempered stable methods share: reading
// the regime file, the per-regime drift and killing rate of the damped
// process, and the call of the regime-switching Wiener-Hopf pricers for one
// chosen starting regime.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_REGIME_METHODS_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_REGIME_METHODS_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"

enum class RsProduct { KnockOut, American, Digital };

// model is WhExponent::Kou or WhExponent::TemperedStable.
struct RsRequest {
  WhExponent model = WhExponent::Kou;
  RsProduct product = RsProduct::KnockOut;
  const char *method = "Regime-switching Wiener-Hopf";  // names the refusals
  const char *path = nullptr;  // the regime file
  double S0 = 0, T = 0;
  double scale = 0, h = 0;
  long steps = 0;
  long state = 1;     // starting regime, 1 .. n
  bool call = false;  // a call payoff, else a put
  bool up = false;    // knock-out: an upper barrier, else a lower one
  double K = 0;       // strike (digital: the level that pays)
  double L = 0;       // knock-out barrier
  double rebate = 0;  // knock-out rebate, digital amount
};

// Damping exponent of the regimes' values: "upper" starts from -1 and takes
// at each regime the larger of itself and (-1 when the downward decay rate
// exceeds 1, else minus half of it); "lower" starts from 2 and takes the
// smaller of itself and (2 when the upward decay rate exceeds 2, else half
// of one plus it). decay holds the regimes' rates.
double rs_damping(bool upper, const double *decay_up, const double *decay_down, int n);

// Reads the regime file and reports every regime value outside the model's
// domain on the screen ("Bad value <x> for <name> of regime <j> in <path>:
// it must be <range>"): rates above -100 %; Kou: sigma >= 0, eta+ > 1,
// eta- > 0, lambda >= 0, p in [0, 1]; tempered stable: orders strictly
// between 0 and 2 and other than 1, lambda+ > 1, lambda- > 0, C+, C- >= 0.
// Returns the count of refused values, 1 for a file the reader refuses
// (after the reader's own line).
int rs_regime_file_bad(WhExponent model, const char *path);

// Reads the regime file anew, checks every regime's parameters and the
// chosen state, prices and writes the chosen regime's price and delta.
// Returns 0, or an error index after a message: UNABLE_TO_OPEN_FILE when
// the file cannot be read or is refused ("An error occured while reading
// file!" on the standard output after the reader's own line),
// UNTREATED_CASE for a state outside 1 .. n or a regime whose parameters
// have no exponent, or the pricer's index; COMPUTATION_FAILED when the
// price or delta is not finite.
int rs_levy_price(const RsRequest &req, double *price, double *delta);

#endif
