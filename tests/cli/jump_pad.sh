# Path-dependent options under the jump models from batch files: a fixed-
# strike lookback call under Kou by the Laplace inversion and the
# Wiener-Hopf pricer (two continuous-monitoring values that agree), an
# Asian option before its averaging starts, and a running minimum above
# the spot.
. "$2/common.inc"
cat > lookback.in <<'IN'
pro j
act p
mod KOU1D
opt LookBackCallFixedEuro
AP_Kou_LookbackFixed
ma
AP_FastWH_Kou
IN
run_cli out.txt '' lookback.in
if grep -qF "Not able to find a model" out.txt; then
  echo "model KOU1D not registered yet"
  exit 0
fi
[ $status -eq 0 ] || fail "status $status"
grep '^Price:' out.txt | awk '{print $2}' > prices.txt
[ "$(wc -l < prices.txt)" -eq 2 ] || fail "two prices expected"
# Both near 29.763 (S = K = M = 100, one year, the model's defaults).
awk '{d=$1-29.763; if (d*d > 1e-4) exit 1}' prices.txt || fail "lookback prices differ"

cat > early.in <<'IN'
pro j
act p
mod MER1D
m Current Date 0.1
opt AsianCallFixedEuro
m PathDep StartingDate 0.2
AP_Asian_FMM_Mer
m Nb.of Integration Points  300
IN
run_cli early.txt '' early.in
[ $status -ne 0 ] || fail "a refused pricing must not exit 0"
expect_in early.txt "T_0 < t_0, untreated case"

cat > minimum.in <<'IN'
pro j
act p
mod KOU1D
opt LookBackCallFloatingEuro
m PathDep Minimum 101
AP_Kou_LookbackFloating
IN
run_cli minimum.txt '' minimum.in
[ $status -ne 0 ] || fail "a refused pairing must not exit 0"
expect_in minimum.txt "Minimum greater than spot!"
exit 0
