#!/usr/bin/env python3
"""Independent model of an insect's flight, used to produce the golden checksums of
InsectTest.FlightsMatchTheReferenceModel in insect_test.cpp. Python floats are IEEE doubles and
the formulas below are evaluated in the same order as the C++ code must, so the two agree bit for
bit; its atan2 is the C library's, which the project's own agrees with on these flights.

Run it to print the table; changing the golden values is a deliberate, reviewed act."""
import math

MASK32 = 0xFFFFFFFF
MASK64 = 0xFFFFFFFFFFFFFFFF

state = 1


def seed(s):
    global state
    state = s & MASK32


def r():
    global state
    state = (state * 214013 + 2531011) & MASK32
    return (state >> 16) & 0x7FFF


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def attractors():
    return [((i * 97) % 640, 0, 50 + (i * 389) % 1500) for i in range(40)]


def off_screen():
    side = r() % 3
    z = r() % 100
    if side == 0:
        return (-320, r() % 480, z)
    if side == 1:
        return (r() % 640, 720, z)
    return (960, r() % 480, z)


def wander():
    z = r() % 1500 + 50
    y = r() % 720
    x = r() % 960
    return (x, y, z)


def sample(c, t):
    t2 = t * t
    t3 = t2 * t
    w0 = (1 - t) * (1 - t) * (1 - t)
    w1 = (3 * t3 - 6 * t2) + 4
    w2 = (3 * (t + t2) - 3 * t3) + 1
    w3 = t3
    return tuple(int((((c[0][i] * w0 + c[1][i] * w1) + c[2][i] * w2) + c[3][i] * w3) * (1.0 / 6))
                 for i in range(3))


def build_path(att):
    way = [off_screen()]
    n = r() % 8
    for _ in range(n):
        way.append(att[r() % len(att)])
    way.append(off_screen())
    path = []
    for p, q in zip(way, way[1:]):
        r1 = wander()
        r2 = wander()
        c = [p, p, p, r1, r2, q, q, q]
        seg = []
        for j in range(5):
            m = r() % 20 + 10
            for k in range(m):
                seg.append(sample(c[j:j + 4], k / m))
        path.append(seg)
    return path


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def path_checksum(path, h=0):
    for seg in path:
        h = (h * 1000003 + len(seg)) & MASK64
        for p in seg:
            for v in p:
                h = (h * 1000003 + (v & MASK32)) & MASK64
    return h


def many_paths(count):
    """One checksum over the paths of insects made right after seeding with 1..count: enough
    samples that a weight formula evaluated in another order shows up."""
    h = 0
    for s in range(1, count + 1):
        seed(s)
        r(), r(), r()
        h = path_checksum(build_path(attractors()), h)
    return h


def fly(seed_value):
    """Returns (path checksum, flight checksum, frames) for one insect made right after seeding."""
    seed(seed_value)
    wing = r() % 180 - 90
    speed = r() % 60 + 30
    opening = 1 if r() % 2 == 0 else 0
    path = build_path(attractors())

    path_sum = path_checksum(path)

    seg_i = samp_i = 0
    flying = 1
    rest_frames = 0
    rest_pos = (0, 0, 0)
    heading = bank = 0
    spin_y = spin_z = 0
    pos = (0, 0, 0)
    frames = 0
    h = 0
    while True:
        frames += 1
        result = 1
        if flying:
            wing += speed
            if wing > 80:
                wing = 80
                speed = -speed
            elif wing < -80:
                wing = -80
                speed = -speed
            seg = path[seg_i]
            s = seg[samp_i]
            pos = (s[0], s[1] - trunc_div(wing, 8), s[2])
            i = min(samp_i, len(seg) - 2)
            dx = seg[i + 1][0] - seg[i][0]
            dz = seg[i + 1][2] - seg[i][2]
            target = int(math.atan2(dx, dz) * 180 / 3.1415926)
            d = target - heading
            if d < 10 or 360 - d < 10:
                heading = target
            elif d >= 180:
                heading -= 10
            else:
                heading += 10
            if bank > 10:
                bank -= 10
            elif bank < -10:
                bank += 10
            else:
                bank = 0
            if samp_i < len(seg) - 1:
                samp_i += 1
            else:
                samp_i = 0
                flying = 0
                rest_frames = r() % 128 + 20
                rest_pos = pos
                spin_y = spin_z = 0
                if seg_i < len(path) - 1:
                    seg_i += 1
                else:
                    seg_i = 0
                    result = 0
        else:
            n = rest_frames
            rest_frames -= 1
            if n == 0:
                flying = 1
            else:
                if opening:
                    wing = min(wing + 20, 80)
                else:
                    wing = max(wing - 20, 0)
                if r() % 10 == 0:
                    opening = 1 - opening
                spin_y += (r() % 2) * 2 - 1
                spin_z += (r() % 2) * 2 - 1
                spin_y = clamp(spin_y, -10, 10)
                spin_z = clamp(spin_z, -10, 10)
                heading += spin_y
                bank = clamp(bank + spin_z, -20, 20)
                pos = rest_pos
        for v in (pos[0], pos[1], pos[2], heading, bank, wing, result):
            h = (h * 1000003 + (v & MASK32)) & MASK64
        if result == 0:
            break
    h = (h * 1000003 + r()) & MASK64
    return path_sum, h, frames


if __name__ == "__main__":
    for s in (1, 2, 1234, 99991, 0xFFFFFFFF):
        p, f, n = fly(s)
        print(f"    {{{s}u, 0x{p:016X}u, 0x{f:016X}u, {n}}},")
    print(f"paths of seeds 1..2000: 0x{many_paths(2000):016X}u")
