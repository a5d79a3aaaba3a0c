# Every pricing method of the Black-Scholes 1D standard pricing runs from a
# batch file on each option it accepts, at small sizes, and gives finite
# results. The batches are cut into groups so that each stays well inside the
# input limits (lines per file, methods per session).
. "$2/common.inc"

# Registered name and the options it accepts: a list of option names, flag0
# (the five European options), flag1 (the four American ones) or all.
METHODS='
CF_Call CallEuro
CF_Put PutEuro
CF_CallSpread CallSpreadEuro
CF_Digit DigitEuro
AP_Ju_PutAmer PutAmer
AP_BjerksundStensland CallAmer,PutAmer
AP_BunchJohnsonn CallAmer,PutAmer
AP_HoStapletonSubrahmanyam CallAmer,PutAmer
AP_McMillan CallAmer,PutAmer
AP_Whaley CallAmer,PutAmer
AP_Cosine_Euro CallEuro,PutEuro
AP_Carr_PutAmer PutAmer
AP_Luba CallAmer,PutAmer
AP_Lba CallAmer,PutAmer
AP_Cosine_Amer PutAmer
FD_BrennanSchwartz CallAmer,PutAmer
FD_Explicit all
FD_Gauss all
FD_Psor flag1
FD_Cryer flag1
FD_Sor flag0
FD_Galerkin_DiscFem all
FD_Howard flag1
FD_Multigrid_Euro flag0
FD_FMGH flag1
FD_FixedPoint CallAmer,PutAmer
FD_Trasparent CallEuro,PutEuro,CallAmer,PutAmer
MC_Standard flag0
MC_Antithetic flag0
TR_ThirdMoment all
TR_LnThirdMoment all
TR_CoxRossRubinstein all
TR_Euler all
TR_KamradRitchken all
TR_ExtendedCRR all
TR_HullWhite all
TR_BBSR PutAmer,CallAmer
TR_FiglewskiGao all
TR_MMSR PutAmer,CallAmer,PutEuro,CallEuro
TR_ChangPalmer PutAmer,CallAmer,PutEuro,CallEuro,DigitEuro,DigitAmer
TR_Patry flag0
TR_Patry1 flag0
MC_LongstaffSchwartz flag1
MC_RandomQuantization flag1
MC_BarraquandMartineau flag1
MC_BroadieGlassermann flag1
MC_TsitsiklisVanRoy flag1
MC_Rogers PutAmer
MC_LionsRegnier PutAmer
MC_BartyRoyStrugarek flag1
MC_MLSM_WangCaflisch flag1
'
EUROPEAN="CallEuro PutEuro CallSpreadEuro DigitEuro ButterflyEuro"
AMERICAN="CallAmer PutAmer CallSpreadAmer DigitAmer"

# Small sizes for the methods whose defaults are large; the others run at
# their defaults, which are small already.
small_sizes() {
  case $1 in
    MC_Standard | MC_Antithetic | MC_LongstaffSchwartz | MC_RandomQuantization | \
      MC_BarraquandMartineau | MC_BroadieGlassermann | MC_TsitsiklisVanRoy | \
      MC_LionsRegnier | MC_BartyRoyStrugarek)
      echo "m N iterations 2000" ;;
    MC_Rogers) printf 'm N iterations 2000\nm Time step number 10\n' ;;
    MC_MLSM_WangCaflisch) echo "m N Simulations 2000" ;;
    TR_*) echo "m StepNumber 50" ;;
  esac
}

accepts() { # method rule option
  case $2 in
    all) return 0 ;;
    flag0) [[ " $EUROPEAN " == *" $3 "* ]] ;;
    flag1) [[ " $AMERICAN " == *" $3 "* ]] ;;
    *) [[ ",$2," == *",$3,"* ]] ;;
  esac
}

total=0
for opt in $EUROPEAN $AMERICAN; do
  names=()
  while read -r name rule; do
    [ -n "$name" ] || continue
    accepts "$name" "$rule" "$opt" && names+=("$name")
  done <<<"$METHODS"
  [ ${#names[@]} -gt 0 ] || fail "no method for $opt"
  for ((start = 0; start < ${#names[@]}; start += 10)); do
    group=("${names[@]:start:10}")
    {
      printf 'pro e\nact p\nmod BS1D\nopt %s\n' "$opt"
      first=1
      for name in "${group[@]}"; do
        [ $first -eq 1 ] || echo "ma"
        first=0
        echo "$name"
        small_sizes "$name"
      done
    } >batch.in
    rm -f quorvel.out
    run_cli out.txt '' batch.in
    [ $status -eq 0 ] || { cat out.txt; fail "$opt ${group[*]}: status $status"; }
    runs=$(grep -c 'Computing\.\.\.' out.txt)
    [ "$runs" -eq ${#group[@]} ] || { cat out.txt; fail "$opt: $runs runs for ${#group[@]} methods"; }
    # The line after each "Computing..." is the first result: a label and a
    # finite number, not an error text. No result anywhere is nan or inf.
    awk -v opt="$opt" '
      /^Computing\.\.\./ {getline; n++; name[n] = $0;
        if ($0 !~ /^[A-Za-z][A-Za-z ]*: -?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?$/) {
          print "FAIL: " opt " run " n ": " $0; bad = 1}}
      /: -?(nan|inf)/ {print "FAIL: " opt ": " $0; bad = 1}
      END {exit bad}' out.txt || { cat out.txt; fail "$opt: a run failed"; }
    total=$((total + ${#group[@]}))
  done
done
echo "$total runs"
# Each accepted (method, option) pair ran once.
[ $total -eq 218 ] || fail "expected 218 runs, got $total"
