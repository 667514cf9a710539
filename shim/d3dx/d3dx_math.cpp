// D3DX's matrix and vector helpers: products, the inverse by cofactors,
// point transforms with the perspective division, and plane crossings.
// Arithmetic is single precision, as the engine expects; the determinant and
// the cofactors are summed in double so a nearly singular matrix keeps its
// sign.
#include <d3dx9math.h>

#include <cmath>

// Matrix, vector and quaternion arithmetic for row vectors: a point multiplies from the left, so
// in a product m1 acts first, and a translation sits in the fourth row. The functions share no
// state and return out so that calls can be chained. Inputs are read before the matching part of
// out is written, so out may be one of the inputs. The two quaternion conversions must keep one
// sign convention: _12 minus _21 is written as four times z times w and read back as such.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2)
{
    if (!out || !m1 || !m2) return nullptr;
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] + m1->m[i][2] * m2->m[2][j] +
                        m1->m[i][3] * m2->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m)
{
    if (!out || !m) return nullptr;
    double a[16];
    // Flattened by rows: a[6] is row 1, column 2. The copy also lets out and m be the same matrix.
    for (int i = 0; i < 16; ++i) a[i] = m->m[i / 4][i % 4];
    double inv[16];
    // inv receives the cofactors already transposed but not yet divided by the determinant. For a
    // pure move by 5 along x, a[12] is 5 and inv[12] comes to -5 through its term -a[12] * a[5] *
    // a[10].
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expansion along the first row, reusing the four cofactors that belong to it. A scaling by 2
    // on three axes gives 2 * 4 = 8, and inv[0] / det is then 4 / 8 = 0.5.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Stored before the test below, so a caller sees the determinant even when there is no
    // inverse.
    if (determinant) *determinant = static_cast<FLOAT>(det);
    // Leaves out untouched. Just an exact zero or a non-finite value is refused; a tiny
    // determinant still gives an inverse.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<FLOAT>(inv[i] / det);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    if (!out || !v || !m) return nullptr;
    // Copied because out may be v, and x is overwritten before y and z are computed.
    const float x = v->x, y = v->y, z = v->z;
    float w = x * m->m[0][3] + y * m->m[1][3] + z * m->m[2][3] + m->m[3][3];
    // A point with w of zero has no finite image; dividing by 1 returns it undivided instead of as
    // infinities.
    if (w == 0.0f) w = 1.0f;
    out->x = (x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + m->m[3][0]) / w;
    out->y = (x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + m->m[3][1]) / w;
    out->z = (x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + m->m[3][2]) / w;
    return out;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* plane, const D3DXVECTOR3* p1,
                                    const D3DXVECTOR3* p2)
{
    if (!out || !plane || !p1 || !p2) return nullptr;
    const float dx = p2->x - p1->x, dy = p2->y - p1->y, dz = p2->z - p1->z;
    // Zero when the line runs parallel to the plane or the two points coincide. There is no single
    // crossing then, and out keeps its old value.
    const float along = plane->a * dx + plane->b * dy + plane->c * dz;
    if (along == 0.0f) return nullptr;
    // t is 0 at p1 and 1 at p2 and is not clamped, so the crossing may lie outside the segment.
    // For the plane z = 5 (c = 1, d = -5) and a line from z = 0 to z = 10, along is 10 and t is 5
    // / 10 = 0.5.
    const float t = -(plane->a * p1->x + plane->b * p1->y + plane->c * p1->z + plane->d) / along;
    out->x = p1->x + dx * t;
    out->y = p1->y + dy * t;
    out->z = p1->z + dz * t;
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, FLOAT t)
{
    float dot = q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
    float sign = 1.0f;
    // A quaternion and its negative are the same rotation, so a negative dot means the other sign
    // of q2 is nearer. Flipping it through b makes the blend take the shorter way round.
    if (dot < 0.0f) {
        sign = -1.0f;
        dot = -dot;
    }
    float a = 1.0f - t, b = t;
    // For nearly equal rotations sin(theta) approaches zero and the division would blow up, so the
    // plain weights 1 - t and t stay. The test also keeps a dot rounded slightly above 1 away from
    // acos.
    if (1.0f - dot > 0.001f) {
        const float theta = std::acos(dot);
        const float s = std::sin(theta);
        a = std::sin(theta * a) / s;
        b = std::sin(theta * b) / s;
    }
    b *= sign;
    const D3DXQUATERNION r(a * q1->x + b * q2->x, a * q1->y + b * q2->y, a * q1->z + b * q2->z,
                           a * q1->w + b * q2->w);
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    D3DXMATRIX m;
    // These formulas hold for a quaternion of unit length; nothing here normalizes q.
    m._11 = 1 - 2 * (y * y + z * z), m._12 = 2 * (x * y + z * w), m._13 = 2 * (x * z - y * w);
    m._21 = 2 * (x * y - z * w), m._22 = 1 - 2 * (x * x + z * z), m._23 = 2 * (y * z + x * w);
    m._31 = 2 * (x * z + y * w), m._32 = 2 * (y * z - x * w), m._33 = 1 - 2 * (x * x + y * y);
    m._44 = 1;
    *out = m;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    // For a rotation matrix this sum is four times w squared. The branches pick a component that
    // is large enough to divide by, since s is four times its size.
    const float trace = m->_11 + m->_22 + m->_33 + 1.0f;
    D3DXQUATERNION q;
    if (trace > 1.0f) {
        const float s = 2.0f * std::sqrt(trace);
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        // A half turn about x has _11 = 1 and _22 = _33 = -1, so the sum above is 0; here s = 2 *
        // sqrt(4) = 4 and x = 1.
        const float s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33);
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        const float s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33);
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22);
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}
