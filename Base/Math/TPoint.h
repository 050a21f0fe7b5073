// Integer point of the scene layer; particle files store it as "mX" and "mY".
#pragma once

namespace Vela {

template <typename T>
struct TPoint {
    T mX = T();
    T mY = T();

    TPoint() = default;
    TPoint(T x, T y) : mX(x), mY(y) {}

    bool operator==(const TPoint& o) const { return mX == o.mX && mY == o.mY; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
};

} // namespace Vela
