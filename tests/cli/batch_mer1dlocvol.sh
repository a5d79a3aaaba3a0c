# The Merton local-volatility expansion from batch files: Merton's price at
# the defaults (beta 1), the price with a falling local volatility (beta
# 0.8), and a zero vega refused with its message and a non-zero status.
. "$2/common.inc"
head='pro j\nact p\nmod MER1DLOCVOL\n'
printf "${head}opt CallEuro\nAP_BGM_MER\n" > defaults.in
run_cli out.txt '' defaults.in
[ $status -eq 0 ] || { cat out.txt; fail "defaults: status $status"; }
expect_in out.txt "Price: 15.5119"
printf "${head}m beta 0.8\nopt CallEuro\nAP_BGM_MER\n" > cev.in
run_cli out.txt '' cev.in
[ $status -eq 0 ] || { cat out.txt; fail "beta 0.8: status $status"; }
expect_in out.txt "Price: 10.8851"
printf "${head}m vega 0\nopt CallEuro\nAP_BGM_MER\n" > refused.in
run_cli out.txt '' refused.in
[ $status -ne 0 ] || { cat out.txt; fail "zero vega: status 0"; }
expect_in out.txt "AP_BGM_MER needs a positive spot"
exit 0
