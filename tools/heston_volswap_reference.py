# Fair volatility-swap strike E[sqrt(I/T)] of the Heston variance, from the
# textbook Laplace transform of the integrated square-root process.
import mpmath as mp
mp.mp.dps = 30
def lap(lam, V0, k, th, s, T):
    g = mp.sqrt(k*k + 2*s*s*lam)
    e = mp.expm1(g*T)
    den = (g+k)*e + 2*g
    B = 2*lam*e/den
    lnA = (2*k*th/s**2)*(mp.log(2*g) + (k+g)*T/2 - mp.log(den))
    return mp.exp(lnA - B*V0)
def esqrt(V0, k, th, s, T):
    f = lambda u: (1 - lap(u/T, V0, k, th, s, T)) * u**mp.mpf(-1.5)
    return mp.quad(f, [0, 1e-6, 1e-3, 1, 100, 1e4, 1e6, mp.inf]) / (2*mp.sqrt(mp.pi))
import sys
for args in [(0.01,2,0.01,0.2,1), (0.04,2,0.04,0.3,1), (0.06,2,0.04,0.4,2), (0.09,3,0.04,0.5,1)]:
    print(args, mp.nstr(100*esqrt(*args), 10))
