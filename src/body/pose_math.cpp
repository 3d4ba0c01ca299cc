// Small vector helpers of the body: normalisation, rotation about an axis, the two-bone
// solver and the frame of a limb segment. Pure functions, no state.
#include <cmath>

#include "body/body.h"

float rsqrt_newton(float x)
{
    float r = 1.0f / std::sqrt(x);
    return r * (x * r * r - 3.0f) * -0.5f; // one Newton step: r (1.5 - 0.5 x r^2)
}

Vec3 normalise(Vec3 v) { return v * rsqrt_newton(dot(v, v) + 1e-10f); }

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

float smootherstep(float t)
{
    float u = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return u * u * u * (u * (u * 6.0f - 15.0f) + 10.0f);
}

Vec3 rotate_about_axis(Vec3 v, Vec3 k, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1.0f - c));
}

Vec3 solve_two_bone(Vec3 top, Vec3 target, Vec3 pole, float l1, float l2)
{
    Vec3 d = target - top;
    float dd = dot(d, d) + 1e-4f; // keeps D at 0.01 when the target sits on the top joint
    float dist = std::sqrt(dd);
    Vec3 dn = d * (1.0f / dist);
    float a = (l1 * l1 - l2 * l2 + dd) / (2.0f * dist);
    a = a < -l1 ? -l1 : (a > l1 ? l1 : a);
    Vec3 n = normalise(pole - dn * dot(pole, dn));
    float hh = l1 * l1 - a * a;
    float h = std::sqrt(hh > 8e-5f ? hh : 8e-5f); // never fully straight: the bend side stays known
    return top + dn * a + n * h;
}

BoneFrame limb_frame(Vec3 top, Vec3 end, float rest_length)
{
    Vec3 d = top - end;
    Vec3 dn = normalise(d);
    BoneFrame f;
    f.y_axis = d * (1.0f / rest_length);
    f.x_axis = normalise(Vec3{dn.y, -dn.x, 0.0f});
    f.z_axis = normalise(cross(f.x_axis, dn));
    f.origin = top;
    return f;
}
