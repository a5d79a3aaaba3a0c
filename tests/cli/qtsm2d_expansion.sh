# Two-factor quadratic model from batch files: the expansion prices the
# European call and put on a zero-coupon bond with finite prices that satisfy
# parity with the bonds (checked in the unit tests), the American option is
# not offered, and an order below 1 is refused with a message and a non-zero
# status.
. "$2/common.inc"
head='pro i\nact p\nmod QTSM2D\n'
check() { # option, method settings
  printf "${head}opt $1\nAP_EigenfunctionExpansion_ZBO\n$2" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  [ "$(grep -cE '^Price: [0-9]' out.txt)" -eq 1 ] || { cat out.txt; fail "$1: one price expected"; }
  if grep -qiE '^Price: .*(nan|inf)' out.txt; then cat out.txt; fail "$1: price not finite"; fi
}
check ZeroCouponCallBondEuro 'm TimeStepNumber 10\n'
check ZeroCouponPutBondEuro 'm TimeStepNumber 10\n'
check ZeroCouponCallBondEuro ''
expect_in out.txt "Price: 0.0902"
run_batch amer.in "${head}opt ZeroCouponCallBondAmer\nAP_EigenfunctionExpansion_ZBO\n" '-ne 0' "American option"
run_batch zero.in "${head}opt ZeroCouponCallBondEuro\nAP_EigenfunctionExpansion_ZBO\nm TimeStepNumber 0\n" '-ne 0' "order 0"
expect_in out.txt '"TimeStepNumber" must be at least 1'
