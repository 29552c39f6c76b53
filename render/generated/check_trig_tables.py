#!/usr/bin/env python3
"""Checks render/generated/trig_tables.cpp with mpmath, independently of the MPFR generator: every sine and
cosine entry is the double nearest to the true value at the angle the C++ expression gives, and
every atan(k/64) entry is hi + lo to about 2^-106. Python floats are IEEE doubles, so the angle
expression below, evaluated left to right, is the same double."""
import math
import re
import sys

import mpmath

mpmath.mp.prec = 300


def table(text, name):
    body = re.search(r"\b" + name + r"\[[^]]*\] = \{(.*?)\n\};", text, re.S).group(1)
    return [float.fromhex(v) for v in re.findall(r"-?0x[0-9a-fp.+-]+", body)]


def nearest(exact, candidate):
    """True when no double is closer to `exact` than `candidate` (the values are transcendental
    apart from sin 0 and cos 0, so there are no ties)."""
    err = abs(mpmath.mpf(candidate) - exact)
    for other in (math.nextafter(candidate, math.inf), math.nextafter(candidate, -math.inf)):
        other_err = abs(mpmath.mpf(other) - exact)
        if other_err < err:
            return False
    return True


def main(path):
    text = open(path).read()
    limit = int(re.search(r"sineTableLimit = (\d+);", open(sys.argv[2]).read()).group(1))
    sines, cosines = table(text, "sineTable"), table(text, "cosineTable")
    failures = []
    if len(sines) != limit + 1 or len(cosines) != limit + 1:
        failures.append(f"tables hold {len(sines)} and {len(cosines)} entries, not {limit + 1}")
    for d, (s, c) in enumerate(zip(sines, cosines)):
        theta = mpmath.mpf(d * 3.1415926 * 0.005555555555555556)
        if not nearest(mpmath.sin(theta), s):
            failures.append(f"sin of degree {d}: {s.hex()}")
        if not nearest(mpmath.cos(theta), c):
            failures.append(f"cos of degree {d}: {c.hex()}")
    atans = table(text, "arcTangentTable")
    if len(atans) != 2 * 65:
        failures.append(f"atan table holds {len(atans)} numbers, not 130")
    for k in range(len(atans) // 2):
        hi, lo = atans[2 * k], atans[2 * k + 1]
        exact = mpmath.atan(mpmath.mpf(k) / 64)
        if not nearest(exact, hi) or abs(mpmath.mpf(hi) + lo - exact) > mpmath.mpf(2) ** -106 * max(exact, 1e-300):
            failures.append(f"atan({k}/64): {hi.hex()} + {lo.hex()}")
    for f in failures:
        print(f)
    print(f"{len(sines)} sines, {len(cosines)} cosines, {len(atans) // 2} arctangents: {len(failures)} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
