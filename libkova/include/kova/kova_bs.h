// Black-Scholes closed forms with a continuous dividend yield.
#ifndef KOVA_BS_H
#define KOVA_BS_H

// Parameter record read by kova_bs_increment_call_put through its untyped
// parameter address; fields in this order.
typedef struct {
  int is_call;   // non-zero for a call
  double price;  // target option price
  double r;
  double divid;
  double s;
  double K;
  double T;
} KovaBsIncrementParams;

int kova_cf_call_bs(double s, double K, double T, double r, double divid, double sigma,
                    double *price, double *delta);
int kova_cf_put_bs(double s, double K, double T, double r, double divid, double sigma,
                   double *price, double *delta);
double kova_bs_call(double s, double K, double T, double r, double divid, double sigma);
double kova_bs_put(double s, double K, double T, double r, double divid, double sigma);
double kova_bs_call_put(int is_call, double s, double K, double T, double r, double divid,
                        double sigma);
double kova_bs_gamma(double s, double K, double T, double r, double divid, double sigma);
double kova_bs_vega(double s, double K, double T, double r, double divid, double sigma);
// fx = price - BS price(sigma), dfx = -vega(sigma): the residual of the
// implied-volatility equation and its derivative.
void kova_bs_increment_call_put(double sigma, double *fx, double *dfx, void *params);

#endif
