# Hostile inputs of the rate, LIBOR, commodity and other models, each run
# through the program: a value outside a model's domain (or a date or
# schedule the option cannot have) is refused at the model's or the
# pricing's check with status 1 and nothing is priced; a size or a
# volatility beyond what a method resolves is refused by the method with
# status 2 and its message, instead of a quiet number, a run of minutes or
# a bare memory failure.
. "$2/common.inc"

# check FILE STATUS TEXT: runs FILE, checks the status and the text.
check() {
  run_cli out.txt '' "$1"
  [ $status -eq "$2" ] || { cat out.txt; fail "$3: status $status, $2 expected"; }
  expect_in out.txt "$3"
}

# class|model|model lines|option|option and method lines (\n between)|status|message
while IFS='|' read -r class model mlines option rest want message; do
  printf "pro %s\nact p\nmod %s\n%b\nopt %s\n%b\n" "$class" "$model" "$mlines" "$option" \
    "$rest" > hostile.in
  check hostile.in "$want" "$message"
  if [ "$want" -eq 1 ]; then
    grep -qF "Computing..." out.txt && fail "$model, $mlines: priced outside the domain"
  fi
  grep -qE '^Price: ' out.txt && fail "$model, $mlines $rest: a price was printed"
done <<'EOF2'
i|HullWhite1D|m Speed of Mean Reversion -0.5|ZeroCouponCallBondEuro|CF_HullWhite1d_ZBCallEuro|1|Bad value -0.5 for Speed of Mean Reversion: it must be at least 0
i|HullWhite1DGeneralized|m Speed of Mean Reversion 0|Cap|CF_HullWhite1dG_Cap|1|Bad value 0 for Speed of Mean Reversion: it must be greater than 0
i|BlackKarasinski1D|m Speed of Mean Reversion -0.5|Cap|TR_BlackKarasinski1d_CapFloor|1|Bad value -0.5 for Speed of Mean Reversion
i|SG1D|m Speed of Mean Reversion -0.5|ZeroCouponCallBondEuro|CF_SquareGaussian1d_ZBCallEuro|1|Bad value -0.5 for Speed of Mean Reversion
i|HK1D|m Speed of Mean Reversion for HW and HK -0.5|ZeroCouponCallBondEuro|TR_HK1d_ZBO|1|Bad value -0.5 for Speed of Mean Reversion for HW and HK
i|Affine3D|m Rho 12 0.9\nm Rho 13 0.9\nm Rho 23 -0.9|CouponBearingCallEuro|FD_NataliniBriani_Affine3D_Swaption|1|a positive semi-definite correlation matrix
i|Affine3D|m Volatility 1 1e6|CouponBearingCallEuro|FD_NataliniBriani_Affine3D_Swaption|2|node steps the method runs
i|Affine3D|m Current X2 1.5|CouponBearingCallEuro|FD_NataliniBriani_Affine3D_Swaption|2|with Current X2 = 1.5 the grid of factor 2
i|QTSM2D|m Sigma11 Sigma12 Sigma22 1 2 1|ZeroCouponCallBondEuro|AP_EigenfunctionExpansion_ZBO|1|must form a positive definite matrix
i|QTSM2D|m Kappa11 Kappa12 Kappa21 Kappa22 -1 0 0 -1|ZeroCouponCallBondEuro|AP_EigenfunctionExpansion_ZBO|1|a mean reversion
i|QTSM2D||ZeroCouponCallBondEuro|m Contract Maturity 1e6\nAP_EigenfunctionExpansion_ZBO|2|must be at most 1000 years
i|QTSM2D||ZeroCouponCallBondEuro|AP_EigenfunctionExpansion_ZBO\nm TimeStepNumber 900000000|2|the memory budget of 4294967296 bytes
i|LMM_STOCHVOL_PITERBARG|m Variance Volatility -0.5|Cap|AP_CapFloor_LmmPit|1|Bad value -0.5 for Variance Volatility
i|LMM_STOCHVOL_PITERBARG|m Vols d 1e6|Cap|AP_CapFloor_LmmPit|1|it must lie between 0 and 100
i|LMM_STOCHVOL_PITERBARG|m Vols b -0.5|PayerSwaption|AP_Swaption_LmmPit|1|it must lie between 0 and 100
i|LMM1D|m Flat Volatility Libor Rates 1e6|PayerSwaption|MC_GlassermanZhao|2|the LIBOR Monte Carlo resolves at most 2
i|LMM1D|m Flat Volatility Libor Rates 1.5|PayerBermudanSwaption|MC_LongstaffSchwartz_BermudanSwaption|2|the LIBOR Monte Carlo resolves at most 2
i|LMM_JUMP1D|m Flat Volatility Libor Rates 1e6|Caplet|AP_GlassermanMerener|1|the caplet pricers resolve at most 10
i|LMM_JUMP1D|m Flat Volatility Libor Rates 1e6|Caplet|MC_GlassermanMerener|1|the caplet pricers resolve at most 10
i|LMM1D_CGMY|m G 1e6|PayerSwaption|MC_Lmm1d_CGMY_Swaption|2|more than the 1e+07 the method runs through
i|LMM1D_CGMY|m C 1e6|PayerSwaption|MC_LogLevy_Swaption|2|more than the 1e+09 the method draws
i|LIBOR_AFFINE_CIR1D||Cap|m First Reset Date 0.5\nm Contract Maturity 0.7\nCF_LibAffCir1d_Direct_CapFloor|1|The cap or floor holds no caplet
i|LIBOR_AFFINE_GOU1D||Floor|m First Reset Date 0.5\nm Contract Maturity 0.7\nCF_LibAffGou1d_Fourier_CapFloor|1|The cap or floor holds no caplet
g|SCHWARTZ|m Current Date 1.5|PayerSwaption|m Option Maturity 1\nAP_LARSSON|1|Current date greater than maturity!
v|BERGOMIREV2D|m Correlation between stock and factor 1 -0.8\nm Correlation between stock and factor 2 -0.8|CallEuro|AP_EXPANSION_BERGOMIREV|1|Bad value 1.28 for rho1^2 + rho2^2
v|BERGOMI2D|m Theta 1.5|CallEuro|AP_EXPANSION_OULDALY|1|Bad value 1.5 for Theta: it must be between 0 and 1
j|PUREJUMP1D|m Beta -300|AsianCallFixedEuro|MC_FixedAsian_Privault|1|1 + Beta Volatility / sqrt(Nu)
e|BSDISDIV1D|m Dividend Amounts -3|CallEuro|AP_EtoreGobet|1|Bad value -3 for entry 1 of Dividend Amounts
e|ACDP1D|m Intensity of Poisson : Frequency of the Crisis 1e9|CallEuro|MC_Path_ACDP|2|expected crises a path
e|ACDP1D||CallEuro|MC_Path_ACDP\nm Minimial Number of Discretizations Steps 100000000|2|MC_Path_ACDP: no "N iterations" resolves these inputs
j|RSKOU1D||PutAmer|AP_FastWH_RSKOU\nm Scale of logprice range 1e5|2|is too wide
e|BS1D||AsianCallFixedEuro|m Maturity 1e6\nAP_FixedAsian_LordLow|2|it takes a residual maturity up to 6000 years (here 1e+06)
e|BS1D||AsianCallFixedEuro|m Maturity 1000\nAP_FixedAsian_LordUp|2|the bound resolves a spread sigma sqrt(T - t) up to 4 (here 6.32456)
e|BS1D|m Volatility 0.5|AsianCallFixedEuro|m Maturity 20\nFD_FixedAsian_RodgerShi|2|FD_FixedAsian_RodgerShi: the grid resolves a spread sigma sqrt(T - t) up to 1.8 (here 2.23607)
e|BS1D|m Volatility 0.4|AsianCallFixedEuro|m Maturity 10\nAP_FixedAsian_LaplaceFourier|2|the method loses its accuracy at these inputs
e|BS1D||CallAmer|m Maturity 1e6\nMC_BroadieGlassermann|2|MC_BroadieGlassermann: a result is not finite with these inputs
v|HES1D||CallEuro|m Maturity 1e6\nMC_BroadieKaya|2|MC_BroadieKaya: the numerical library reported a failed evaluation
v|HES1D||CallEuro|m Maturity 1e6\nMC_Smith|2|MC_Smith: the tables of the integrated variance's law failed
v|HES1D||CallAmer|m Maturity 1e6\nMC_JainOosterlee_Heston|2|it takes at most 223.6 years
v|MERHES1D||CallEuro|m Maturity 1e6\nMC_HybridTree|2|MC_HybridTree: 155000 paths of 100 steps and 1e+05 jumps each would take over a minute
j|TEMPEREDSTABLE1D||CallRealVarEuro|m Maturity 1e6\nAP_TSL_FFT|2|with these points it takes a maturity up to 121 years
g|JUMP1D||Swing|m Maturity 1e6\nMC_Swing_Jump|2|MC_Swing_Jump: 20 steps, 2 rights and 1e+06 jumps expected over the maturity would take over a minute with any paths
j|KOU1D||AsianCallFixedEuro|m Maturity 1e6\nMC_FixedAsian_IS_Davure|2|"Nb.of Samples" is 30000; it takes from 2 to 71
EOF2

# Values on the edge of a domain price.
printf 'pro i\nact p\nmod HullWhite1D\nm Speed of Mean Reversion 0\nopt Cap\nTR_HullWhite1d_CapFloor\n' > edge.in
check edge.in 0 "Price: "
printf 'pro v\nact p\nmod BERGOMIREV2D\nm Correlation between stock and factor 1 0.6\nm Correlation between stock and factor 2 -0.8\nopt CallEuro\nAP_EXPANSION_BERGOMIREV\n' > edge.in
check edge.in 0 "Price: "
