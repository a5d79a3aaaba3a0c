// The print format of a real parameter value: the fixed form with six
// decimals where it shows the value faithfully, the general form where it
// does not (a volatility of 1e-9 printed as 0.000000 read as 0).
#ifndef QUORVEL_COMMON_REAL_FORMAT_H
#define QUORVEL_COMMON_REAL_FORMAT_H

#include <string>

// "%f" (six decimals, the house form of every value of 0.001 or more), or
// "%.6g" for a value whose six decimals miss more than a thousandth of it.
const char *quorvel_real_format(double x);
// The value in that format.
std::string quorvel_real_text(double x);

#endif
