# The two-asset Merton cosine method with one exercise date, set from a batch
# file: the European basket put, below the Bermudan one of ten dates.
. "$2/common.inc"
cat > one.in <<'IN'
pro j
act p
mod MER2D
opt PutBasketAmer_2d
AP_FourierCosine_Merton2d
m Number of early-exercise date 1
ma
AP_FourierCosine_Merton2d
m Number of early-exercise date 10
IN
run_cli out.txt '' one.in
[ $status -eq 0 ] || fail "status $status"
grep '^Price:' out.txt | awk '{print $2}' > prices.txt
[ "$(wc -l < prices.txt)" -eq 2 ] || fail "two prices expected"
# European basket put 7.992 (a Monte Carlo of the model agrees within its
# error); the Bermudan one lies above it.
awk 'NR == 1 { e = $1; if ((e - 7.992)^2 > 1e-4) exit 1 } NR == 2 { if ($1 <= e + 1) exit 1 }' \
  prices.txt || fail "prices $(tr '\n' ' ' < prices.txt)"
exit 0
