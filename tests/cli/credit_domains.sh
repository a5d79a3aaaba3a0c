# Credit models from hostile batch files: a value outside a model's domain,
# tranches outside [0, 1] or not increasing, a CDS recovery above 1, no
# payment date, counts below 1 are refused by the model's, the option's or
# the method's check with the parameter's name and value, status 1 and
# nothing priced; work beyond what a pricing may take and pools beyond the
# memory budget are refused by the method (status 2) with their message.
. "$2/common.inc"

check() {
  local class=$1 model=$2 mlines=$3 option=$4 olines=$5 method=$6 want=$7 message=$8
  printf 'pro %s\nact p\nmod %s\n%b\nopt %s\n%b\n%b\n' "$class" "$model" "$mlines" "$option" \
    "$olines" "$method" > case.in
  run_cli case.txt '' case.in
  [ $status -eq "$want" ] || { cat case.txt; fail "$model $mlines $olines $method: status $status, $want expected"; }
  expect_in case.txt "$message"
  if [ "$want" -eq 1 ]; then
    grep -qE '^#?(Price|Price\(bp\)|CDS Spread|Value At Risk):' case.txt &&
      { cat case.txt; fail "$model $mlines $olines $method: priced outside the domain"; }
  fi
  return 0
}

while IFS='|' read -r class model mlines option olines method want message; do
  check "$class" "$model" "$mlines" "$option" "$olines" "$method" "$want" "$message"
done <<'EOF_CASES'
c|COPULA||CDO|m Tranches -0.1 0.03 0.06 0.1 1.5|Laurent_Gregory|1|Bad value -0.1 for entry 1 of Tranches: it must be between 0 and 1
c|COPULA||CDO|m Tranches -0.1 0.03 0.06 0.1 1.5|Stein|1|Bad value 1.5 for entry 5 of Tranches: it must be between 0 and 1
c|COPULA||CDO|m Tranches 0 0.06 0.03 0.1 1|Saddlepoint|1|Bad value 0.03 for entry 3 of Tranches: it must be greater than entry 2 of Tranches (0.06)
c|COPULA||CDO|m Number of coupon payments per year 0|Hull_White|1|Bad value 0 for Number of coupon payments per year: it must be at least 1
c|COPULA||CDO|m Maturity 0.2|Monte_Carlo|1|Bad value 0.2 for Maturity: it must be at least one coupon period, 1/4 of a year
c|COPULA||CDO||Laurent_Gregory\nm N subdvisions 0|1|Bad value 0 for N subdvisions: it must be at least 1
c|COPULA||CDO||Monte_Carlo\nm N simulations -5|1|Bad value -5 for N simulations: it must be at least 1
c|COPULA||CDO||Saddlepoint\nm N subdivisions 0|1|Bad value 0 for N subdivisions: it must be at least 1
c|COPULA|m Number of Companies 9|CDO||Stein|2|Stein: the approximation of the pool's loss needs at least 10 names (the pool has 9)
c|COPULA||CDO|m Maturity 1000000|Stein|2|Stein: the pricing needs about
c|COPULA||CDO|m Maturity 1000000|Monte_Carlo|2|Monte_Carlo: the pricing needs about
c|COPULA|m Number of Companies 2147483647|CDO||Laurent_Gregory|2|exceeds the memory budget
c|COPULA|m Number of Companies 2147483647|CDO||Stein|2|exceeds the memory budget
c|DYNAMIC||CDO|m Tranches 0 0.03 0.06 0.1 1.5|Herbertsson|1|Bad value 1.5 for entry 5 of Tranches: it must be between 0 and 1
c|HAWKES_INTENSITY|m lambda_0 -1|CDO||EGG_CDO_Pricing|1|Bad value -1 for lambda_0: it must be at least 0
c|HAWKES_INTENSITY|m Long-Run Variance -2|CDO||EGG_CDO_Pricing|1|Bad value -2 for Long-Run Variance: it must be at least 0
c|HAWKES_INTENSITY|m Mean reversion -1|CDO||EGG_CDO_Pricing|1|Bad value -1 for Mean reversion: it must be at least 0
c|HAWKES_INTENSITY|m Loss impact -0.5|CDO||EGG_CDO_Pricing|1|Bad value -0.5 for Loss impact: it must be at least 0
c|HAWKES_INTENSITY||CDO|m Tranches 0 0.03 0.06 0.1 1.5|EGG_CDO_Pricing|1|Bad value 1.5 for entry 5 of Tranches: it must be between 0 and 1
c|CirPP2D|m Rho 1.5|CreditDefaultSwap||CF_GaussianMapping_CDS|1|Bad value 1.5 for Rho: it must be between -1 and 1
c|CirPP2D||CreditDefaultSwap|m Recovery 1.5|CF_GaussianMapping_CDS|1|Bad value 1.5 for Recovery: it must be between 0 and 1
c|BLACK_COX_EXTENDED||CreditDefaultSwap|m Recovery 1.5|AP_Alfonsi_Davure|1|Bad value 1.5 for Recovery: it must be between 0 and 1
r|STATIC_MERTON||CreditVaRisk||AP_MASDEMONTORTIZ\nm Approximation Scale 0|1|Bad value 0 for Approximation Scale: it must be between 1 and 30
r|STATIC_MERTON||CreditVaRisk||AP_MASDEMONTORTIZ\nm Approximation Scale 20|2|lower the Approximation Scale
EOF_CASES

# A correlation of 1 puts every borrower's default together: the loss is the
# whole portfolio, the tail expectation 1, not more.
check r STATIC_MERTON 'm Positive Correlation between Borrowers 1' CreditVaRisk '' \
  AP_MASDEMONTORTIZ 0 'Conditional Tail Expectation: 1.000000'
expect_in case.txt 'Value At Risk: 1.000000'
exit 0
