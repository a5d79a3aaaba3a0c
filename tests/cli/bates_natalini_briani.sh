# The Bates compactified-spot finite differences from batch files: the put
# and the call on the same grid differ by K e^(-rT) - S0 (no dividend), the
# call lies within 0.6 of the closed form on the coarsest xi grid the law
# takes (65 points), a coarser one is refused with its range, and a zero
# volatility of variance is refused with its message and a failing exit
# status.
. "$2/common.inc"

price_of() { grep -m1 '^Price:' "$1" | awk '{print $2}'; }

for opt in CallEuro PutEuro; do
  printf 'pro v\nact p\nmod MERHES1D\nopt %s\nFD_NataliniBriani_MERHES\nm SpaceStepNumber S 65\nm SpaceStepNumber V 11\n' \
    "$opt" > "$opt.in"
  run_cli "$opt.txt" '' "$opt.in"
  [ $status -eq 0 ] || fail "$opt: status $status"
done
call=$(price_of CallEuro.txt)
put=$(price_of PutEuro.txt)
# Closed forms at the defaults: call 10.6100515544, put 1.5191424634.
awk -v c="$call" -v p="$put" 'BEGIN {
  d = p - c - (100 / 1.1 - 100); if (d < 0) d = -d; if (d > 1e-5) exit 1
  e = c - 10.6100515544; if (e < 0) e = -e; if (e > 0.6) exit 1 }' ||
  fail "call $call and put $put"

printf 'pro v\nact p\nmod MERHES1D\nopt CallEuro\nFD_NataliniBriani_MERHES\nm SpaceStepNumber S 35\n' > coarse.in
run_cli coarse.txt '' coarse.in
[ $status -ne 0 ] || fail "a spot axis of 35 points must be refused"
expect_in coarse.txt '"SpaceStepNumber S" is 35; it takes from 64'

printf 'pro v\nact p\nmod MERHES1D\nm Volatility of Variance 0\nopt CallEuro\nFD_NataliniBriani_MERHES\n' > bs.in
run_cli bs.txt '' bs.in
[ $status -ne 0 ] || fail "a refused pricing must not exit 0"
expect_in bs.txt "BLACK-SCHOLES MODEL"
exit 0
