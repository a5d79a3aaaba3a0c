# Pure-jump model from batch files: the fixed-strike Asian call with each
# delta estimator, priced with finite results, and averaging that starts
# after today refused with its message and a non-zero status.
. "$2/common.inc"
head='pro j\nact p\nmod PUREJUMP1D\nopt AsianCallFixedEuro\n'
run_batch fd.in "${head}MC_FixedAsian_Privault\n" '-eq 0' "finite difference"
expect_in out.txt "Price: 6.9658"
expect_in out.txt "Sup Delta: "
run_batch mall.in "${head}MC_FixedAsian_Privault\nm Delta Method 2\n" '-eq 0' "Malliavin"
expect_in out.txt "Price: 6.9658"
run_batch late.in "${head}m PathDep StartingDate 0.5\nMC_FixedAsian_Privault\n" '-ne 0' "averaging after today"
exit 0
