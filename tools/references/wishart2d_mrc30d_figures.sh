#!/usr/bin/env bash
# Reference figures of the Wishart and thirty-stock basket Monte Carlo
# methods at their default inputs with many paths, through the Release
# command-line program (build it first: cmake --build build/release).
#   bash tools/references/wishart2d_mrc30d_figures.sh [build/release]
# Prints the prices and their standard errors of: "MC_Wishart2D" with both
# schemes and "MC_BaldiPisani_Wishart" on CallMaximumEuro (400,000 paths),
# "MC_WishartVol2D" on CorrelationSwap with both schemes for 10, 40 and 160
# steps (the time-step convergence), and "MC_BASKET30D" on PutBasketEuro_nd
# (150,000 paths, about two minutes).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
cli="$build/bin/quorvel-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run() {
  "$cli" "$1" 2>&1 | grep -E '^(Price|Error Price):'
}
cat > max.in <<'IN'
pro v
act p
mod WISHART2D
opt CallMaximumEuro
MC_Wishart2D
m N iterations 400000
ma
MC_Wishart2D
m N iterations 400000
m Discretization Scheme 1
ma
MC_BaldiPisani_Wishart
m N iterations 400000
IN
echo "CallMaximumEuro: weak, exact, factor scheme"
run max.in
for M in 10 40 160; do
  cat > swap.in <<IN
pro v
act p
mod WISHART2D
opt CorrelationSwap
MC_WishartVol2D
m N iterations 400000
m TimeStepNumber $M
ma
MC_WishartVol2D
m N iterations 400000
m TimeStepNumber $M
m Discretization Scheme 1
IN
  echo "CorrelationSwap, $M steps: weak, exact scheme"
  run swap.in
done
d=$root/data
cat > basket.in <<IN
pro v
act p
mod MRC30D
m InitialStocksWeights $d/InitialStocksWeights.dat
m LocalVolatilities $d/LocalVolatilities.dat
m Basket_Correlation $d/Basket_Correlation.dat
m BasketLocalVolatility $d/BasketLocalVolatility.dat
opt PutBasketEuro_nd
MC_BASKET30D
m N iterations 150000
IN
echo "PutBasketEuro_nd"
run basket.in
