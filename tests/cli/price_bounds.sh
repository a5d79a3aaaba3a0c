# Prices outside their option's model-free bounds: the line that names the
# method, the bound, the price and the inputs; no results shown; a non-zero
# status. Inside their bounds the results are shown as before.
. "$2/common.inc"

# The defaults are untouched: the closed-form call, status 0.
run_batch plain.in 'pro e\nact p\nmod BS1D\nopt CallEuro\nCF_Call\n' '-eq 0' "a default run"
expect_in out.txt "Price: 12.992737"
expect_in out.txt "Delta: 0.717879"
grep -qF "the price" out.txt && fail "a default price was refused"

# bounded FILE TEXT LOW HIGH WHAT: a run of a method whose price these
# inputs once put outside [LOW, HIGH]. Either the price is refused (its line
# names the bound, no "Price:" line follows, the status is not 0), or the
# method refuses the inputs itself (no "Price:" line, status not 0), or the
# price shown lies within the bounds.
bounded() {
  printf "$2" >"$1"
  run_cli out.txt '' "$1"
  if grep -qE ': the price .* is (below|above) ' out.txt; then
    [ $status -ne 0 ] || { cat out.txt; fail "$5: refused with status 0"; }
    grep -q '^Price:' out.txt && { cat out.txt; fail "$5: a refused price is shown"; }
    grep -qF "COMPUTATION FAILED" out.txt || { cat out.txt; fail "$5: no failure text"; }
    return 0
  fi
  if ! grep -q '^Price:' out.txt; then
    [ $status -ne 0 ] || { cat out.txt; fail "$5: no price with status 0"; }
    return 0
  fi
  awk -v lo="$3" -v hi="$4" '/^Price:/ {p = $2 + 0; if (p < lo || p > hi) bad = 1}
       END {exit bad}' out.txt || { cat out.txt; fail "$5: a price outside [$3, $4] is shown"; }
}

# A negative price of a non-negative payoff: the Heston-type closed form at
# a spot of 1e12 (once -2.3e12).
bounded bns.in 'pro v\nact p\nmod BNS\nm Spot 1e12\nopt CallEuro\nCF_Carr_BNS\n' 0 1e12 "BNS call"
if grep -qE ': the price' out.txt; then
  expect_in out.txt "CF_Carr_BNS: the price -2.3175e+12 is below 0, the least a non-negative payoff can be worth (Spot 1e+12, Annual Interest Rate 10, Annual Dividend Rate 0, Maturity 1, Strike 100)"
fi
# A call above the spot, beyond the noise of its Monte Carlo estimate.
bounded sabr.in 'pro v\nact p\nmod SABR1D\nopt CallEuro\nMC_Oosterlee\nm Sigma0 1e6\n' 0 100 "SABR call"
grep -qE ': the price' out.txt && expect_in out.txt "is above 100, the most a call can be worth"
# An American put below its exercise value, or below 0.
bounded ou.in 'pro g\nact p\nmod OU1D\nm a1 1e12\nopt PutAmer\nAP_FOURIERCOSINE_OU\n' 0 100 "OU put"
# An Asian put priced by a scheme of two time steps (once -2.119).
bounded asian.in 'pro e\nact p\nmod BS1D\nopt AsianPutFixedEuro\nFD_FixedAsian_RodgerShi2\nm TimeStepNumber 2\n' \
  0 90.9091 "Asian put"

# An iterated run prints the refusal for its point and prices the others:
# the spot of 100 prices, the spot of 1e12 (once) does not.
cat > iter.in <<'IN'
pro v
act p
mod BNS
i Spot 100 to 1e12 step 1
opt CallEuro
CF_Carr_BNS
IN
run_cli out.txt '' iter.in
grep -E '^[0-9]' quorvel.out > values.txt
if grep -qE ': the price' out.txt; then
  [ $status -ne 0 ] || { cat out.txt; fail "iterated refusal with status 0"; }
  expect_in out.txt "CF_Carr_BNS: the price -2.3175e+12 is below 0"
  expect_in out.txt "(Spot 1e+12,"
  grep -qE '^100\.0+ +14\.80' values.txt || { cat quorvel.out; fail "the first point is not priced"; }
  # The refused point shows its spot and no result.
  grep -qE '^1000000000000\.0+ *$' values.txt || { cat quorvel.out; fail "the refused point shows a result"; }
fi
exit 0
