# The Bates American Monte Carlo methods from batch files: the
# Longstaff-Schwartz put lies within its confidence band of the hybrid
# grid's American put or below it, the primal-dual put lies near the grid,
# the Asian twins price the American Asian put, and an averaging period that
# starts after the current date is refused with a failing exit status and
# the untreated-case message; every option each method accepts prices to a
# finite value.
. "$2/common.inc"

price_of() { grep -m1 '^Price:' "$1" | awk '{print $2}'; }
field_of() { grep -m1 "^$2:" "$1" | awk '{print $NF}'; }

printf 'pro v\nact p\nmod MERHES1D\nopt PutAmer\nFD_BRIANICARAMELLINOZANETTE\nm TimeStepNumber 50\nm Space Discretization Step 0.01\n' > fd.in
run_cli fd.txt '' fd.in
[ $status -eq 0 ] || fail "grid: status $status"
grid=$(price_of fd.txt)

printf 'pro v\nact p\nmod MERHES1D\nopt PutAmer\nMC_AM_Alfonsi_LongstaffSchwartz_Bates\nm N Simulations 10000\n' > ls.in
run_cli ls.txt '' ls.in
[ $status -eq 0 ] || fail "Longstaff-Schwartz: status $status"
awk -v p="$(price_of ls.txt)" -v s="$(field_of ls.txt 'Sup Price')" -v g="$grid" \
  'BEGIN { exit !(s > p && p > 0.95 * g - (s - p) && p < g + (s - p)) }' ||
  fail "Longstaff-Schwartz $(price_of ls.txt) (sup $(field_of ls.txt 'Sup Price')) against the grid $grid"

printf 'pro v\nact p\nmod MERHES1D\nopt PutAmer\nMC_AM_Alfonsi_AndersenBroadie_MerHes\nm N Sim.Primal 5000\nm N Sim.Dual 100\nm N Sim.Dual Internal 50\n' > ab.in
run_cli ab.txt '' ab.in
[ $status -eq 0 ] || fail "primal-dual: status $status"
awk -v p="$(price_of ab.txt)" -v g="$grid" 'BEGIN { d = p - g; if (d < 0) d = -d; exit !(d < 0.05 * g) }' ||
  fail "primal-dual $(price_of ab.txt) against the grid $grid"

for opt in CallAmer PutAmer CallSpreadAmer DigitAmer; do
  for met in MC_AM_Alfonsi_LongstaffSchwartz_Bates MC_AM_Alfonsi_AndersenBroadie_MerHes; do
    case $met in
      *Longstaff*) sizes='m N Simulations 2000\n' ;;
      *) sizes='m N Sim.Primal 2000\nm N Sim.Dual 20\nm N Sim.Dual Internal 20\n' ;;
    esac
    printf "pro v\nact p\nmod MERHES1D\nopt $opt\n$met\n$sizes" > each.in
    run_cli each.txt '' each.in
    [ $status -eq 0 ] || fail "$met on $opt: status $status"
    awk -v p="$(price_of each.txt)" 'BEGIN { exit !(p == p + 0 && p >= 0 && p < 1e6) }' ||
      fail "$met on $opt: price $(price_of each.txt)"
  done
done

for met in MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates MC_Am_Asian_Alfonsi_AndersenBroadie_Bates; do
  case $met in
    *Longstaff*) sizes='m N Simulations 5000\n' ;;
    *) sizes='m N Sim.Primal 3000\nm N Sim.Dual 50\nm N Sim.Dual Internal 30\n' ;;
  esac
  for opt in AsianCallFixedAmer AsianPutFixedAmer; do
    printf "pro v\nact p\nmod MERHES1D\nopt $opt\n$met\n$sizes" > asian.in
    run_cli asian.txt '' asian.in
    [ $status -eq 0 ] || fail "$met on $opt: status $status"
    # At the defaults: call near 5.6, put near 1.28.
    awk -v p="$(price_of asian.txt)" 'BEGIN { exit !(p > 0.5 && p < 10) }' ||
      fail "$met on $opt: price $(price_of asian.txt)"
  done

  printf "pro v\nact p\nmod MERHES1D\nopt AsianPutFixedAmer\nm PathDep StartingDate 0.2\n$met\n$sizes" > early.in
  run_cli early.txt '' early.in
  [ $status -ne 0 ] || fail "$met: a refused pricing must not exit 0"
  expect_in early.txt "T_0 < t_0, untreated case"
done
exit 0
