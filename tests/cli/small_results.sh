# A result whose six decimals would miss more than a thousandth of it takes
# six significant digits on the screen and in the results file (six
# decimals would leave two: the payer swaption of the Hull-White model is
# worth 5.84e-5 of its notional); a larger one keeps its six decimals.
. "$2/common.inc"
head='pro i\nact p\nmod HullWhite1D\n'
run_batch payer.in "${head}opt PayerSwaption\nCF_HullWhite1d_PayerSwaption\n" '-eq 0' "payer"
expect_in out.txt "Price: 5.84072e-05"
grep -qxF "5.84072e-05 " quorvel.out || { cat quorvel.out; fail "results file: 5.84072e-05"; }
run_batch receiver.in "${head}opt ReceiverSwaption\nCF_HullWhite1d_ReceiverSwaption\n" '-eq 0' \
  "receiver"
grep -qE '^Price: [0-9]+\.[0-9]{6}$' out.txt || { cat out.txt; fail "six decimals above 1e-3"; }
exit 0
