# The Merton local-volatility expansion from batch files: Merton's price at
# the defaults (beta 1), the price with a falling local volatility (beta
# 0.8), and a zero vega refused with its message and a non-zero status.
. "$2/common.inc"
head='pro j\nact p\nmod MER1DLOCVOL\n'
run_batch defaults.in "${head}opt CallEuro\nAP_BGM_MER\n" '-eq 0' "defaults"
expect_in out.txt "Price: 15.5119"
run_batch cev.in "${head}m beta 0.8\nopt CallEuro\nAP_BGM_MER\n" '-eq 0' "beta 0.8"
expect_in out.txt "Price: 10.8851"
run_batch refused.in "${head}m vega 0\nopt CallEuro\nAP_BGM_MER\n" '-ne 0' "zero vega"
expect_in out.txt "AP_BGM_MER needs a positive spot"
exit 0
