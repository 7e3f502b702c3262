/*
 * Does vector arithmetic, measurement and rotation in a plane whose y axis may be squashed on the
 * screen, and converts between vectors, angles and sixteen directions. Where a method takes the
 * scale s, y is divided by s to get its ground component, and rotated or generated vectors have y
 * multiplied by s again. Intermediate results are held in double and narrowed to float at the end.
 * The scale must not be zero.
 */
#include "VXLibNG/VXGeoVector2D.h"

#include <cmath>

// Unit vectors 22.5 degrees apart, with y growing downwards: index 0 is (0, -1), up the screen,
// and the order runs clockwise through 4 at (1, 0) and 8 at (0, 1).
const float DirectionX[16] = {
    0.0f, 0.38268343f,  0.70710677f,  0.92387950f,  1.0f,  0.92387950f,  0.70710677f,  0.38268343f,
    0.0f, -0.38268343f, -0.70710677f, -0.92387950f, -1.0f, -0.92387950f, -0.70710677f, -0.38268343f};
const float DirectionY[16] = {-1.0f,       -0.92387950f, -0.70710677f, -0.38268343f, 0.0f,        0.38268343f,
                              0.70710677f, 0.92387950f,  1.0f,         0.92387950f,  0.70710677f, 0.38268343f,
                              0.0f,        -0.38268343f, -0.70710677f, -0.92387950f};

namespace
{

// Pi as the game has always used it: the single-precision value.
constexpr double kPi = static_cast<double>(3.14159274f);

// The ground component of y; skipping the division keeps s = 1 exact and cheap.
inline double GroundY(float y, float s)
{
    return s == 1.0f ? static_cast<double>(y) : static_cast<double>(y) / s;
}

} // namespace

VXGeoVector2D& VXGeoVector2D::operator*=(float f)
{
    x = static_cast<float>(static_cast<double>(x) * f);
    y = static_cast<float>(static_cast<double>(y) * f);
    return *this;
}

VXGeoVector2D VXGeoVector2D::operator*(float f) const
{
    VXGeoVector2D v(*this);
    return v *= f;
}

VXGeoVector2D operator*(float f, const VXGeoVector2D& v)
{
    return v * f;
}

VXGeoVector2D& VXGeoVector2D::operator/=(float f)
{
    x = static_cast<float>(static_cast<double>(x) / f);
    y = static_cast<float>(static_cast<double>(y) / f);
    return *this;
}

VXGeoVector2D VXGeoVector2D::operator/(float f) const
{
    VXGeoVector2D v(*this);
    return v /= f;
}

float VXGeoVector2D::DotProduct(const VXGeoVector2D& v) const
{
    return static_cast<float>(static_cast<double>(x) * v.x + static_cast<double>(y) * v.y);
}

float VXGeoVector2D::CrossProduct(const VXGeoVector2D& v, float s) const
{
    // Both products contain exactly one y, so a single division by s scales the whole result to
    // the ground plane.
    return static_cast<float>((static_cast<double>(x) * v.y - static_cast<double>(y) * v.x) / s);
}

float VXGeoVector2D::GetLength(float s) const
{
    double gy = GroundY(y, s);
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + gy * gy));
}

float VXGeoVector2D::GetSquareLength(float s) const
{
    double gy = GroundY(y, s);
    return static_cast<float>(static_cast<double>(x) * x + gy * gy);
}

float VXGeoVector2D::GetMaxNorm(float s) const
{
    double ax = std::fabs(static_cast<double>(x));
    double ay = std::fabs(static_cast<double>(y) / s);
    return static_cast<float>(ax > ay ? ax : ay);
}

float VXGeoVector2D::GetManhattanLength(float s) const
{
    return static_cast<float>(std::fabs(static_cast<double>(x)) + std::fabs(static_cast<double>(y) / s));
}

// Makes the ground length 1, not the screen length. With s = 0.5, (3, 2) has ground y 4 and length
// 5 and becomes (0.6, 0.4). The vector must not be zero, since 0 / 0 gives NaN.
void VXGeoVector2D::Normalize(float s)
{
    float length = GetLength(s);
    x = static_cast<float>(static_cast<double>(x) / length);
    y = static_cast<float>(static_cast<double>(y) / length);
}

VXGeoVector2D VXGeoVector2D::GetNormalized(float s) const
{
    VXGeoVector2D v(*this);
    v.Normalize(s);
    return v;
}

VXGeoVector2D VXGeoVector2D::GetRotated90(bool clockwise, float s) const
{
    // The components change places, so the old y leaves screen scale and the old x enters it. With
    // s = 0.5, (4, 0) turned clockwise becomes (0, 2), which is still 4 long on the ground.
    double gy = static_cast<double>(y) / s;
    double xs = static_cast<double>(x) * s;
    if (clockwise)
        return VXGeoVector2D(static_cast<float>(-gy), static_cast<float>(xs));
    return VXGeoVector2D(static_cast<float>(gy), static_cast<float>(-xs));
}

