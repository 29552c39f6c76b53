#pragma once
// Exact division by a quad's positive determinants: the floor quotient with its remainder, found
// with a reciprocal and one correction, and stepped by fixed amounts without dividing again. The
// fills' 64-bit path and the set-up of the kernels' job share it.
#include <cstdint>

inline bool fitsInt32(std::int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// For d > 0. Small operands, the common case, take the much cheaper 32-bit division.
inline std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    if (fitsInt32(n) && d <= INT32_MAX) {
        const auto n32 = static_cast<std::int32_t>(n);
        const auto d32 = static_cast<std::int32_t>(d);
        const std::int32_t q = n32 / d32;
        return n32 % d32 < 0 ? q - 1 : q;
    }
    const std::int64_t q = n / d;
    return n % d < 0 ? q - 1 : q;
}

// n / d held as n = q * d + r with 0 <= r < d. For q >= 1 the floor q is the truncated
// quotient that the reference computes.
struct Quotient {
    std::int64_t q;
    std::int64_t r;
    std::int64_t truncated() const { return q < 0 && r != 0 ? q + 1 : q; }
};

// A positive divisor and its reciprocal. A quad's quotients come from a multiply and at most one
// correction: integer divisions do not overlap, and a quad needs two dozen.
class Divisor {
public:
    explicit Divisor(std::int64_t d) : Divisor(d, 1.0 / static_cast<double>(d)) {}
    // With 1 / d worked out by the caller.
    Divisor(std::int64_t d, double inverse) : d_(d), inverse_(inverse) {}
    std::int64_t value() const { return d_; }

    // Below 2^50 the product is off n / d by less than a quarter of 1 / d, so it lies between
    // the same two integers as n / d, or within a quarter of n / d where that is one: the
    // truncated estimate is at most one off the floor.
    Quotient of(std::int64_t n) const {
        constexpr std::int64_t estimated = std::int64_t{1} << 50;
        if (n <= -estimated || n >= estimated) {
            const std::int64_t q = floorDiv(n, d_);
            return {q, n - q * d_};
        }
        std::int64_t q = static_cast<std::int64_t>(static_cast<double>(n) * inverse_);
        std::int64_t r = n - q * d_;
        // Masks rather than branches: which way the estimate is off follows the sign of n.
        const std::int64_t below = -static_cast<std::int64_t>(r < 0);
        q += below;
        r += below & d_;
        const std::int64_t above = -static_cast<std::int64_t>(r >= d_);
        q -= above;
        r -= above & d_;
        return {q, r};
    }

private:
    std::int64_t d_;
    double inverse_;
};

// Adding a fixed amount to the numerator, in quotient and remainder.
class Step {
public:
    Step(std::int64_t amount, const Divisor& d) : Step(d.value(), d.of(amount)) {}
    std::int64_t divisor() const { return d_; }
    std::int64_t quotient() const { return q_; }
    std::int64_t remainder() const { return r_; }
    // Without a branch: whether the remainder carries is as good as random.
    void apply(Quotient& v) const {
        v.r += r_;
        const std::int64_t carry = v.r >= d_ ? 1 : 0;
        v.q += q_ + carry;
        v.r -= carry * d_;
    }

private:
    Step(std::int64_t d, Quotient v) : d_(d), q_(v.q), r_(v.r) {}
    std::int64_t d_, q_, r_;
};
