#include "kova_normal.h"

#include <cmath>

double cdf_nor(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
