# Variance Gamma lookback and Asian Monte Carlo from batch files: each
# method on each option it accepts, priced with a finite result.
. "$2/common.inc"
head='pro j\nact p\nmod VARIANCEGAMMA1D\n'
for pair in "LookBackCallFixedEuro MC_VG_LookbackFixed" "LookBackPutFixedEuro MC_VG_LookbackFixed" \
  "LookBackCallFloatingEuro MC_VG_LookbackFloating" "LookBackPutFloatingEuro MC_VG_LookbackFloating" \
  "AsianCallFixedEuro MC_VG_AsianFixed" "AsianPutFixedEuro MC_VG_AsianFixed" \
  "AsianCallFloatingEuro MC_VG_AsianFloating" "AsianPutFloatingEuro MC_VG_AsianFloating"; do
  set -- $pair
  printf "${head}opt $1\n$2\nm N iterations 2000\n" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1 by $2: status $status"; }
  expect_in out.txt "Price Error: "
  grep -q "Price: .*nan\|Price: .*inf" out.txt && fail "$1 by $2: not finite"
done
exit 0
