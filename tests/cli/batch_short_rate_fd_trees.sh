# Vasicek finite-difference and squared-Gaussian tree methods from batch
# files: each method prices every option it accepts with a finite price at
# its defaults; a theta outside [0.5, 1] is refused and the default kept.
. "$2/common.inc"
price_all() {
  local model=$1 method=$2
  shift 2
  for option in "$@"; do
    printf "pro i\nact p\nmod ${model}\nopt ${option}\n${method}\n" > run.in
    run_cli out.txt '' run.in
    [ $status -eq 0 ] || { cat out.txt; fail "${method} on ${option}: status $status"; }
    grep -qE '^ *Price: -?[0-9]+\.[0-9]+' out.txt || { cat out.txt; fail "${method} on ${option}: no price"; }
  done
}
bonds="ZeroCouponCallBondEuro ZeroCouponCallBondAmer ZeroCouponPutBondEuro ZeroCouponPutBondAmer"
for kind in Explicit Gauss; do
  price_all Vasicek1D FD_${kind}_Vasicek1d_ZCBond ZeroCouponBond
  price_all Vasicek1D FD_${kind}_Vasicek1d_ZBO $bonds
  price_all Vasicek1D FD_${kind}_Vasicek1d_CapFloor Cap Floor
  price_all Vasicek1D FD_${kind}_Vasicek1d_Swaption PayerSwaption ReceiverSwaption
done
price_all SG1D TR_SquareGaussian1d1d_ZCBond ZeroCouponBond
price_all SG1D TR_SquareGaussian1d1d_ZBO $bonds
price_all SG1D TR_SquareGaussian1d_CapFloor Cap Floor
price_all SG1D TR_SquareGaussian1d_Swaption PayerSwaption ReceiverSwaption
price_all SG1D TR_SquareGaussian1d_BermudanSwaption PayerBermudanSwaption ReceiverBermudanSwaption
# The swaption of the dates 2 and 7 with half-year periods.
run_batch swaption.in "pro i\nact p\nmod Vasicek1D\nopt PayerSwaption\nm Option Maturity 2\nm Contract Maturity 7\nm Reset Period 0.5\nFD_Explicit_Vasicek1d_Swaption\n" '-eq 0' "swaption 2 to 7"
run_batch theta.in "pro i\nact p\nmod Vasicek1D\nopt ZeroCouponBond\nFD_Gauss_Vasicek1d_ZCBond\nm Theta 1.5\n" '-ne 0' "theta 1.5"
expect_in out.txt "Bad value 1.500000 for Theta: it must be between 0.5 and 1"
exit 0
