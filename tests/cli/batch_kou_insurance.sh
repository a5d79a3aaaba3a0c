# Kou insurance options from a batch file: the gap risk at the defaults, a
# strike above the spot refused with its message and a non-zero status, and
# an iCPPI scenario.
. "$2/common.inc"
head='pro a\nact p\nmod KOU1D\n'
run_batch gap.in "${head}opt Gap\nAP_GAP_KOU\n" '-eq 0' "gap at the defaults"
# (the one-period put of the gap, T = 1/252, by its closed form 0.0031017388:
# the Fourier grid grows until the short period's transform has decayed)
expect_in out.txt "Price: 0.6833"
run_batch refused.in "${head}opt Gap\nm Payoff Strike 100.01\nAP_GAP_KOU\n" '-ne 0' "strike above the spot"
expect_in out.txt " GAP SHOULD BE NEGATIVE"
run_batch cppi.in "${head}opt iCPPI\nMC_iCPPI_KOU\n" '-eq 0' "iCPPI"
expect_in out.txt "Scenario Icppi: "
exit 0
