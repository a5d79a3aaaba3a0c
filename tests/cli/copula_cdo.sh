# Factor-copula CDO tranches from batch files: the Laurent-Gregory method at
# the defaults (four tranches, each spread 10000 D_leg / P_leg), with
# non-homogeneous nominals and uniform recovery (the Fourier branch), with the
# Student copula and a maturity of 2.6 years; the hedging option offers no
# method.
. "$2/common.inc"

# check_cdo FILE: four finite tranche spreads, positive legs, and each spread
# equal to 10000 D_leg / P_leg to the printed precision.
check_cdo() {
  awk '
    /^#Price\(bp\):/ { for (i = 2; i <= NF; i++) p[i] = $i; np = NF }
    /^#D_leg:/ { for (i = 2; i <= NF; i++) d[i] = $i }
    /^#P_leg:/ { for (i = 2; i <= NF; i++) l[i] = $i }
    END {
      if (np != 5) exit 1
      for (i = 2; i <= 5; i++) {
        if (!(p[i] >= 0) || !(l[i] > 0)) exit 1
        if (d[i] > 1e-4 && (p[i] - 1e4 * d[i] / l[i]) ^ 2 > (0.002 * p[i]) ^ 2) exit 1
      }
    }' "$1"
}

run() {
  local name=$1
  shift
  printf '%b' "$*" > "$name.in"
  run_cli "$name.txt" '' "$name.in"
  [ $status -eq 0 ] || { cat "$name.txt"; fail "$name: status $status"; }
  check_cdo "$name.txt" || { cat "$name.txt"; fail "$name: tranche results"; }
}

run defaults 'pro c\nact p\nmod COPULA\nopt CDO\nLaurent_Gregory\n'
expect_in defaults.txt '#Price(bp): 2972.8'
run fourier 'pro c\nact p\nmod COPULA\nm Recovery type 2\nopt CDO\nm Homogeneous Nominals 2\nm Maturity 2\nLaurent_Gregory\nm N subdvisions 2\n'
run student 'pro c\nact p\nmod COPULA\nm Copula 4\nopt CDO\nm Maturity 2.6\nLaurent_Gregory\n'

printf 'pro c\nact p\nmod COPULA\nopt CDO_HEDGING\nLaurent_Gregory\n' > hedging.in
run_cli hedging.txt '' hedging.in
[ $status -ne 0 ] || { cat hedging.txt; fail "a method offered for CDO_HEDGING"; }
expect_in hedging.txt 'No methods available!'
exit 0
