# The crisis time-change model and the Hawkes optimal-execution model from
# batch files: both methods on the call and the put (the linear clock gives
# Black-Scholes, and parity holds), the closed-form and simulated execution
# costs at the defaults, and the closed form refused outside its domain with
# a non-zero status.
. "$2/common.inc"
head='pro e\nact p\nmod ACDP1D\n'
for opt in CallEuro PutEuro; do
  printf "${head}opt $opt\nma\nMC_Direct_ACDP\nm N iterations 2000\nMC_Path_ACDP\nm N iterations 2000\n" > $opt.in
  run_cli out.txt '' $opt.in
  [ $status -eq 0 ] || { cat out.txt; fail "$opt: status $status"; }
  [ "$(grep -c '^Price: [0-9]' out.txt)" -eq 2 ] || { cat out.txt; fail "$opt: two finite prices"; }
done
run_batch linear.in "${head}m D :  0.5\nopt CallEuro\nma\nMC_Direct_ACDP\nMC_Path_ACDP\n" '-eq 0' "linear clock"
[ "$(grep -c '^Price: 12.929222' out.txt)" -eq 2 ] || { cat out.txt; fail "linear clock: Black-Scholes"; }
expect_in out.txt "Delta: 0.732536"
printf "${head}m D :  0.5\nopt PutEuro\nMC_Direct_ACDP\n" > linear_put.in
run_cli out.txt '' linear_put.in
expect_in out.txt "Price: 3.426959"
expect_in out.txt "Delta: -0.267464"
run_batch few.in "${head}opt CallEuro\nMC_Direct_ACDP\nm N iterations 39\n" '-ne 0' "39 iterations"
expect_in out.txt '"N iterations" is 39; it takes from 40 to'

head='pro t\nact p\nmod HAWKES_TRADING\n'
run_batch cost.in "${head}opt OptimalExecution\nma\nCF_AlfonsiBlanc\nMC_AlfonsiBlanc\nm N iterations 100\n" '-eq 0' "costs"
expect_in out.txt "Cost: -379667.15"
expect_in out.txt "Inf Cost: -"
expect_in out.txt "Sup Cost: -"
run_batch outside.in "${head}m Cross Excitation 0.5\nopt OptimalExecution\nCF_AlfonsiBlanc\n" '-ne 0' "cross excitation"
expect_in out.txt "the closed form needs no cross excitation"
if grep -q "^Cost:" out.txt; then cat out.txt; fail "a cost outside the closed form's domain"; fi
exit 0
