# Gap risk under Merton and NIG, the CEV expansion and the Bates variance
# swap from batch files: prices at the defaults, and a gap strike above the
# spot refused with its message and a non-zero status.
. "$2/common.inc"
printf "pro a\nact p\nmod MER1D\nopt Gap\nAP_GAP_MERTON\n" > gap.in
run_cli out.txt '' gap.in
[ $status -eq 0 ] || { cat out.txt; fail "Merton gap at the defaults: status $status"; }
expect_in out.txt "Price: 0.7650"
printf "pro a\nact p\nmod NIG1D\nopt Gap\nm Payoff Strike 100.5\nAP_GAP_NIG\n" > refused.in
run_cli out.txt '' refused.in
[ $status -ne 0 ] || { cat out.txt; fail "NIG gap above the spot: status 0"; }
expect_in out.txt " GAP SHOULD BE NEGATIVE"
printf "pro e\nact p\nmod CEV1D\nopt PutEuro\nAP_BGM_Cev\n" > cev.in
run_cli out.txt '' cev.in
[ $status -eq 0 ] || { cat out.txt; fail "CEV put: status $status"; }
expect_in out.txt "At the Money Price: 0.4281"
printf "pro v\nact p\nmod MERHES1D\nopt VarianceSwap\nCF_MERHES_VARIANCESWAP\n" > swap.in
run_cli out.txt '' swap.in
[ $status -eq 0 ] || { cat out.txt; fail "variance swap: status $status"; }
expect_in out.txt "Fair strike for variance swap: 260.0000"
exit 0
