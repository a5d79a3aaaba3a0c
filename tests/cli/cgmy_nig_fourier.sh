# The CGMY and NIG Fourier methods from batch files, one option per run:
# every run exits 0 with a finite price; call and put satisfy parity.
. "$2/common.inc"
price() {  # model option method -> the first value line of quorvel.out
  rm -f quorvel.out
  printf 'pro j\nact p\nmod %s\nopt %s\n%s\n' "$1" "$2" "$3" > run.in
  run_cli out.txt '' run.in
  [ $status -eq 0 ] || { cat out.txt; fail "$1 $2 $3: status $status"; }
  expect_in out.txt "A model has been found: $1"
  grep -E '^[0-9-]' quorvel.out | head -1 | awk '{print $1}'
}
cput=$(price CGMY1D PutEuro AP_Cosine_Euro) || exit 1
ccall=$(price CGMY1D CallEuro AP_Cosine_Euro) || exit 1
camer=$(price CGMY1D PutAmer AP_Cosine_Amer) || exit 1
nput=$(price NIG1D PutEuro AP_Carr_NIG) || exit 1
ncall=$(price NIG1D CallEuro AP_Carr_NIG) || exit 1
echo "CGMY put $cput call $ccall American put $camer; NIG put $nput call $ncall"
# Defaults: S = K = 100, T = 1, r = log 1.1, no dividend: call - put =
# 100 - 100/1.1 = 9.090909. The CGMY European put of a Lewis integral is
# 4.323157 (the cosine range leaves 5e-5); the American put settles at
# 5.3243.
awk -v p="$cput" -v c="$ccall" -v a="$camer" -v np="$nput" -v nc="$ncall" 'BEGIN {
  if ((c - p - 9.090909)^2 > 1e-10) exit 1
  if ((nc - np - 9.090909)^2 > 1e-10) exit 1
  if ((p - 4.323157)^2 > 1e-8) exit 1
  if ((a - 5.3243)^2 > 4e-6) exit 1
  if (np <= 0 || nc <= 0) exit 1 }' || fail "prices off"
