# The Heston grid and chain methods from batch files, on grids smaller than
# their defaults: the componentwise splitting with a negative correlation
# against Heston's formula, the tensor grid on the model's defaults (the
# out-of-the-money put), the Wiener-Hopf chain's American call (offered;
# without dividends it is worth the European call), and the FPS2D grid's
# call and put by parity.
. "$2/common.inc"

price_of() { grep -m1 '^Price:' "$1" | awk '{print $2}'; }
# near A B TOL: |A - B| <= TOL
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

run_batch() {  # NAME BATCH-TEXT
  printf '%b' "$2" > "$1.in"
  run_cli "$1.txt" '' "$1.in"
  [ $status -eq 0 ] || { cat "$1.txt"; fail "$1: status $status"; }
}

# Heston's formula at the defaults with rho -0.5: put 1.087432; the
# defaults' call 9.658413 and put 0.567504.
run_batch it_put 'pro v\nact p\nmod HES1D\nm Rho -0.5\nopt PutEuro\nFD_IkonenToivanen_Heston\nm Time Step 100\nm SpaceStepNumber S 801\nm SpaceStepNumber V 25\n'
p=$(price_of it_put.txt)
near "$p" 1.087432 0.011 || fail "splitting put with rho < 0: $p"

run_batch nb_put 'pro v\nact p\nmod HES1D\nopt PutEuro\nFD_NataliniBriani_Heston\nm SpaceStepNumber S 121\nm SpaceStepNumber V 21\n'
p=$(price_of nb_put.txt)
near "$p" 0.567504 0.01 || fail "tensor-grid put: $p"

run_batch wh_call 'pro v\nact p\nmod HES1D\nopt CallAmer\nAP_FastWHAmer_HES\nm Number of the states 16\nm TimeStepNumber 150\n'
p=$(price_of wh_call.txt)
near "$p" 9.658413 0.097 || fail "Wiener-Hopf American call: $p"

for opt in CallEuro PutEuro; do
  run_batch "fps_$opt" "pro v\nact p\nmod FPS2D\nopt $opt\nFD_NataliniBriani_FPS2d\nm SpaceStepNumber 1  61\nm SpaceStepNumber 2  11\nm SpaceStepNumber 3 5\n"
done
c=$(price_of fps_CallEuro.txt)
p=$(price_of fps_PutEuro.txt)
# C - P = S0 - K e^(-rT) = 100 - 100/1.1.
near "$(awk -v c="$c" -v p="$p" 'BEGIN { print c - p }')" 9.090909 0.001 || fail "FPS2D parity: $c $p"
exit 0
