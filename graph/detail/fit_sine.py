#!/usr/bin/env python3
"""Fits the sine's polynomial: sin(r) = r - r^3/6 + r^5 * P(r^2) for |r| <= R_MAX.

P has the coefficients c5, c7, ... of graph/detail/sine_kernel.h. They are found by the Remez
exchange on the error relative to sin(r), in 80-digit arithmetic (mpmath), then rounded to
double one at a time from the lowest power: after each rounding the higher ones are fitted
again, so that they absorb what the rounding lost. Prints the coefficients as C++ hexadecimal
literals and the fit's worst relative error.
"""
import mpmath as mp

mp.mp.dps = 80
R_MAX = mp.mpf("1.5712")  # pi/2 and room for a quotient k rounded the other way
Z_MAX = R_MAX**2
TERMS = 8  # c5 .. c19
GRID = 4000


def target(z):
    r = mp.sqrt(z)
    if z < mp.mpf("1e-20"):
        return mp.mpf(1) / 120 - z / 5040
    return (mp.sin(r) - r + r**3 / 6) / r**5


def weight(z):
    # Error of P times r^5, relative to sin(r).
    r = mp.sqrt(z)
    return r**5 / mp.sin(r) if z > 0 else mp.mpf(0)


def poly(coeffs, z):
    acc = mp.mpf(0)
    for c in reversed(coeffs):
        acc = acc * z + c
    return acc


def error(fixed, free, z):
    # fixed: rounded low coefficients; free: the fitted ones above them.
    return weight(z) * (poly(fixed + free, z) - target(z))


def remez(fixed, n):
    lo, hi = mp.mpf(0), Z_MAX
    k = len(fixed)
    # Start from Chebyshev points of the interval (the error vanishes at z = 0).
    pts = [
        (lo + hi) / 2 - (hi - lo) / 2 * mp.cos(mp.pi * (i + mp.mpf(1) / 2) / (n + 1))
        for i in range(n + 1)
    ]
    grid = [Z_MAX * mp.mpf(i) / GRID for i in range(1, GRID + 1)]
    for _ in range(30):
        # w(z) (fixed(z) + z^k * sum free_j z^j - f(z)) = (-1)^i E
        rows, rhs = [], []
        for i, z in enumerate(pts):
            w = weight(z)
            rows.append([w * z ** (k + j) for j in range(n)] + [(-1) ** i])
            rhs.append(w * (target(z) - poly(fixed, z)))
        sol = mp.lu_solve(mp.matrix(rows), mp.matrix(rhs))
        free = [sol[j] for j in range(n)]
        errs = [error(fixed, shift(free, k), z) for z in grid]
        # Extrema of alternating sign, one per sign run.
        ext = []
        run_best = None
        for z, e in zip(grid, errs):
            if run_best is None or mp.sign(e) != mp.sign(run_best[1]):
                if run_best is not None:
                    ext.append(run_best)
                run_best = (z, e)
            elif abs(e) > abs(run_best[1]):
                run_best = (z, e)
        ext.append(run_best)
        while len(ext) > n + 1:
            # Drop the smaller end.
            if abs(ext[0][1]) < abs(ext[-1][1]):
                ext.pop(0)
            else:
                ext.pop()
        if len(ext) < n + 1:
            break
        new_pts = [z for z, _ in ext]
        worst = max(abs(e) for _, e in ext)
        least = min(abs(e) for _, e in ext)
        pts = new_pts
        if worst / least - 1 < mp.mpf("1e-6"):
            break
    return free, max(abs(e) for e in errs)


def shift(free, k):
    return [mp.mpf(0)] * k + free


def main():
    fixed = []
    for k in range(TERMS):
        free, worst = remez(fixed, TERMS - k)
        # Round the lowest free coefficient to double; the rest are fitted again.
        fixed.append(mp.mpf(float(free[0])))
    worst = max(abs(error(fixed, [], Z_MAX * mp.mpf(i) / GRID)) for i in range(1, GRID + 1))
    for k, c in enumerate(fixed):
        print(f"c{2 * k + 5} = {float(c).hex()}  # {mp.nstr(c, 20)}")
    print("worst relative error of the fit:", mp.nstr(worst, 5), "=",
          "2^%.1f" % float(mp.log(worst, 2)))


if __name__ == "__main__":
    main()
