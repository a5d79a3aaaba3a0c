# The Variance Gamma model from a batch file: a European put by the Fourier
# and cosine methods (the same price), a down-and-out call with its barrier
# and rebate set, American puts and calls by fast Wiener-Hopf (the put within
# 5e-3 of the tree's 4.6145 at the defaults, the call the European call
# 12.3771 without dividends), and a model without a finite mean price, which
# every method refuses with a non-zero status and a message instead of a
# number.
. "$2/common.inc"
run_batch put.in 'pro j\nact p\nmod VARIANCEGAMMA1D\nopt PutEuro\nm Payoff Strike 100\nAP_Carr_VG\nma\nAP_CosineFilter_VG\n' '-eq 0' "put"
expect_in out.txt "A model has been found: VARIANCEGAMMA1D"
n=$(grep -c '^Price: 3.2862' out.txt)
[ "$n" -eq 2 ] || { cat out.txt; fail "put: expected two prices 3.2862..., got $n"; }

run_batch bar.in 'pro j\nact p\nmod VARIANCEGAMMA1D\nopt CallDownOutEuro\nm Limit 90\nm Rebate Rebate 0\nAP_FastWHBar_VG\n' '-eq 0' "barrier"
grep -qE '^Price: 11\.7' out.txt || { cat out.txt; fail "barrier: price"; }

for case in "PutAmer 4.61" "CallAmer 12.37"; do
  set -- $case
  printf 'pro j\nact p\nmod VARIANCEGAMMA1D\nopt %s\nAP_FastWH_VG\n' "$1" > amer.in
  run_cli out.txt '' amer.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1: status $status"; }
  grep -qF "Price: $2" out.txt || { cat out.txt; fail "$1: price, expected $2..."; }
done

run_batch bad.in 'pro j\nact p\nmod VARIANCEGAMMA1D\nm Theta 5\nm Kappa 0.5\nopt PutEuro\nAP_Carr_VG\n' '-ne 0' "model without a finite mean"
expect_in out.txt "Bad value -1.5036 for 1 - Theta Kappa - Sigma^2 Kappa / 2: it must be greater than 0"
if grep -qF "Computing..." out.txt; then fail "a model outside its domain was priced"; fi
