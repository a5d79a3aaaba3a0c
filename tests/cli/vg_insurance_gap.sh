# Variance Gamma gap risk from a batch file: the defaults priced, a strike
# above the spot refused with its message and a non-zero status.
. "$2/common.inc"
head='pro a\nact p\nmod VARIANCEGAMMA1D\nopt Gap\n'
printf "${head}AP_GAP_VARIANCEGAMMA\n" > gap.in
run_cli out.txt '' gap.in
[ $status -eq 0 ] || { cat out.txt; fail "gap at the defaults: status $status"; }
expect_in out.txt "Price: 1.8988"
printf "${head}m Payoff Strike 100.01\nAP_GAP_VARIANCEGAMMA\n" > refused.in
run_cli out.txt '' refused.in
[ $status -ne 0 ] || { cat out.txt; fail "strike above the spot: status 0"; }
expect_in out.txt " GAP SHOULD BE NEGATIVE"
exit 0
