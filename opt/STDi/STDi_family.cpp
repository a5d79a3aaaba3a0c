// The STDi family table in menu order.
#include "opt/STDi/STDi.h"

// Lists the STDi options by address; the closing nullptr marks the end, so new entries go before
// it.
Option *STDi_family[] = {&STDi_ZeroCouponBond, &STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro, &STDi_ZeroCouponCallBondAmer, &STDi_ZeroCouponPutBondAmer, &STDi_CouponBearingCallEuro, &STDi_Cap, &STDi_Floor, &STDi_Caplet, &STDi_PayerSwaption, &STDi_ReceiverSwaption, &STDi_PayerBermudanSwaption, &STDi_ReceiverBermudanSwaption, nullptr};
