// Reference prices of the callable convertible bonds with a coupon whose call
// protection depends on the day ends' history, independent of the method's
// regressions: a plain Monte Carlo of the spot (Euler steps, 4 a day, the
// method's dates) that needs no conditional expectation, since both parties'
// choices are known in advance here:
//  - the holder never converts early: the coupon (14.4 a year) exceeds the
//    expected loss of the stock at default, lambda(S) S with lambda(S) =
//    0.02 (S0/S)^1.2 (at most 3.2 a year above S = 10), and the put strike
//    is 0, so holding is worth more than max(S, P);
//  - once the call opens, the spot is at or above L = C, where the holder's
//    and the issuer's values are both S: the bond ends there at S.
// The value of a path is its coupons, discounted with the rate plus the
// intensity, up to the call's opening or maturity, plus S then (max(S, K) at
// maturity), the recovery being 0.
//
// Usage: reference_callable_convertible_mc window|count|first [paths] [seed]
//   window: the call opens after 10 consecutive day ends at or above L;
//   count:  once 10 of the last 30 day ends (the current one included, all of
//           them while fewer have passed) closed at or above L;
//   first:  at the first date at or above L (the standard protection).
// With the model's defaults (spot 100.55, rate 5% a year compounded, no
// dividend, loss 1, volatility 0.2) and the options' (180 days, strike 100,
// L = C = 103), a year of 365 days.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

int main(int argc, char **argv) {
  const char *kind = argc > 1 ? argv[1] : "window";
  const long paths = argc > 2 ? std::atol(argv[2]) : 1000000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  const bool window = std::strcmp(kind, "window") == 0, count = std::strcmp(kind, "count") == 0;
  const int spd = 4, days = 180, W = 10, period = 30, N = spd * days;
  const double S0 = 100.55, r = std::log(1.05), sigma = 0.2, c = 14.4, L = 103, K = 100;
  const double dt = (days / 365.0) / N, sdt = std::sqrt(dt);
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal;
  std::vector<int> above(days);
  double sum = 0, sum2 = 0;
  for (long m = 0; m < paths; m++) {
    double S = S0, cum = 0, flows = 0, X = 0;
    int run = 0, total = 0;
    for (int n = 0;; n++) {
      if (n == N) {
        X = std::fmax(S, K);
        break;
      }
      bool open = false;
      if (window || count) {
        if (n % spd == 0) {
          const int d = n / spd;
          above[d] = S >= L ? 1 : 0;
          run = above[d] ? run + 1 : 0;
          total += above[d];
          if (d >= period) total -= above[d - period];
          open = window ? run >= W : total >= W;
        }
      } else {
        open = S >= L - 1e-6;
      }
      if (open) {
        X = S;
        break;
      }
      const double lambda = 0.02 * std::pow(S0 / S, 1.2);
      S *= 1 + (lambda + r) * dt + sigma * sdt * normal(gen);
      cum += lambda + r;
      flows += c * dt * std::exp(-dt * cum);
    }
    const double v = std::exp(-dt * cum) * X + flows;
    sum += v;
    sum2 += v * v;
  }
  const double n_paths = static_cast<double>(paths), mean = sum / n_paths;
  std::printf("%s, %ld paths, seed %u: %.5f +- %.5f\n", kind, paths, seed, mean,
              std::sqrt((sum2 / n_paths - mean * mean) / n_paths));
  return 0;
}
