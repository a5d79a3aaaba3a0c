# The batch reader reads what the file gives: the model from the line
# "mod <model>", a parameter from the line that holds its whole name,
# parameters of one name told apart by the word before it, and a line it
# cannot read whole reported instead of read as a shorter value.
. "$2/common.inc"

# check FILE STATUS TEXT...: runs FILE, checks the status and each text.
check() {
  local file=$1 want=$2
  shift 2
  run_cli out.txt '' "$file"
  [ $status -eq "$want" ] || { cat out.txt; fail "$file: status $status, $want expected"; }
  for text in "$@"; do expect_in out.txt "$text"; done
}
# reported: whether out.txt holds a report of a line that set nothing.
reported() { grep -qE '^line [0-9]+, ' out.txt; }

# ---- The model: only the line "mod <model>" chooses it. A method's name
# holding a model's identifier (CF_Cirpp1d_ZCBond holds CirPP1D) does not.
printf 'pro i\nact p\nmod CirPP9D\nopt ZeroCouponBond\nCF_Cirpp1d_ZCBond\n' > model.in
check model.in 1 'line "mod CirPP9D": CirPP9D is not one of'
grep -qF "Computing..." out.txt && fail "mod CirPP9D priced"
printf 'pro i\nact p\nopt ZeroCouponBond\nCF_Cirpp1d_ZCBond\n' > model.in
check model.in 1 'Not able to find a model: the batch file has no line "mod <model>"'
printf 'pro e\nact p\nopt CallEuro\nCF_Call\n' > model.in
check model.in 1 'Not able to find a model: the batch file has no line "mod <model>"'
printf 'pro i\nact p\nmod CirPP1D\nmod Cir1D\nopt ZeroCouponBond\nCF_Cirpp1d_ZCBond\n' > model.in
check model.in 2 "A model has been found: CirPP1D" \
  'line 4, mod Cir1D: only the first line "mod <model>" chooses the model'

# ---- Whole names: a line naming a longer parameter is not read by a
# parameter whose name lies inside it, in either order of the lines.
for order in 1 2; do
  a='m Number of time intervals on each cubature interval 4'
  b='m Number of time intervals 40'
  [ $order -eq 1 ] && lines="$a\n$b" || lines="$b\n$a"
  printf "pro i\nact p\nmod Cir1D\nopt ZeroCouponCallBondEuro\nMC_TEICHMANNBAYER\n$lines\nm Number of paths for Monte-Carlo simulation 5\n" > whole.in
  check whole.in 0 "#Number of time intervals on each cubature interval: 4" \
    "#Number of time intervals: 40"
  grep -qF "Unreadable" out.txt && fail "whole names, order $order: a value was unreadable"
done
printf 'pro v\nact p\nmod DPS\nm Lambda Spot Jump 0.5\nopt CallEuro\nCF_Carr_DPS\n' > whole.in
check whole.in 0 "#Spot: 100.000000" "#Lambda Spot Jump: 0.500000"
# A compound's parameter named in the compound's form: the barrier keeps
# its value, the delay takes its own.
printf 'pro e\nact p\nmod BS1D\nopt ParisianCallDownInEuro\nm Limit Delay 0.1\nAP_Laplace_Parisian\n' > whole.in
check whole.in 0 "#Limit: 90.000000" "#Delay: 0.100000"

# ---- Namesakes: the two b, c, d of the stochastic-volatility LIBOR model
# (the skew's and the volatility's) and the dynamic credit model's and the
# default swap's recovery.
printf 'pro i\nact p\nmod LMM_STOCHVOL_PITERBARG\nm Vols b 0.2\nm Skews b 0.3\nopt Cap\nAP_CapFloor_LmmPit\n' > same.in
check same.in 0 "Price: "
[ "$(grep -E '^#b: ' out.txt | tr '\n' ' ')" = "#b: 0.300000 #b: 0.200000 " ] ||
  { cat out.txt; fail "the skew's b and the volatility's b"; }
printf 'pro i\nact p\nmod LMM_STOCHVOL_PITERBARG\nm b 0.2\nopt Cap\nAP_CapFloor_LmmPit\n' > same.in
check same.in 2 "line 4, m b 0.2: b names 2 parameters of this pricing: name each with the word before it, m Skews b <value> or m Vols b <value>"
[ "$(grep -cE '^#b: 0.100000' out.txt)" -eq 2 ] || fail "an unnamed b was taken"
printf 'pro c\nact p\nmod DYNAMIC\nm DYNAMIC Recovery 0.3\nm CreditDefaultSwap Recovery 0.5\nopt CreditDefaultSwap\nHerbertsson\n' > same.in
# Both qualified lines are taken (each echo shows its value); the chain
# values every name's loss with one recovery, so Herbertsson refuses the
# swap's differing one with its message.
check same.in 2 "#Recovery: 0.300000" "#Recovery: 0.500000" \
  "Herbertsson: the swap's Recovery 0.5 is not the model's Recovery 0.3"
reported && { cat out.txt; fail "a line of the qualified recoveries was reported"; }
printf 'pro c\nact p\nmod DYNAMIC\nm Recovery 0.3\nopt CreditDefaultSwap\nHerbertsson\n' > same.in
check same.in 2 "Recovery names 2 parameters of this pricing: name each with the word before it, m DYNAMIC Recovery <value> or m CreditDefaultSwap Recovery <value>"

# ---- Lines the reader cannot hold whole: longer than 199 characters, or
# with a NUL byte. Cut, they would read as a shorter value (Spot 10 for
# 100...0, Spot 9 for 9<NUL>0).
long=$(printf 'm Spot 1%0250d' 0)
printf 'pro e\nact p\nmod BS1D\nopt CallEuro\n%s\nCF_Call\n' "$long" > cut.in
check cut.in 2 "Line 5 of the File cut.in: longer than 199 characters; the line is not read" \
  "#Spot: 100.000000"
printf 'pro e\nact p\nmod BS1D\nopt CallEuro\nm Spot 9\0000\nCF_Call\n' > cut.in
check cut.in 2 "Line 5 of the File cut.in: it holds a NUL byte; the line is not read" \
  "#Spot: 100.000000"
