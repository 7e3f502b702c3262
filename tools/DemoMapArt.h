#pragma once

// Painting kit for the demo level's pre-rendered map: ground textures, fields, roads, water, and
// the things that stand on the ground (houses with walls and hipped roofs, trees, hedges, fences)
// drawn in the map's view. The view looks north and down: a point at height z over the ground
// point (x, y) shows at (x, y - z). One fixed light shades every surface and casts every shadow;
// shadows darken the ground toward the level's shadow colour. Deterministic: no clock, no random
// generator, only hashes of the inputs.

#include "tools/DemoArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace demo_map
{

using demo::Canvas;
using demo::Colour;
using demo::Mix;
using demo::Point;
using demo::Rgb;

// --- Noise ------------------------------------------------------------------------------------------

// A hash of a lattice point into 0..1.
inline float Hash(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise in 0..1 with features about one unit apart.
inline float Noise(float x, float y, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float u = x - fx, v = y - fy;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Two octaves: broad patches with some detail in them.
inline float Patches(float x, float y, float scale, uint32_t seed)
{
    return 0.65f * Noise(x / scale, y / scale, seed) + 0.35f * Noise(x * 3 / scale, y * 3 / scale, seed + 7);
}

inline Colour Scale(const Colour& c, float k)
{
    return Colour{c.r * k, c.g * k, c.b * k};
}

// --- The light ---------------------------------------------------------------------------------------

// The sun stands high in the north-west: west faces are lit, east faces in shade, and shadows fall
// to the south-east. (x east, y south, z up; the vector points toward the light.)
struct Light
{
    float x = -0.50f, y = -0.36f, z = 0.79f;
    Colour shadow = Rgb(45, 45, 35); // the level's shadow colour
    float shadowStrength = 0.62f;

    // Where on the ground the shadow of a point `height` above the ground lands, from its foot.
    float ShadowX(float height) const { return -x / z * height; }
    float ShadowY(float height) const { return -y / z * height; }
    // Brightness of a surface with the (unnormalised) normal n: ambient plus direct light.
    float Shade(float nx, float ny, float nz) const
    {
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        const float lambert = length > 0 ? (nx * x + ny * y + nz * z) / length : 0;
        return 0.48f + 0.62f * std::max(0.0f, lambert);
    }
};

// A coverage mask over the map in which shadows are gathered before they darken the ground, so
// that overlapping shadows do not darken twice.
class ShadowMask
{
public:
    ShadowMask(int width, int height) : m_canvas(width, height) {}

    void Polygon(const std::vector<Point>& points, float alpha = 1) { m_canvas.FillPolygon(points, Rgb(255, 255, 255), alpha); }
    void Ellipse(float cx, float cy, float rx, float ry, float alpha = 1)
    {
        std::vector<Point> points;
        for (int i = 0; i < 24; i++)
        {
            const float a = 6.2831853f * i / 24;
            points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        Polygon(points, alpha);
    }
    // The shadow of an upright prism: its footprint swept along the light's ground offset.
    void Prism(const std::vector<Point>& footprint, float height, const Light& light)
    {
        const float dx = light.ShadowX(height), dy = light.ShadowY(height);
        const size_t n = footprint.size();
        for (size_t i = 0; i < n; i++)
        {
            const Point& a = footprint[i];
            const Point& b = footprint[(i + 1) % n];
            Polygon({a, b, {b.x + dx, b.y + dy}, {a.x + dx, a.y + dy}});
        }
        std::vector<Point> moved;
        for (const Point& p : footprint)
            moved.push_back({p.x + dx, p.y + dy});
        Polygon(moved);
        Polygon(footprint);
    }
    // Darkens the canvas where the shadows lie.
    void Apply(Canvas& canvas, const Light& light) const
    {
        for (int y = 0; y < canvas.Height(); y++)
            for (int x = 0; x < canvas.Width(); x++)
            {
                const float k = m_canvas.At(x, y).r / 255.0f;
                if (k > 0)
                    canvas.Blend(x, y, light.shadow, k * light.shadowStrength);
            }
    }

private:
    Canvas m_canvas;
};

// --- Polygons ----------------------------------------------------------------------------------------

inline float SignedArea(const std::vector<Point>& p)
{
    float area = 0;
    for (size_t i = 0; i < p.size(); i++)
    {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

inline bool Inside(const std::vector<Point>& p, float x, float y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    return in;
}

// The bounding box of a polygon.
struct Box
{
    float x0, y0, x1, y1;
};

inline Box Bounds(const std::vector<Point>& p)
{
    Box b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Point& q : p)
    {
        b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

// Paints every pixel whose centre lies in the polygon with the colour the function gives it.
template <class Paint> void ForEachPixel(Canvas& c, const std::vector<Point>& polygon, Paint paint)
{
    const Box b = Bounds(polygon);
    const int y0 = std::max(0, static_cast<int>(b.y0)), y1 = std::min(c.Height() - 1, static_cast<int>(b.y1));
    std::vector<float> xs;
    for (int y = y0; y <= y1; y++)
    {
        const float cy = y + 0.5f;
        xs.clear();
        for (size_t i = 0; i < polygon.size(); i++)
        {
            const Point& a = polygon[i];
            const Point& e = polygon[(i + 1) % polygon.size()];
            if ((a.y <= cy) != (e.y <= cy))
                xs.push_back(a.x + (cy - a.y) * (e.x - a.x) / (e.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = std::max(0, static_cast<int>(std::lround(xs[i]))); x < std::min(c.Width(), static_cast<int>(std::lround(xs[i + 1]))); x++)
                paint(x, y, c.At(x, y));
    }
}

inline std::vector<Point> Rect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// --- Ground ------------------------------------------------------------------------------------------

// Meadow grass: broad patches of lighter and darker green, clover and a few flowers.
inline Colour Grass(int x, int y)
{
    const float broad = Patches(float(x), float(y), 180.0f, 11);
    const float tufts = Noise(x / 6.0f, y / 4.0f, 13);
    Colour c = Mix(Rgb(76, 122, 52), Rgb(112, 150, 66), broad);
    c = Mix(c, Rgb(62, 104, 44), 0.35f * std::max(0.0f, tufts - 0.55f) * 2.2f);
    // Blades catch the light in short vertical strokes.
    if (Hash(x, y / 3, 17) > 0.965f)
        c = Mix(c, Rgb(150, 182, 90), 0.5f);
    if (Hash(x / 2, y / 2, 19) > 0.9985f)
        c = Hash(x, y, 23) > 0.5f ? Rgb(236, 230, 200) : Rgb(222, 190, 70);
    return c;
}

enum class Crop
{
    Wheat,
    Ploughed,
    Greens,
    Barley,
};

// A field of crop rows; `angle` turns the rows.
inline void PaintField(Canvas& c, const std::vector<Point>& shape, Crop crop, float angle, uint32_t seed)
{
    const float ca = std::cos(angle), sa = std::sin(angle);
    ForEachPixel(c, shape, [&](int x, int y, Colour& p) {
        const float across = x * ca + y * sa;
        const float along = -x * sa + y * ca;
        const float row = 0.5f + 0.5f * std::sin(across * 0.9f);
        const float patch = Patches(float(x), float(y), 90.0f, seed);
        switch (crop)
        {
        case Crop::Wheat:
            p = Mix(Rgb(198, 160, 78), Rgb(222, 190, 104), patch);
            p = Mix(p, Rgb(160, 122, 56), 0.35f * row);
            if (Hash(static_cast<int>(along / 2), static_cast<int>(across), seed) > 0.8f)
                p = Mix(p, Rgb(240, 214, 140), 0.4f);
            break;
        case Crop::Barley:
            p = Mix(Rgb(176, 168, 96), Rgb(200, 190, 118), patch);
            p = Mix(p, Rgb(140, 132, 74), 0.3f * row);
            break;
        case Crop::Ploughed:
            p = Mix(Rgb(110, 80, 52), Rgb(132, 98, 64), patch);
            p = Mix(p, Rgb(78, 56, 38), 0.55f * row * row);
            break;
        case Crop::Greens:
            p = Mix(Rgb(104, 84, 56), Rgb(118, 94, 62), patch);
            if (row > 0.45f)
            {
                const float leaf = Noise(along / 3.0f, across, seed + 3);
                p = Mix(p, Mix(Rgb(64, 120, 48), Rgb(96, 150, 60), leaf), std::min(1.0f, (row - 0.45f) * 4));
            }
            break;
        }
    });
}

// A track of packed earth between two points, with soft edges and two wheel ruts.
inline void PaintLane(Canvas& c, float x0, float y0, float x1, float y1, float width)
{
    const float dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    const float ux = dx / length, uy = dy / length;
    const float half = width / 2 + 2;
    const std::vector<Point> band = {{x0 - uy * half - ux * half, y0 + ux * half - uy * half},
                                     {x1 - uy * half + ux * half, y1 + ux * half + uy * half},
                                     {x1 + uy * half + ux * half, y1 - ux * half + uy * half},
                                     {x0 + uy * half - ux * half, y0 - ux * half - uy * half}};
    ForEachPixel(c, band, [&](int x, int y, Colour& p) {
        const float side = std::fabs((x - x0) * -uy + (y - y0) * ux);
        const float edge = width / 2 + 2 * (Noise(x / 9.0f, y / 9.0f, 31) - 0.5f);
        if (side > edge)
            return;
        const float fade = std::min(1.0f, (edge - side) / 3);
        Colour earth = Mix(Rgb(150, 122, 84), Rgb(170, 142, 100), Patches(float(x), float(y), 40, 37));
        if (std::fabs(side - width * 0.22f) < 1.6f)
            earth = Mix(earth, Rgb(112, 90, 62), 0.5f);
        if (Hash(x, y, 41) > 0.97f)
            earth = Rgb(186, 170, 140);
        p = Mix(p, earth, fade);
    });
}

// Cobbles: rounded stones in staggered rows, grey with brown earth between them.
inline void PaintCobbles(Canvas& c, const std::vector<Point>& shape)
{
    ForEachPixel(c, shape, [&](int x, int y, Colour& p) {
        const int row = y / 7;
        const float fx = (x + (row & 1) * 5) / 10.0f;
        const int column = static_cast<int>(std::floor(fx));
        const float u = fx - column - 0.5f, v = (y % 7) / 7.0f - 0.5f;
        const float stone = 1 - 4 * (u * u + v * v);
        const float tone = Hash(column, row, 43);
        Colour rock = Mix(Rgb(128, 124, 116), Rgb(166, 160, 148), tone);
        rock = Scale(rock, 0.85f + 0.3f * std::max(0.0f, -u - v));
        p = stone > 0.15f ? rock : Mix(Rgb(104, 92, 72), rock, 0.3f);
    });
}

// Still water with a muddy bank, darker in the middle, with streaks of reflected sky.
inline void PaintPond(Canvas& c, const std::vector<Point>& shape)
{
    const Box b = Bounds(shape);
    const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2, rx = (b.x1 - b.x0) / 2, ry = (b.y1 - b.y0) / 2;
    ForEachPixel(c, shape, [&](int x, int y, Colour& p) {
        // A rounded shore: the corners are reeds and mud.
        const float ex = std::fabs(x + 0.5f - cx) / rx, ey = std::fabs(y + 0.5f - cy) / ry;
        const float edge = 1 - std::pow(std::pow(ex, 4.0f) + std::pow(ey, 4.0f), 0.25f);
        if (edge < 0.0f)
        {
            p = Mix(Rgb(84, 104, 52), Rgb(120, 140, 64), Hash(x, y / 3, 49));
            if (Hash(x, y, 51) > 0.7f)
                p = Rgb(150, 150, 80);
            return;
        }
        if (edge < 0.06f)
        {
            p = Mix(Rgb(96, 84, 58), Rgb(120, 106, 76), Hash(x, y, 47));
            return;
        }
        Colour water = Mix(Rgb(58, 96, 118), Rgb(34, 62, 90), std::min(1.0f, edge * 2.5f));
        if (std::sin(y * 0.9f + std::sin(x * 0.07f) * 3) > 0.93f)
            water = Mix(water, Rgb(170, 200, 214), 0.5f);
        p = water;
    });
}

// --- Things that stand on the ground -----------------------------------------------------------------

enum class Walls
{
    Plaster, // white plaster between dark timbers
    Stone,   // coursed grey stone
    Planks,  // upright boards
    Trestle, // posts and braces with the dark underside of a deck between them
};

enum class Roof
{
    Tiles,
    Thatch,
    Slate,
    Shingles,
    Deck, // a flat floor of boards running east to west
};

struct HouseStyle
{
    Walls walls = Walls::Plaster;
    Roof roof = Roof::Tiles;
    Colour wall = Rgb(226, 218, 196);
    Colour roofColour = Rgb(168, 82, 56);
    float wallHeight = 26; // eaves above the ground
    float pitch = 0.85f;   // roof rise per unit inward
    float ridge = 44;      // the roof's highest rise above the eaves
    bool chimney = false;
    float doorFrom = 0, doorTo = 0; // map x range of a door in the south wall, when not equal
    bool windows = true;
};

// A house of the given walls and roof, with the other parts as they come.
inline HouseStyle MakeHouseStyle(Walls walls, Colour wall, Roof roof, Colour roofColour, float wallHeight, float ridge,
                                 bool chimney)
{
    HouseStyle s;
    s.walls = walls;
    s.wall = wall;
    s.roof = roof;
    s.roofColour = roofColour;
    s.wallHeight = wallHeight;
    s.ridge = ridge;
    s.chimney = chimney;
    return s;
}

// A window or a lit opening that night turns into a light source.
struct Lamp
{
    float x, y; // screen (map picture) position
};

namespace detail
{

// The roof face over a point inside a polygon: how far the point lies inward from that face's
// eave, the eave's outward normal, and the distance along the eave.
struct Nearest
{
    float distance = 1e9f;
    float nx = 0, ny = 0;
    float along = 0; // distance along that edge from its first point
};

// A hipped roof climbs from every eave at one pitch, so the face over a point is the eave nearest
// to it, measured square to the eave. Past a reflex corner (the inside of an L) neither eave of
// the corner reaches; there the two faces meet in a valley, at the higher of their two rises.
inline Nearest NearestEdge(const std::vector<Point>& p, float orientation, float x, float y)
{
    Nearest best;
    const size_t n = p.size();
    auto edge = [&](size_t i, float& t, float& d, float& nx, float& ny, float& len) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y;
        len = std::hypot(ex, ey);
        t = len > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / (len * len) : 0;
        // Outward: right of the edge for a clockwise (screen) polygon.
        nx = len > 0 ? ey / len * orientation : 0;
        ny = len > 0 ? -ex / len * orientation : 0;
        d = -((x - a.x) * nx + (y - a.y) * ny);
    };
    auto take = [&](float d, float nx, float ny, float along) {
        if (d <= -0.5f)
            return;
        // A point on the outline itself may come out a hair outside its own edge.
        d = std::max(d, 0.0f);
        if (d < best.distance)
            best = Nearest{d, nx, ny, along};
    };
    for (size_t i = 0; i < n; i++)
    {
        float t, d, nx, ny, len;
        edge(i, t, d, nx, ny, len);
        if (len <= 0)
            continue;
        if (t >= 0 && t <= 1)
            take(d, nx, ny, t * len);
        // The corner at the edge's end: convex corners are met by the edges themselves; at a
        // reflex one, a point beyond both edges lies in the valley.
        const size_t j = (i + 1) % n;
        float t2, d2, nx2, ny2, len2;
        edge(j, t2, d2, nx2, ny2, len2);
        const float turn = (nx * ny2 - ny * nx2) * orientation;
        if (turn < 0 && t > 1 && t2 < 0)
        {
            if (d >= d2)
                take(d, nx, ny, t * len);
            else
                take(d2, nx2, ny2, t2 * len2);
        }
        else if (turn >= 0 && t > 1 && t2 < 0)
            take(std::hypot(x - p[j].x, y - p[j].y), nx, ny, len);
    }
    return best;
}

inline Colour RoofTexture(const HouseStyle& s, float course, float along, float gx, float gy)
{
    Colour c = s.roofColour;
    switch (s.roof)
    {
    case Roof::Tiles:
    {
        const int row = static_cast<int>(std::floor(course / 5));
        const float inRow = course / 5 - row;
        const float joint = std::fmod(along + (row & 1) * 3.5f + 700, 7.0f);
        c = Scale(c, 0.86f + 0.2f * inRow + 0.08f * (Hash(row, static_cast<int>(along / 7), 53) - 0.5f));
        if (joint < 0.9f)
            c = Scale(c, 0.72f);
        break;
    }
    case Roof::Thatch:
    {
        const float straw = Noise(along / 1.6f, course / 9.0f, 59);
        c = Scale(c, 0.78f + 0.34f * straw);
        if (std::fmod(course + 200, 11.0f) < 1.2f)
            c = Scale(c, 0.8f);
        break;
    }
    case Roof::Slate:
    {
        const int row = static_cast<int>(std::floor(course / 4));
        const float joint = std::fmod(along + (row & 1) * 4 + 800, 8.0f);
        c = Scale(c, 0.9f + 0.16f * Hash(row, static_cast<int>(along / 8), 61));
        if (joint < 0.8f || course / 4 - row < 0.18f)
            c = Scale(c, 0.76f);
        break;
    }
    case Roof::Shingles:
    {
        const int row = static_cast<int>(std::floor(course / 3.5f));
        const float joint = std::fmod(along + (row & 1) * 2.5f + 500, 5.0f);
        c = Scale(c, 0.84f + 0.24f * Hash(row, static_cast<int>(along / 5), 67));
        if (joint < 0.7f)
            c = Scale(c, 0.7f);
        break;
    }
    case Roof::Deck:
    {
        const int board = static_cast<int>(std::floor(gy / 6));
        const float end = std::fmod(gx + Hash(board, 0, 83) * 60 + 600, 60.0f);
        c = Scale(c, 0.88f + 0.18f * Hash(board, static_cast<int>((gx + 600) / 60), 89));
        if (gy / 6 - board < 0.16f || end < 0.9f)
            c = Scale(c, 0.66f);
        break;
    }
    }
    return c;
}

inline Colour WallTexture(const HouseStyle& s, float along, float length, float z, bool& window, bool& door,
                          float doorX)
{
    Colour c = s.wall;
    const float h = s.wallHeight;
    window = false;
    door = doorX > 0;
    if (door)
    {
        if (z < h * 0.72f)
        {
            const float plank = std::fmod(doorX, 4.0f);
            return plank < 0.7f ? Rgb(58, 36, 22) : Rgb(104, 66, 38);
        }
        door = false;
    }
    // Windows every 26 units, clear of the corners, ten units tall from a third of the way up.
    const float slot = std::fmod(along - 13 + 2600, 26.0f);
    const float sill = std::min(h * 0.34f, 10.0f);
    if (s.windows && length > 30 && along > 9 && along < length - 9 && slot > 9 && slot < 17 && z > sill &&
        z < sill + 10)
    {
        window = true;
        if (slot < 9.8f || slot > 16.2f || z < sill + 0.9f || z > sill + 9.1f)
            return Rgb(214, 204, 180); // the frame
        return Rgb(40, 44, 52);
    }
    switch (s.walls)
    {
    case Walls::Plaster:
    {
        const float beam = std::fmod(along + 1000, 22.0f);
        const bool post = beam < 2.2f || along < 2.5f || along > length - 2.5f;
        const bool rail = std::fabs(z - h * 0.52f) < 1.1f || z < 2.2f || z > h - 2.2f;
        const float diagonal = std::fabs(std::fmod(along + z * 0.9f + 1000, 22.0f) - 11);
        const bool brace = diagonal < 1.1f && z < h * 0.5f;
        if (post || rail || brace)
            return Rgb(72, 50, 34);
        c = Scale(c, 0.94f + 0.06f * Noise(along / 5, z / 5, 71));
        break;
    }
    case Walls::Stone:
    {
        const int row = static_cast<int>(z / 5);
        const float joint = std::fmod(along + (row & 1) * 5 + 1000, 10.0f);
        c = Scale(c, 0.82f + 0.22f * Hash(row, static_cast<int>((along + (row & 1) * 5) / 10), 73));
        if (joint < 0.9f || std::fmod(z, 5.0f) < 0.9f)
            c = Scale(c, 0.7f);
        break;
    }
    case Walls::Trestle:
    {
        const float bay = std::fmod(along + 1000, 40.0f);
        const bool post = bay < 5 || along > length - 5;
        const bool beam = z > h - 7;
        const float brace = std::fabs(std::fmod(along + z + 1000, 40.0f) - 20);
        if (post || beam || (brace < 1.6f && !post))
            return Scale(c, post || beam ? 1.0f : 0.85f);
        return Rgb(34, 30, 26);
    }
    case Walls::Planks:
    {
        const float board = std::fmod(along + 1000, 5.0f);
        c = Scale(c, 0.86f + 0.18f * Hash(static_cast<int>(along / 5), 0, 79));
        if (board < 0.8f)
            c = Scale(c, 0.62f);
        break;
    }
    }
    return c;
}

} // namespace detail

// An upright house on its footprint: walls of `wallHeight` rise from the footprint's edges, and a
// hipped roof over them climbs from every eave at the style's pitch up to the ridge. Painted
// column by column from the back to the front, so nearer surfaces cover farther ones. The
// footprint is the house's obstacle on the ground; windows are added to `lamps`.
inline void PaintHouse(Canvas& c, const std::vector<Point>& footprint, const HouseStyle& s, const Light& light,
                       std::vector<Lamp>& lamps)
{
    const float orientation = SignedArea(footprint) > 0 ? 1.0f : -1.0f;
    const Box b = Bounds(footprint);
    const float h = s.wallHeight;
    std::vector<float> ys;
    for (int x = std::max(0, static_cast<int>(b.x0)); x < std::min(c.Width(), static_cast<int>(std::ceil(b.x1))); x++)
    {
        const float cx = x + 0.5f;
        ys.clear();
        for (size_t i = 0; i < footprint.size(); i++)
        {
            const Point& a = footprint[i];
            const Point& e = footprint[(i + 1) % footprint.size()];
            if ((a.x <= cx) != (e.x <= cx))
                ys.push_back(a.y + (cx - a.x) * (e.y - a.y) / (e.x - a.x));
        }
        std::sort(ys.begin(), ys.end());
        for (size_t k = 0; k + 1 < ys.size(); k += 2)
        {
            // The roof, back to front.
            int lastRow = -1;
            for (float qy = ys[k] + 0.125f; qy <= ys[k + 1]; qy += 0.25f)
            {
                const detail::Nearest n = detail::NearestEdge(footprint, orientation, cx, qy);
                const float rise = std::min(n.distance * s.pitch, s.ridge);
                const bool flat = n.distance * s.pitch >= s.ridge;
                const float shade = flat ? light.Shade(0, 0, 1) : light.Shade(n.nx * s.pitch, n.ny * s.pitch, 1);
                Colour roof = detail::RoofTexture(s, n.distance, n.along, cx, qy);
                // The eave's edge and the ridge line stand out a little.
                if (n.distance < 1.5f)
                    roof = Scale(roof, 0.7f);
                else if (flat && s.pitch > 0)
                    roof = Scale(roof, 1.06f);
                roof = Scale(roof, shade);
                const int row = static_cast<int>(std::floor(qy - h - rise));
                const int from = lastRow >= 0 && row > lastRow ? lastRow + 1 : row;
                for (int r = from; r <= row; r++)
                    if (r >= 0 && r < c.Height())
                        c.At(x, r) = roof;
                lastRow = row;
            }
            // The wall under the front eave, where the column leaves the footprint.
            const float front = ys[k + 1];
            const detail::Nearest n = detail::NearestEdge(footprint, orientation, cx, front - 0.01f);
            const float edgeLength = [&] {
                for (size_t i = 0; i < footprint.size(); i++)
                {
                    const Point& a = footprint[i];
                    const Point& e = footprint[(i + 1) % footprint.size()];
                    if ((a.x <= cx) != (e.x <= cx) &&
                        std::fabs(a.y + (cx - a.x) * (e.y - a.y) / (e.x - a.x) - front) < 0.01f)
                        return std::hypot(e.x - a.x, e.y - a.y);
                }
                return 100.0f;
            }();
            const float shade = light.Shade(n.nx, n.ny, 0.15f);
            const bool doorHere = s.doorTo > s.doorFrom && cx >= s.doorFrom && cx < s.doorTo && n.ny > 0.7f;
            for (int r = static_cast<int>(std::floor(front - h)); r <= static_cast<int>(std::floor(front)); r++)
            {
                if (r < 0 || r >= c.Height())
                    continue;
                const float z = front - (r + 0.5f);
                bool window = false, door = false;
                Colour wall = detail::WallTexture(s, n.along, edgeLength, std::max(0.0f, z), window, door,
                                                  doorHere ? cx - s.doorFrom + 0.01f : 0.0f);
                // The eaves shade the top of the wall.
                if (z > h - 4)
                    wall = Scale(wall, 0.72f);
                c.At(x, r) = Scale(wall, window ? 1.0f : shade);
                const float slot = std::fmod(n.along - 13 + 2600, 26.0f);
                const float middle = z - std::min(h * 0.34f, 10.0f) - 5;
                if (window && slot >= 12.5f && slot < 13.5f && middle >= -0.5f && middle < 0.5f)
                    lamps.push_back({cx, r + 0.5f});
            }
        }
    }
    if (s.chimney)
    {
        // A stone stack on the roof's back slope.
        const float ccx = b.x0 + (b.x1 - b.x0) * 0.7f, ccy = b.y0 + (b.y1 - b.y0) * 0.3f;
        const detail::Nearest n = detail::NearestEdge(footprint, orientation, ccx, ccy);
        const float base = ccy - h - std::min(n.distance * s.pitch, s.ridge);
        const float top = ccy - h - s.ridge - 10;
        if (Inside(footprint, ccx, ccy))
        {
            c.FillRect(ccx - 5, top, 10, base - top, Scale(Rgb(120, 112, 104), light.Shade(0, 1, 0.2f)));
            c.FillRect(ccx - 5, top, 4, base - top, Scale(Rgb(120, 112, 104), light.Shade(-1, 0, 0.2f)));
            c.FillRect(ccx - 6, top - 3, 12, 3, Rgb(84, 78, 72));
            c.FillRect(ccx - 3, top - 2, 6, 1, Rgb(30, 26, 24));
        }
    }
}

// How high a house's shadow caster stands: its eaves and most of its roof.
inline float CastHeight(const HouseStyle& s, const std::vector<Point>& footprint)
{
    const Box b = Bounds(footprint);
    const float inner = std::min(b.x1 - b.x0, b.y1 - b.y0) / 2;
    return s.wallHeight + 0.7f * std::min(inner * s.pitch, s.ridge);
}

// A broad-leaved tree: a short trunk and a crown of clustered leaf balls lit from the north-west.
inline void PaintTree(Canvas& c, float x, float y, float size, const Colour& leaf, const Light& light, uint32_t seed)
{
    const Colour bark = Rgb(84, 62, 42);
    c.FillRect(x - size * 0.08f, y - size * 0.55f, size * 0.16f, size * 0.55f, Scale(bark, light.Shade(-0.4f, 0.3f, 0.1f)));
    c.FillRect(x - size * 0.08f, y - size * 0.55f, size * 0.06f, size * 0.55f, Scale(bark, 1.15f));
    const float cy = y - size * 0.95f;
    // Balls from the back to the front, each shaded as a sphere.
    for (int i = 0; i < 9; i++)
    {
        const float a = 6.2831853f * (Hash(i, 0, seed) + i / 9.0f);
        const float d = size * 0.32f * (i == 8 ? 0.0f : 0.5f + 0.5f * Hash(i, 1, seed));
        const float bx = x + std::cos(a) * d, by = cy + std::sin(a) * d * 0.8f + (i == 8 ? size * 0.05f : 0.0f);
        const float r = size * (0.28f + 0.1f * Hash(i, 2, seed));
        for (int py = static_cast<int>(by - r); py <= static_cast<int>(by + r); py++)
            for (int px = static_cast<int>(bx - r); px <= static_cast<int>(bx + r); px++)
            {
                if (px < 0 || py < 0 || px >= c.Width() || py >= c.Height())
                    continue;
                const float u = (px + 0.5f - bx) / r, v = (py + 0.5f - by) / r;
                const float dd = u * u + v * v;
                if (dd > 1)
                    continue;
                const float w = std::sqrt(1 - dd);
                // Screen up is the sky: the ball's normal leans back toward the north as it rises.
                float k = light.Shade(u, v * 0.6f - w * 0.4f, w * 0.9f - v * 0.5f);
                const float leaves = Hash(px / 2, py / 2, seed + 5);
                k *= 0.86f + 0.22f * leaves;
                if (dd > 0.85f)
                    k *= 0.8f;
                c.At(px, py) = Scale(leaf, k);
            }
    }
}

// A clipped hedge along a line: a low wall of leaf balls, close together.
inline void PaintHedge(Canvas& c, float x0, float y0, float x1, float y1, float height, const Colour& leaf,
                       const Light& light, uint32_t seed)
{
    const float length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(length / 4));
    // Back to front, so the near side covers the far one.
    std::vector<std::pair<float, int>> order;
    for (int i = 0; i <= steps; i++)
        order.push_back({y0 + (y1 - y0) * i / steps, i});
    std::sort(order.begin(), order.end());
    for (const auto& [by, i] : order)
    {
        const float bx = x0 + (x1 - x0) * i / steps;
        const float r = height * (0.42f + 0.12f * Hash(i, 0, seed));
        const float top = by - height * 0.55f;
        for (int py = static_cast<int>(top - r); py <= static_cast<int>(by); py++)
            for (int px = static_cast<int>(bx - r); px <= static_cast<int>(bx + r); px++)
            {
                if (px < 0 || py < 0 || px >= c.Width() || py >= c.Height())
                    continue;
                const float u = (px + 0.5f - bx) / r;
                const float v = py + 0.5f < top ? (py + 0.5f - top) / r : 0.0f;
                if (u * u + v * v > 1)
                    continue;
                const float w = std::sqrt(std::max(0.0f, 1 - u * u - v * v));
                float k = light.Shade(u, 0.6f * w, std::max(w, -v));
                if (py + 0.5f > top)
                    k *= 0.78f - 0.2f * (py + 0.5f - top) / (by - top + 0.01f);
                k *= 0.85f + 0.25f * Hash(px / 2, py / 2, seed + 1);
                c.At(px, py) = Scale(leaf, k);
            }
    }
}

// A post-and-rail fence along a line, its posts every `spacing` units.
inline void PaintFence(Canvas& c, float x0, float y0, float x1, float y1, const Light& light, float spacing = 16)
{
    const Colour wood = Rgb(126, 94, 60);
    const float length = std::hypot(x1 - x0, y1 - y0);
    const float ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    // A rail is a thin bar: thick across the line on the screen, whichever way the line runs.
    const float tx = -uy * 1.2f, ty = ux * 1.2f + 1.2f * std::fabs(ux);
    for (float height : {6.0f, 12.0f})
        c.FillPolygon({{x0 - tx, y0 - height - ty}, {x1 - tx, y1 - height - ty}, {x1 + tx, y1 - height + ty},
                       {x0 + tx, y0 - height + ty}},
                      Scale(wood, light.Shade(-uy, ux, 0.3f)));
    for (float t = 0; t <= length + 0.5f; t += spacing)
    {
        const float px = x0 + ux * t, py = y0 + uy * t;
        c.FillRect(px - 1.5f, py - 16, 3, 16, Scale(wood, 0.8f));
        c.FillRect(px - 1.5f, py - 16, 1.2f, 16, Scale(wood, 1.1f));
    }
}

// --- Night -------------------------------------------------------------------------------------------

// The same place by night: colours sink toward a moonlit blue, and every window glows.
inline void MakeNight(Canvas& c, const std::vector<Lamp>& lamps)
{
    for (int y = 0; y < c.Height(); y++)
        for (int x = 0; x < c.Width(); x++)
        {
            Colour& p = c.At(x, y);
            const float grey = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
            p = Colour{grey * 0.16f + p.r * 0.12f + 4, grey * 0.2f + p.g * 0.14f + 8, grey * 0.3f + p.b * 0.2f + 20};
        }
    for (const Lamp& lamp : lamps)
        c.Glow(lamp.x, lamp.y, 22, Rgb(255, 180, 90), 0.28f);
    for (const Lamp& lamp : lamps)
        c.FillRect(lamp.x - 3, lamp.y - 4, 6, 8, Rgb(255, 206, 120), 0.9f);
}

} // namespace demo_map
