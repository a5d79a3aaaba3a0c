# CIR++ one-factor model from batch files: every method on every option it
# accepts prices with a finite result and status 0; a bond beyond the curve
# file is refused with the range message and a non-zero status.
. "$2/common.inc"
pairs="ZeroCouponBond:CF_Cirpp1d_ZCBond ZeroCouponBond:FD_Cirpp1d_ZCBond
ZeroCouponCallBondEuro:CF_Cirpp1d_ZBCallEuro ZeroCouponCallBondEuro:FD_Cirpp1d_ZBO
ZeroCouponPutBondEuro:CF_Cirpp1d_ZBPutEuro ZeroCouponPutBondEuro:FD_Cirpp1d_ZBO
ZeroCouponCallBondAmer:FD_Cirpp1d_ZBO ZeroCouponPutBondAmer:FD_Cirpp1d_ZBO
Cap:CF_Cirpp1d_Cap Cap:TR_Cirpp1d_CAPFLOOR Floor:CF_Cirpp1d_Floor Floor:TR_Cirpp1d_CAPFLOOR
PayerSwaption:CF_Cirpp1d_PayerSwaption PayerSwaption:TR_CIRpp1d_Swaption
ReceiverSwaption:CF_Cirpp1d_ReceiverSwaption ReceiverSwaption:TR_CIRpp1d_Swaption"
for pair in $pairs; do
  printf 'pro i\nact p\nmod CirPP1D\nopt %s\n%s\n' "${pair%%:*}" "${pair##*:}" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$pair: status $status"; }
  grep -qE '^Price: [0-9]' out.txt || { cat out.txt; fail "$pair: no finite price"; }
done
# The defaults' prices (flat curve 5%, k 0.15, theta 0.05, sigma 0.1).
printf 'pro i\nact p\nmod CirPP1D\nopt ZeroCouponBond\nCF_Cirpp1d_ZCBond\n' > bond.in
run_cli out.txt '' bond.in
expect_in out.txt "Price: 0.951229"
run_batch far.in 'pro i\nact p\nmod CirPP1D\nm Initial Yields Curve 1\nopt ZeroCouponBond\nm Contract Maturity 60\nCF_Cirpp1d_ZCBond\n' '-ne 0' "maturity beyond the curve"
expect_in out.txt "Error : time bigger than the last time value entered in initialyield.dat"
exit 0
