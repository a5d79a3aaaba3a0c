// The option check of the interest-rate method records.
#include "mod/rate_methods/rate_records.h"

#include <cstring>

namespace {

// The option of each bit of RateOption, in bit order.
constexpr const char *kOptionNames[] = {"ZeroCouponBond",
                                        "ZeroCouponCallBondEuro",
                                        "ZeroCouponPutBondEuro",
                                        "ZeroCouponCallBondAmer",
                                        "ZeroCouponPutBondAmer",
                                        "Cap",
                                        "Floor",
                                        "PayerSwaption",
                                        "ReceiverSwaption",
                                        "PayerBermudanSwaption",
                                        "ReceiverBermudanSwaption",
                                        "Caplet",
                                        "CouponBearingCallEuro"};

}  // namespace

// Walks kOptionNames while bit moves left in step, so the name at index i stands for bit 1u << i
// of RateOption; a new option needs the same place in both. The comparison is of whole names: with
// the mask RATE_OPT_CAPFLOOR (32 + 64 = 96), "Floor" matches at bit 64 and gives 0, while
// "Caplet", bit 2048, gives 1.
int rate_option_check(const Option *opt, unsigned options) {
  if (opt == nullptr || opt->Name == nullptr) return 1;
  unsigned bit = 1;
  for (const char *name : kOptionNames) {
    if ((options & bit) != 0 && std::strcmp(opt->Name, name) == 0) return 0;
    bit <<= 1;
  }
  return 1;
}
