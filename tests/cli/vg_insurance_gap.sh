# Variance Gamma gap risk from a batch file: the defaults priced, a strike
# above the spot refused with its message and a non-zero status.
. "$2/common.inc"
head='pro a\nact p\nmod VARIANCEGAMMA1D\nopt Gap\n'
run_batch gap.in "${head}AP_GAP_VARIANCEGAMMA\n" '-eq 0' "gap at the defaults"
expect_in out.txt "Price: 1.8988"
run_batch refused.in "${head}m Payoff Strike 100.01\nAP_GAP_VARIANCEGAMMA\n" '-ne 0' "strike above the spot"
expect_in out.txt " GAP SHOULD BE NEGATIVE"
exit 0
