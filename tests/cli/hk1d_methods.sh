# HK1D Markov-functional model from batch files: every method on every
# option it accepts prices with a finite result and status 0 (reduced form
# grids); a current date after 0 is refused with its message and a non-zero
# status.
. "$2/common.inc"
pairs="ZeroCouponCallBondEuro:TR_HK1d_ZBO ZeroCouponPutBondEuro:TR_HK1d_ZBO
ZeroCouponCallBondAmer:TR_HK1d_ZBO ZeroCouponPutBondAmer:TR_HK1d_ZBO
PayerSwaption:TR_HK1d_SWAPTION ReceiverSwaption:TR_HK1d_SWAPTION
PayerBermudanSwaption:TR_HK1d_BERMUDANSWAPTION ReceiverBermudanSwaption:TR_HK1d_BERMUDANSWAPTION"
for pair in $pairs; do
  # The bond-option method's name of the grid parameter ends with a blank.
  blank=''
  [ "${pair##*:}" = TR_HK1d_ZBO ] && blank=' '
  printf 'pro i\nact p\nmod HK1D\nopt %s\n%s\nm TimeStepNumber 48\nm Parameter for the discretization of the functional forms%s 200\n' \
    "${pair%%:*}" "${pair##*:}" "$blank" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$pair: status $status"; }
  expect_in out.txt "functional forms$blank: 200"
  grep -qE '^Price: [0-9]' out.txt || { cat out.txt; fail "$pair: no finite price"; }
done
run_batch late.in 'pro i\nact p\nmod HK1D\nm Current Date 0.5\nopt PayerSwaption\nTR_HK1d_SWAPTION\n' '-ne 0' "current date 0.5"
expect_in out.txt "Evaluation in t>0 is not implemented."
exit 0