void VXGeoVector2D::Rotate90(bool clockwise, float s)
{
    *this = GetRotated90(clockwise, s);
}

void VXGeoVector2D::Rotate(float angle, float s)
{
    double u = static_cast<double>(y) / s;
    double c = std::cos(static_cast<double>(angle));
    double n = std::sin(static_cast<double>(angle));
    // Both results are computed before x is stored, because ry still needs the old x. A positive
    // angle turns clockwise on the screen, as y grows downwards.
    double rx = x * c - u * n;
    double ry = (x * n + u * c) * s;
    x = static_cast<float>(rx);
    y = static_cast<float>(ry);
}

VXGeoVector2D VXGeoVector2D::GetRotated(float angle, float s) const
{
    VXGeoVector2D v(*this);
    v.Rotate(angle, s);
    return v;
}

// The signed angle that turns this vector to the direction of v, positive for clockwise on the
// screen as in Rotate.
float VXGeoVector2D::GetAngle(const VXGeoVector2D& v, float s) const
{
    double ax = x, ay = static_cast<double>(y) / s;
    double bx = v.x, by = static_cast<double>(v.y) / s;
    double dot = ax * bx + ay * by;
    double cross = ax * by - ay * bx;
    // Parallel vectors give 0 and opposite ones plus pi, never minus pi. A zero vector also ends
    // here with pi.
    if (cross == 0.0)
        return dot > 0.0 ? 0.0f : static_cast<float>(kPi);
    // At right angles the dot product may be -0.0, whose quotient would turn the side round.
    if (dot == 0.0)
        return static_cast<float>(cross > 0.0 ? kPi / 2 : -kPi / 2);
    double r = std::atan(cross / dot);
    if (dot >= 0.0)
        return static_cast<float>(r);
    // The arctangent covers only the right half-plane, so the left half is moved by pi. From (1,
    // 0) to (-1, 1), dot is -1 and cross 1: -pi/4 + pi gives 3 pi/4.
    return static_cast<float>(cross > 0.0 ? r + kPi : r - kPi);
}

u8 VXGeoVector2D::GetDirection16(float f) const
{
    // Turning the vector by half a sector lets each direction own the 22.5 degrees centred on it;
    // the index then falls out of sign and octant tests, one bit at a time.
    constexpr double c = static_cast<double>(0.98078525f);
    constexpr double t = static_cast<double>(0.19509032f);
    constexpr double k = static_cast<double>(0.41421357f);
    // Only the ratio matters, so multiplying x by a positive f does the same as dividing y by it.
    double X = static_cast<double>(x) * f;
    double Y = y;
    double A = X * c - Y * t;
    double B = X * t + Y * c;
    unsigned n = A < 0.0;
    A = std::fabs(A);
    unsigned p = B > 0.0;
    B = std::fabs(B);
    unsigned q = B < A;
    // Compares the smaller component with the larger one times k to find which half of the octant
    // holds the vector. For (1, 0), n = 0, p = 1, q = 1 and d = 0 give the bits 0100, direction 4.
    // A zero vector gives 0.
    unsigned d = q ? (B > A * k) : (A > B * k);
    unsigned bit3 = n;
    unsigned bit2 = n ^ p;
    unsigned bit1 = bit2 ^ q;
    unsigned bit0 = bit1 ^ d;
    return static_cast<u8>(bit3 << 3 | bit2 << 2 | bit1 << 1 | bit0);
}

void VXGeoVector2D::SetDirection16(u8 dir, float s)
{
    // The mask wraps the index, so 17 means 1. For a positive s, GetDirection16 with the same s
    // returns the direction set here.
    x = DirectionX[dir & 15];
    y = static_cast<float>(static_cast<double>(DirectionY[dir & 15]) * s);
}

bool VXGeoVector2D::IsDirectionInRange(u8 first, u8 last) const
{
    u8 dir = GetDirection16(1.0f);
    if (first <= last)
        return first <= dir && dir <= last;
    // The range passes through 0: first 14 and last 2 accept 14, 15, 0, 1 and 2.
    return dir >= first || dir <= last;
}

u8 AngleToDirection16(float angle)
{
    // Negative angles mirror the positive ones: -0.1 falls in sector 0 when negated and so gives
    // 15.
    if (angle < 0.0f)
        return static_cast<u8>(15 - AngleToDirection16(-angle));
    double sectors = static_cast<double>(angle) * 2.546479018608091;
    if (!std::isfinite(sectors))
        return 0;
    // Truncation AND 15 is the remainder of the whole sectors modulo 16; fmod keeps huge angles defined.
    return static_cast<u8>(static_cast<int>(std::fmod(sectors, 16.0)) & 15);
}

float Direction16ToAngle(u8 dir)
{
    // The added 0.1 places the angle inside its sector, away from the edge where rounding could
    // pick the neighbour. Direction 3 gives about 1.278, which AngleToDirection16 scales to about
    // 3.25 and cuts back to 3.
    return static_cast<float>(dir * 0.0625 * 6.2831854820251465 + 0.1);
}
