# Gap risk under Merton and NIG, the CEV expansion and the Bates variance
# swap from batch files: prices at the defaults, and a gap strike above the
# spot refused with its message and a non-zero status.
. "$2/common.inc"
run_batch gap.in "pro a\nact p\nmod MER1D\nopt Gap\nAP_GAP_MERTON\n" '-eq 0' "Merton gap at the defaults"
expect_in out.txt "Price: 0.7650"
run_batch refused.in "pro a\nact p\nmod NIG1D\nopt Gap\nm Payoff Strike 100.5\nAP_GAP_NIG\n" '-ne 0' "NIG gap above the spot"
expect_in out.txt " GAP SHOULD BE NEGATIVE"
run_batch cev.in "pro e\nact p\nmod CEV1D\nopt PutEuro\nAP_BGM_Cev\n" '-eq 0' "CEV put"
expect_in out.txt "At the Money Price: 0.4281"
run_batch swap.in "pro v\nact p\nmod MERHES1D\nopt VarianceSwap\nCF_MERHES_VARIANCESWAP\n" '-eq 0' "variance swap"
expect_in out.txt "Fair strike for variance swap: 260.0000"
exit 0
