// The normal distribution.
#ifndef KOVA_NORMAL_H
#define KOVA_NORMAL_H

// Standard normal distribution function: P(N(0,1) <= x).
double cdf_nor(double x);

#endif
