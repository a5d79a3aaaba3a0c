# The Bates hybrid-tree methods from batch files: the grid prices the
# American put above its European twin, the Monte Carlo call lies within a
# few half-widths of the closed form, and a zero space step is refused with
# a failing exit status (the program goes on to report it).
. "$2/common.inc"

price_of() { grep -m1 '^Price:' "$1" | awk '{print $2}'; }
field_of() { grep -m1 "^$2:" "$1" | awk '{print $NF}'; }

printf 'pro v\nact p\nmod MERHES1D\nopt PutAmer\nFD_BRIANICARAMELLINOZANETTE\nm TimeStepNumber 20\nm Space Discretization Step 0.02\n' > am.in
run_cli am.txt '' am.in
[ $status -eq 0 ] || fail "American put: status $status"
printf 'pro v\nact p\nmod MERHES1D\nopt PutEuro\nFD_BRIANICARAMELLINOZANETTE\nm TimeStepNumber 20\nm Space Discretization Step 0.02\n' > eu.in
run_cli eu.txt '' eu.in
[ $status -eq 0 ] || fail "European put: status $status"
awk -v a="$(price_of am.txt)" -v e="$(price_of eu.txt)" 'BEGIN { exit !(a > e + 0.01) }' ||
  fail "American put $(price_of am.txt) not above the European $(price_of eu.txt)"

printf 'pro v\nact p\nmod MERHES1D\nopt CallEuro\nMC_HybridTree\nm N steps time 20\nm N Iterations 4000\n' > mc.in
run_cli mc.txt '' mc.in
[ $status -eq 0 ] || fail "Monte Carlo: status $status"
# Closed-form call at the defaults: 10.6100515544.
awk -v p="$(price_of mc.txt)" -v s="$(field_of mc.txt 'Sup Price')" \
  'BEGIN { h = s - p; d = p - 10.6100515544; if (d < 0) d = -d; exit !(h > 0 && d < 2 * h) }' ||
  fail "Monte Carlo $(price_of mc.txt) (sup $(field_of mc.txt 'Sup Price')) against 10.6100515544"

printf 'pro v\nact p\nmod MERHES1D\nopt CallEuro\nFD_BRIANICARAMELLINOZANETTE\nm Space Discretization Step 0\n' > zero.in
run_cli zero.txt '' zero.in
[ $status -ne 0 ] || fail "a zero space step must not exit 0"
expect_in zero.txt "\"Space Discretization Step\" must be positive"
exit 0
