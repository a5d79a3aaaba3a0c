# Bhar-Chiarella and affine three-factor pricings from batch files: every
# method on every option it accepts gives a finite price and status 0; a
# "Volatility Parameter  Tau" beyond the bond is refused with its message
# and status 2.
. "$2/common.inc"
finite_prices() { # FILE COUNT: COUNT "Price:" lines, each a finite number
  local n
  n=$(grep -cE '^Price: -?[0-9]+\.[0-9]+' "$1")
  [ "$n" -eq "$2" ] || { cat "$1"; fail "expected $2 finite prices, found $n"; }
}
bc='pro i\nact p\nmod BharChiarella1D\n'
run_batch zcb.in "${bc}opt ZeroCouponBond\nCF_BharChiarella1d_ZCBond\nma\nFD_Adi_BharChiarella1d_ZCBond\nma\nFD_Implicit_BharChiarella1d_ZCBond\nm SpotRateSpaceStepNumber 60\nm ForwardRateSpaceStepNumber 60\n" '-eq 0' "bond"
finite_prices out.txt 3
expect_in out.txt "Price: 0.959845"
for o in ZeroCouponCallBondEuro ZeroCouponPutBondEuro; do
  printf "${bc}opt $o\nMC_BC_TEICHMANNBAYER\nma\nFD_Adi_BharChiarella1d_ZBO\nma\nFD_Implicit_BharChiarella1d_ZBO\nm SpotRateSpaceStepNumber 60\nm ForwardRateSpaceStepNumber 60\n" > zbo.in
  run_cli out.txt '' zbo.in
  [ $status -eq 0 ] || { cat out.txt; fail "$o: status $status"; }
  finite_prices out.txt 3
  expect_in out.txt "MC Error: "
done
run_batch tau.in "${bc}m Volatility Parameter  Tau 1.01\nopt ZeroCouponBond\nCF_BharChiarella1d_ZCBond\n" '-eq 2' "tau beyond the bond"
expect_in out.txt "TAU VOLATILITY PARAMETER GREATER THAN BOND MATURITY"
run_batch a3.in 'pro i\nact p\nmod Affine3D\nopt CouponBearingCallEuro\nFD_NataliniBriani_Affine3D_Swaption\nm SpaceStepNumber 1  11\nm SpaceStepNumber 2 11\nm SpaceStepNumber 3 11\n' '-eq 0' "affine"
finite_prices out.txt 1
