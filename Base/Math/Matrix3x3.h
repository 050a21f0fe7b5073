// Bare 3 x 3 float matrix, row-major, used with row vectors: a point (x, y)
// maps to (x*m0 + y*m3 + m6, x*m1 + y*m4 + m7), so the translation is the third
// row and A.Multiply(B) applies A first, then B.
#pragma once

#include "Base/Math/VelaVector2.h"

#include <cmath>

namespace Vela {

struct Matrix3x3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    void Copy(const Matrix3x3& o) { *this = o; }
    float Get(int row, int column) const { return m[row * 3 + column]; }
    const float* Row(int row) const { return m + row * 3; }
    float* Row(int row) { return m + row * 3; }

    VelaVector2 GetTranslation() const { return {m[6], m[7]}; }
    VelaVector2 TransformPoint(const VelaVector2& p) const
    {
        return {p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7]};
    }

    Matrix3x3 Multiply(const Matrix3x3& o) const
    {
        Matrix3x3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i * 3 + j] = m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
        return r;
    }
    void MultiplyBy(const Matrix3x3& o) { *this = Multiply(o); }

    static Matrix3x3 MakeTranslation(float x, float y)
    {
        Matrix3x3 r;
        r.m[6] = x;
        r.m[7] = y;
        return r;
    }
    // The point (1, 0) goes to (cos, sin).
    static Matrix3x3 MakeRotation(float angle)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Matrix3x3 r;
        r.m[0] = c;
        r.m[1] = s;
        r.m[3] = -s;
        r.m[4] = c;
        return r;
    }

    // Both apply the new operation after the existing transform.
    void ScaleBy(float sx, float sy)
    {
        Matrix3x3 s;
        s.m[0] = sx;
        s.m[4] = sy;
        MultiplyBy(s);
    }
    void TranslateBy(float x, float y) { MultiplyBy(MakeTranslation(x, y)); }
};

// One float of a row, as returned by Matrix3x3::Row.
inline float& FloatAt(float* row, int index) { return row[index]; }
inline float FloatAt(const float* row, int index) { return row[index]; }

} // namespace Vela
