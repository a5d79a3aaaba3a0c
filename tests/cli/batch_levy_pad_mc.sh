# The CGMY and NIG Monte Carlo methods for lookback and Asian options run
# from batch files on every option they accept, each with status 0, four
# finite results and, for the Asians, the parity between the call and the
# put priced on the same draws; NIG parameters with alpha - |beta| < 1 print
# the member's warning and still price.
. "$2/common.inc"
run_case() { # MODEL OPTION METHOD EXTRA-LINES
  printf 'pro j\nact p\nmod %s\n%bopt %s\n%s\nm N iterations 2000\n' "$1" "$4" "$2" "$3" > case.in
  run_cli out.txt '' case.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1 $2 $3: status $status"; }
  for label in 'Price' 'Delta' 'Price Error' 'Delta Error'; do
    value=$(sed -n "s/^$label: //p" out.txt)
    awk -v v="$value" 'BEGIN { exit !(v != "" && v == v + 0 && v != "nan" && v != "inf") }' ||
      { cat out.txt; fail "$1 $2 $3: $label '$value'"; }
  done
  price=$(sed -n 's/^Price: //p' out.txt)
}
for model in CGMY1D NIG1D; do
  if [ $model = CGMY1D ]; then
    fixed_lb=MC_CGMY_FixedLookback float_lb=MC_CGMY_FloatingLookback
    fixed_as=MC_CGMY_FixedAsian float_as=MC_CGMY_FloatingAsian
  else
    fixed_lb=MC_NIG_LookbackFixed float_lb=MC_NIG_LookbackFloating
    fixed_as=MC_NIG_AsianFixed float_as=MC_NIG_AsianFloating
  fi
  run_case $model LookBackCallFixedEuro $fixed_lb ''
  run_case $model LookBackPutFixedEuro $fixed_lb ''
  run_case $model LookBackCallFloatingEuro $float_lb ''
  run_case $model LookBackPutFloatingEuro $float_lb ''
  # Interest and dividend both 10 %: the fixed-strike Asian call is the put
  # plus (S0 - K) e^(-rT) = 0 at the money, the floating-strike put the call.
  run_case $model AsianCallFixedEuro $fixed_as 'm Annual Dividend Rate 10\n'
  call=$price
  run_case $model AsianPutFixedEuro $fixed_as 'm Annual Dividend Rate 10\n'
  [ "$call" = "$price" ] || fail "$model fixed Asian call $call, put $price"
  run_case $model AsianCallFloatingEuro $float_as 'm Annual Dividend Rate 10\n'
  call=$price
  run_case $model AsianPutFloatingEuro $float_as 'm Annual Dividend Rate 10\n'
  [ "$call" = "$price" ] || fail "$model floating Asian call $call, put $price"
done
# sigma 1, theta -0.5, kappa 1: alpha - |beta| = 0.62.
run_case NIG1D AsianPutFixedEuro MC_NIG_AsianFixed 'm Sigma 1\nm Theta -0.5\nm Kappa 1\n'
expect_in out.txt 'Function NIG_Mc_FixedAsian: invalid parameters. We must have sqrt(kappa)*(2*fabs(theta)+sigma*sigma)<=1'
[ "$(grep -c 'Function NIG_Mc_FixedAsian' out.txt)" = 1 ] || fail "the warning is not printed once"
echo PASS
