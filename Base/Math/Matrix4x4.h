// Bare 4 x 4 float matrix, row-major, row vectors (translation in row 3), for
// the renderers' transform slots. A.Multiply(B) applies A first.
#pragma once

#include <cmath>

namespace Vela {

struct Matrix4x4 {
    // The default is the identity, so a default-built matrix leaves every point unchanged.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Copy(const Matrix4x4& o) { *this = o; }
    float At(int row, int column) const { return m[row * 4 + column]; }
    float& At(int row, int column) { return m[row * 4 + column]; }

    // Entry (i, j) is row i of this times column j of o. With row vectors, p * A * B applies A
    // first.
    Matrix4x4 Multiply(const Matrix4x4& o) const
    {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += m[i * 4 + k] * o.m[k * 4 + j];
                r.m[i * 4 + j] = sum;
            }
        return r;
    }
    // Replaces this matrix with this * o, so o applies after the existing transform.
    void MultiplyBy(const Matrix4x4& o) { *this = Multiply(o); }

    static Matrix4x4 MakeScale(float sx, float sy, float sz)
    {
        Matrix4x4 r;
        r.m[0] = sx;
        r.m[5] = sy;
        r.m[10] = sz;
        return r;
    }
    static Matrix4x4 MakeTranslation(float x, float y, float z)
    {
        Matrix4x4 r;
        // The translation sits in row 3 and is added to a row vector (x, y, z, 1).
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    // Resets the whole matrix first, so any earlier scale or translation is lost. With angle pi/2
    // the point (1, 0, 0) goes to (0, 1, 0).
    void SetRotationZ(float angle)
    {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        *this = Matrix4x4();
        m[0] = c;
        m[1] = s;
        m[4] = -s;
        m[5] = c;
    }
    static Matrix4x4 MakeRotationZ(float angle)
    {
        Matrix4x4 r;
        r.SetRotationZ(angle);
        return r;
    }
};

} // namespace Vela
