# A batch line that sets nothing is reported before any result, and the
# methods it concerns are not priced: all of them for a line before the
# first method's name, else the method of its block; nothing of theirs
# reaches quorvel.out, and the run ends with status 2. A choice that brings
# parameters along is echoed with them and named in the report.
. "$2/common.inc"

# check FILE STATUS TEXT...: runs FILE, checks the status and each text.
check() {
  local file=$1 want=$2
  shift 2
  run_cli out.txt '' "$file"
  [ $status -eq "$want" ] || { cat out.txt; fail "$file: status $status, $want expected"; }
  for text in "$@"; do expect_in out.txt "$text"; done
}
# priced: whether out.txt shows a computation.
priced() { grep -qE '^Computing\.\.\.|^Price:' out.txt; }

# ---- A payoff line that names no parameter of the payoff: the strike of
# 100 is not priced in the place of 110, and an earlier results file stays.
echo "earlier results" > quorvel.out
printf 'pro e\nact p\nmod BS1D\nopt CallEuro\nm Payoff Strikezz 110\nCF_Call\n' > strike.in
check strike.in 2 \
  "line 5, m Payoff Strikezz 110: names Payoff, but no parameter of Payoff reads it (Payoff holds Strike)" \
  "No method is priced: a line reported above comes before the first method's name"
priced && { cat out.txt; fail "strike.in priced"; }
[ "$(cat quorvel.out)" = "earlier results" ] || fail "strike.in wrote quorvel.out"

# The options whose payoff cannot be changed (their strike is a parameter
# of the option): the line is reported and nothing is priced.
runs="i LMM1D PayerSwaption AP_Swaption_LMM
i LMM_HESTON1D PayerSwaption AP_WuZhang_LMMHeston
i LMM1D_CGMY PayerSwaption MC_LogLevy_Swaption
i LMM_STOCHVOL_PITERBARG Cap AP_CapFloor_LmmPit
i LIBOR_AFFINE_CIR1D Floor CF_LibAffCir1d_Direct_CapFloor
g SCHWARTZ PayerSwaption AP_LARSSON"
while read -r class model option method; do
  printf 'pro %s\nact p\nmod %s\nopt %s\nm Payoff Strikezz 110\n%s\n' \
    "$class" "$model" "$option" "$method" > locked.in
  check locked.in 2 "line 5, m Payoff Strikezz 110: "
  priced && { cat out.txt; fail "$model $option priced"; }
done <<<"$runs"

# ---- Two methods, a misspelt line in the second one's block: every line
# is reported before the first result, the first method is priced and the
# second is not, in quorvel.out either.
printf 'pro e\nact p\nmod BS1D\nopt CallEuro\nCF_Call\nma\nTR_CoxRossRubinstein\nm StepNumberr 50\nm StepNumber 60 70\n' > two.in
check two.in 2 "line 8, m StepNumberr 50: no parameter of this pricing reads it" \
  "line 9, m StepNumber 60 70: the text after the value (70) is not read" \
  "The method TR_CoxRossRubinstein of line 7 is not priced: a line reported above belongs to it"
report=$(grep -nF "line 8, m StepNumberr 50" out.txt | cut -d: -f1)
price=$(grep -nE '^Price:' out.txt | head -1 | cut -d: -f1)
[ -n "$price" ] && [ "$report" -lt "$price" ] || { cat out.txt; fail "two.in: report after the price"; }
[ "$(grep -cE '^Price:' out.txt)" -eq 1 ] || { cat out.txt; fail "two.in: one method priced"; }
grep -qF "StepNumber" quorvel.out && { cat quorvel.out; fail "two.in: the tree reached quorvel.out"; }
expect_in out.txt "Price: 12.992737"

# Over a plan, the plot files hold the priced method alone.
rm -f ./*.dat
printf 'pro e\nact p\nmod BS1D\ni Spot 90 to 110 step 2\nopt CallEuro\nCF_Call\nma\nTR_CoxRossRubinstein\nm Stepnumber 40\n' > plan.in
check plan.in 2 "The method TR_CoxRossRubinstein of line 8 is not priced"
[ "$(ls ./*.dat | tr '\n' ' ')" = "./Call0.dat ./gnuquorvel.dat " ] || { ls; fail "plan.in: data files"; }

# ---- A method's parameter written in another method's block: the method
# that would take the default is not priced, nor the block's method.
printf 'pro e\nact p\nmod BS1D\nopt CallEuro\nCF_Call\nm StepNumber 50\nma\nTR_CoxRossRubinstein\n' > stray.in
check stray.in 2 "line 6, m StepNumber 50: StepNumber is a parameter of the method TR_CoxRossRubinstein" \
  "The method CF_Call of line 5 is not priced" "The method TR_CoxRossRubinstein of line 8 is not priced"
priced && { cat out.txt; fail "stray.in priced"; }

# ---- The copula: the choice is echoed with its parameters, and a line
# naming them is reported with the choice made (Student), not the default.
printf 'pro c\nact p\nmod COPULA\nm Copula 4\nm Copula Parameters 0.02 0.5\nopt CDO\nLaurent_Gregory\n' > copula.in
check copula.in 2 "Copula: 4 (Student)" "#Copula Parameters: 0.020000 5.000000" \
  "line 5, m Copula Parameters 0.02 0.5: Copula Parameters comes with the choice Student of Copula"
priced && { cat out.txt; fail "copula.in priced"; }
printf 'pro c\nact p\nmod COPULA\nm Copula Parameters 0.02 0.5\nopt CDO\nLaurent_Gregory\n' > copula.in
check copula.in 2 "Copula: 1 (Gaussian)" \
  "line 4, m Copula Parameters 0.02 0.5: Copula Parameters comes with the choice Gaussian of Copula"
grep -qF "Unreadable value for Copula" out.txt && { cat out.txt; fail "Copula read its parameters' line"; }
# Every choice is echoed with the parameters it brings, and priced.
for choice in "2 (Clayton):#Copula Parameters: 0.200000" \
  "3 (Normal Inverse Gaussian):#Copula Parameters: 0.060000 1.255800 0.223100" \
  "5 (Double t):#Copula Parameters: 0.030000 5.000000 7.000000"; do
  printf 'pro c\nact p\nmod COPULA\nm Copula %s\nopt CDO\nLaurent_Gregory\n' "${choice%% *}" > copula.in
  check copula.in 0 "Copula: ${choice%%:*}" "${choice#*:}"
done
exit 0
