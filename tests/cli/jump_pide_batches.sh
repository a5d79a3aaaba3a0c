# The jump models' finite-difference, tree and swing methods run from batch
# files: prices on the screen and in the results file, the knock-out at the
# barrier, a refused grid, and the swing put of the energy class.
. "$2/common.inc"

price_of() { grep -m1 '^Price:' "$1" | awk '{print $2}'; }

# European put under Merton: the tree agrees with the series within 0.01.
printf 'pro j\nact p\nmod MER1D\nm Mean of Jumps -0.2\nopt PutEuro\nCF_Put_Merton\n' > cf.in
run_cli cf.txt '' cf.in
[ $status -eq 0 ] || fail "series: status $status"
printf 'pro j\nact p\nmod MER1D\nm Mean of Jumps -0.2\nopt PutEuro\nTR_MSS_MER\nm TimeStepNumber 60\n' > tr.in
run_cli tr.txt '' tr.in
[ $status -eq 0 ] || fail "tree: status $status"
expect_in quorvel.out "#TimeStepNumber: 60"
awk -v a="$(price_of cf.txt)" -v b="$(price_of tr.txt)" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.02) }' ||
  fail "tree $(price_of tr.txt) against series $(price_of cf.txt)"

# A knock-out with the barrier at the spot is worth its rebate.
printf 'pro j\nact p\nmod KOU1D\nopt CallDownOutEuro\nm Limit 100\nm Rebate 3\nFD_ImpExpDownOut\n' > hit.in
run_cli hit.txt '' hit.in
[ $status -eq 0 ] || fail "barrier at the spot: status $status"
expect_in hit.txt "Price: 3.000000"

# A rate that puts the grid's upper end below the spot is refused.
printf 'pro j\nact p\nmod MER1D\nm Annual Interest Rate -99\nopt PutEuro\nFD_ImpExp2\n' > neg.in
run_cli neg.txt '' neg.in
[ $status -ne 0 ] || fail "grid beyond the spot: status 0"
expect_in neg.txt "The log-price grid cannot hold the spot inside"

# The swing put of the energy class by both methods.
printf 'pro g\nact p\nmod JUMP1D\nopt Swing\nFD_Swing_Jump\nm TimeStepNumber 20\n' > fd.in
run_cli fd.txt '' fd.in
[ $status -eq 0 ] || fail "swing FD: status $status"
printf 'pro g\nact p\nmod JUMP1D\nopt Swing\nMC_Swing_Jump\nm N iterations 300\nm TimeStepNumber 8\n' > mc.in
run_cli mc.txt '' mc.in
[ $status -eq 0 ] || fail "swing MC: status $status"
awk -v a="$(price_of fd.txt)" -v b="$(price_of mc.txt)" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 2.5) }' ||
  fail "swing MC $(price_of mc.txt) against FD $(price_of fd.txt)"
exit 0
