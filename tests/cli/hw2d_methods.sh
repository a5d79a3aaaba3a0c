# Two-factor Hull-White from batch files: every method prices every option it
# accepts with a finite price (trees on reduced step counts); the closed-form
# bond is the flat curve's; the default American put is exercised today;
# equal mean-reversion speeds are refused with a message naming the model's
# parameters and a non-zero status; a correlation outside [-1, 1] is refused
# by the model's check, naming it, with status 1.
. "$2/common.inc"
head='pro i\nact p\nmod HullWhite2D\n'
check() { # option, methods (each followed by its settings), expected price count
  printf "${head}opt $1\n$2" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  [ "$(grep -cE '^Price: -?[0-9]' out.txt)" -eq "$3" ] || { cat out.txt; fail "$1: $3 prices expected"; }
  if grep -qiE '^Price: .*(nan|inf)' out.txt; then cat out.txt; fail "$1: price not finite"; fi
}
check ZeroCouponBond 'CF_ZCBondHW2d\nma\nTR_ZCBondHW2D\nm TimeStepNumber 10\n' 2
expect_in out.txt "Price: 0.970446"
check ZeroCouponCallBondEuro 'TR_ZBOHW2D\nm StepNumber 20\nma\nCF_ZBCallEuroHW2D\n' 2
check ZeroCouponPutBondEuro 'TR_ZBOHW2D\nm StepNumber 20\nma\nCF_ZBPutEuroHW2D\n' 2
check ZeroCouponCallBondAmer 'TR_ZBOHW2D\nm StepNumber 20\n' 1
check ZeroCouponPutBondAmer 'TR_ZBOHW2D\nm StepNumber 20\n' 1
expect_in out.txt "Price: 0.039292"
check Cap 'CF_CapHw2d\nma\nTR_CAPFLOORHW2D\nm TimeStepNumber for Period 3\n' 2
check Floor 'CF_FloorHW2D\nma\nTR_CAPFLOORHW2D\nm TimeStepNumber for Period 3\n' 2
check PayerSwaption 'CF_SwaptionHW2D\nma\nTR_SWAPTIONHW2D\nm TimeStepNumber 48\n' 2
check ReceiverSwaption 'CF_SwaptionHW2D\nma\nTR_SWAPTIONHW2D\nm TimeStepNumber 48\n' 2
check PayerBermudanSwaption 'TR_BERMUDIANSWAPTIONHW2D\nm TimeStepNumber 30\n' 1
check ReceiverBermudanSwaption 'TR_BERMUDIANSWAPTIONHW2D\nm TimeStepNumber 30\n' 1
run_batch same.in "pro i\nact p\nmod HullWhite2D\nm Mean Reversion of u 1\nopt PayerSwaption\nCF_SwaptionHW2D\n" '-ne 0' "equal speeds"
expect_in out.txt '"Mean Reversion of r" and "Mean Reversion of u" must be different!'
run_batch rho.in "pro i\nact p\nmod HullWhite2D\nm Rho 1.5\nopt ZeroCouponBond\nCF_ZCBondHW2d\n" '-eq 1' "Rho 1.5"
expect_in out.txt 'Bad value 1.5 for Rho: it must be between -1 and 1'
if grep -q '^Price:' out.txt; then cat out.txt; fail "Rho 1.5 priced"; fi
