# The non-parametric volatility products and the variance-swap model from
# batch files: results at the defaults, and a malformed quote table refused
# with a non-zero status instead of priced as garbage.
. "$2/common.inc"

run_batch varswap.in 'pro v\nact p\nmod NONPAR1D\nopt VarianceSwap\nAP_NONPARAM_VARIANCESWAP_CARRLEE\n' '-eq 0' "variance swap"
expect_in out.txt "Fair strike, in annual volatility points: 21.615073"
expect_in out.txt "Price, in 10000 variance points: 333.828525"

run_batch index.in 'pro v\nact p\nmod NONPAR1D\nopt VolatilityIndex\nAP_NONPAR_LEVY_VOLATILITYINDEX\n' '-eq 0' "volatility index"
expect_in out.txt "VolatilityIndex: 25.160983"

printf '3\n90 20\n100 20\n' > short.dat
printf 'pro v\nact p\nmod NONPAR1D\nm Implied Volatility %s/short.dat\nopt VolatilitySwap\nAP_NONPAR_VOLATILITYSWAP_CARRLEE\n' "$PWD" > short.in
run_cli out.txt '' short.in
[ $status -ne 0 ] || { cat out.txt; fail "short table: status 0"; }
expect_in out.txt "exactly as many strike-volatility pairs as its count"

run_batch mc.in 'pro v\nact p\nmod VARSWAP3D\nopt PutEuro\nMC_VARSWAP3D\nm Number of Iterations 2000\nm TimeStepNumber 20\n' '-eq 0' "variance-swap simulation"
expect_in out.txt "Price: "
expect_in out.txt "Delta: -"
exit 0
