# Kou insurance options from a batch file: the gap risk at the defaults, a
# strike above the spot refused with its message and a non-zero status, and
# an iCPPI scenario.
. "$2/common.inc"
head='pro a\nact p\nmod KOU1D\n'
printf "${head}opt Gap\nAP_GAP_KOU\n" > gap.in
run_cli out.txt '' gap.in
[ $status -eq 0 ] || { cat out.txt; fail "gap at the defaults: status $status"; }
# (the one-period put of the gap, T = 1/252, by its closed form 0.0031017388:
# the Fourier grid grows until the short period's transform has decayed)
expect_in out.txt "Price: 0.6833"
printf "${head}opt Gap\nm Payoff Strike 100.01\nAP_GAP_KOU\n" > refused.in
run_cli out.txt '' refused.in
[ $status -ne 0 ] || { cat out.txt; fail "strike above the spot: status 0"; }
expect_in out.txt " GAP SHOULD BE NEGATIVE"
printf "${head}opt iCPPI\nMC_iCPPI_KOU\n" > cppi.in
run_cli out.txt '' cppi.in
[ $status -eq 0 ] || { cat out.txt; fail "iCPPI: status $status"; }
expect_in out.txt "Scenario Icppi: "
exit 0
