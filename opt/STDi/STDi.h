// Interest-rate option family STDi: zero-coupon bonds and bond options, caps, floors, caplets and swaptions.
#ifndef QUORVEL_OPT_STDI_H
#define QUORVEL_OPT_STDI_H

#include "common/catalogue.h"

extern Option STDi_ZeroCouponBond;
extern Option STDi_ZeroCouponCallBondEuro;
extern Option STDi_ZeroCouponPutBondEuro;
extern Option STDi_ZeroCouponCallBondAmer;
extern Option STDi_ZeroCouponPutBondAmer;
extern Option STDi_CouponBearingCallEuro;
extern Option STDi_Cap;
extern Option STDi_Floor;
extern Option STDi_Caplet;
extern Option STDi_PayerSwaption;
extern Option STDi_ReceiverSwaption;
extern Option STDi_PayerBermudanSwaption;
extern Option STDi_ReceiverBermudanSwaption;

// Menu order, null-terminated.
extern Option *STDi_family[];

#endif
