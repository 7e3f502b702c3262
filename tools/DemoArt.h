#pragma once

// Procedural artwork for the demo data: a small floating-point canvas with gradients, glows,
// filled shapes and anti-aliased text, turned into 16-bit pictures with ordered dithering so
// that gradients do not band in 5-6-5. Everything is deterministic: no clocks, no random
// generator, only the inputs.

#include "VXLibNG/VXPicture16.h"
#include "platform/TrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demo
{

struct Colour
{
    float r = 0, g = 0, b = 0; // 0 to 255
};

inline Colour Rgb(int r, int g, int b)
{
    return Colour{float(r), float(g), float(b)};
}

inline Colour Mix(const Colour& a, const Colour& b, float t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

inline uint16_t Pack565(int r, int g, int b)
{
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The transparent colour of keyed pictures (cursors): pure green in 5-6-5.
constexpr uint16_t kColourKey565 = 0x07C0;

struct Point
{
    float x = 0, y = 0;
};

class Canvas
{
public:
    Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Colour& At(int x, int y) { return m_pixels[size_t(y) * m_width + x]; }
    const Colour& At(int x, int y) const { return m_pixels[size_t(y) * m_width + x]; }

    void Blend(int x, int y, const Colour& c, float alpha)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0)
            return;
        Colour& p = At(x, y);
        p = Mix(p, c, Clamp01(alpha));
    }

    // Colour stops from the top (position 0) to the bottom (position 1).
    void VerticalGradient(const std::vector<std::pair<float, Colour>>& stops)
    {
        for (int y = 0; y < m_height; y++)
        {
            float t = m_height > 1 ? float(y) / float(m_height - 1) : 0.f;
            Colour c = stops.front().second;
            for (size_t i = 1; i < stops.size(); i++)
            {
                if (t <= stops[i].first)
                {
                    float span = stops[i].first - stops[i - 1].first;
                    float u = span > 0 ? (t - stops[i - 1].first) / span : 1.f;
                    c = Mix(stops[i - 1].second, stops[i].second, Clamp01(u));
                    break;
                }
                c = stops[i].second;
            }
            for (int x = 0; x < m_width; x++)
                At(x, y) = c;
        }
    }

    // A soft light that fades out with the square of the distance.
    void Glow(float cx, float cy, float radius, const Colour& c, float strength)
    {
        int x0 = std::max(0, int(cx - radius)), x1 = std::min(m_width - 1, int(cx + radius));
        int y0 = std::max(0, int(cy - radius)), y1 = std::min(m_height - 1, int(cy + radius));
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
            {
                float d = std::hypot(x - cx, y - cy) / radius;
                if (d < 1)
                    Blend(x, y, c, strength * (1 - d) * (1 - d));
            }
    }

    void FillCircle(float cx, float cy, float radius, const Colour& c, float alpha = 1)
    {
        int x0 = std::max(0, int(cx - radius - 1)), x1 = std::min(m_width - 1, int(cx + radius + 1));
        int y0 = std::max(0, int(cy - radius - 1)), y1 = std::min(m_height - 1, int(cy + radius + 1));
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
            {
                float edge = radius - std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                Blend(x, y, c, alpha * Clamp01(edge + 0.5f));
            }
    }

    void FillRect(float left, float top, float width, float height, const Colour& c, float alpha = 1)
    {
        FillPolygon({{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}}, c,
                    alpha);
    }

    // Even-odd fill with four sub-scanlines and fractional horizontal coverage, enough to keep
    // silhouettes and banner edges smooth.
    void FillPolygon(const std::vector<Point>& points, const Colour& c, float alpha = 1)
    {
        if (points.size() < 3)
            return;
        float minY = points[0].y, maxY = points[0].y;
        for (const Point& p : points)
        {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(m_height - 1, int(std::ceil(maxY)));
        const int kSub = 4;
        std::vector<float> coverage(size_t(m_width) + 2);
        std::vector<float> crossings;
        for (int y = y0; y <= y1; y++)
        {
            std::fill(coverage.begin(), coverage.end(), 0.f);
            for (int s = 0; s < kSub; s++)
            {
                float sy = y + (s + 0.5f) / kSub;
                crossings.clear();
                for (size_t i = 0; i < points.size(); i++)
                {
                    const Point& a = points[i];
                    const Point& b = points[(i + 1) % points.size()];
                    if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                        crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
                }
                std::sort(crossings.begin(), crossings.end());
                for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                    AddSpan(coverage, crossings[i], crossings[i + 1], 1.f / kSub);
            }
            for (int x = 0; x < m_width; x++)
                if (coverage[size_t(x)] > 0)
                    Blend(x, y, c, alpha * std::min(1.f, coverage[size_t(x)]));
        }
    }

    // A horizontal band of mist, densest in its middle and fading out at both edges.
    void Haze(float top, float height, const Colour& c, float alpha)
    {
        for (int y = std::max(0, int(top)); y < std::min(m_height, int(top + height)); y++)
        {
            float k = std::sin(3.14159f * (y - top) / height);
            for (int x = 0; x < m_width; x++)
                Blend(x, y, c, alpha * k);
        }
    }

    // Darkens the corners, as an old print would.
    void Vignette(float strength)
    {
        float cx = m_width / 2.f, cy = m_height / 2.f, reach = std::hypot(cx, cy);
        for (int y = 0; y < m_height; y++)
            for (int x = 0; x < m_width; x++)
            {
                float d = std::hypot(x - cx, y - cy) / reach;
                Colour& p = At(x, y);
                float k = 1 - strength * d * d;
                p = Colour{p.r * k, p.g * k, p.b * k};
            }
    }

    // Text centred on centreX with its baseline at baselineY, drawn from a face of the system
    // (any free face stands in when the family is missing). Rendered at three times the size and
    // averaged, so the edges are smooth. Returns the text's width, 0 when no face is available.
    float Text(const std::string& family, int height, int weight, const std::u16string& text, float centreX,
               float baselineY, const Colour& c, float alpha = 1)
    {
        const int kScale = 3;
        auto font = platform::TrueTypeFont::Create(family, height * kScale, weight, false, false);
        if (!font || !font->IsValid())
            return 0;
        platform::TextSize size = font->GetTextExtent(text.data(), text.size());
        int bigWidth = size.cx + 2 * kScale * height, bigHeight = size.cy + 2 * kScale;
        std::vector<uint8_t> mask(size_t(bigWidth) * bigHeight);
        int pen = kScale * height, baseline = font->GetAscent() + kScale;
        for (size_t i = 0; i < text.size();)
        {
            const platform::TrueTypeGlyph& glyph =
                font->GetGlyph(platform::TrueTypeFont::NextCodePoint(text.data(), text.size(), i));
            for (int gy = 0; gy < glyph.rows; gy++)
                for (int gx = 0; gx < glyph.width; gx++)
                {
                    int mx = pen + glyph.left + gx, my = baseline - glyph.top + gy;
                    if (glyph.mask[size_t(gy) * glyph.width + gx] && mx >= 0 && my >= 0 && mx < bigWidth &&
                        my < bigHeight)
                        mask[size_t(my) * bigWidth + mx] = 1;
                }
            pen += glyph.advance;
        }
        float width = float(size.cx) / kScale;
        int left = int(std::lround(centreX - width / 2)) - height;
        int top = int(std::lround(baselineY)) - baseline / kScale;
        for (int y = 0; y < bigHeight / kScale; y++)
            for (int x = 0; x < bigWidth / kScale; x++)
            {
                int sum = 0;
                for (int sy = 0; sy < kScale; sy++)
                    for (int sx = 0; sx < kScale; sx++)
                        sum += mask[size_t(y * kScale + sy) * bigWidth + x * kScale + sx];
                if (sum)
                    Blend(left + x, top + y, c, alpha * float(sum) / (kScale * kScale));
            }
        return width;
    }

    // Text with a dark drop shadow and a thin outline, readable on any background.
    void TitleText(const std::string& family, int height, int weight, const std::u16string& text,
                   float centreX, float baselineY, const Colour& c, float alpha = 1)
    {
        float offset = std::max(1.f, height / 24.f);
        Text(family, height, weight, text, centreX + 2 * offset, baselineY + 2 * offset, Rgb(0, 0, 0),
             0.6f * alpha);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (dx || dy)
                    Text(family, height, weight, text, centreX + dx * offset * 0.7f,
                         baselineY + dy * offset * 0.7f, Rgb(30, 16, 6), 0.5f * alpha);
        Text(family, height, weight, text, centreX, baselineY, c, alpha);
    }

    // One pixel in 5-6-5 with a 4 x 4 ordered dither (the low bits that 5-6-5 drops are spread
    // out instead of cut off). A pixel that would come out as the colour key is nudged off it.
    static uint16_t Quantise(const Colour& p, int x, int y)
    {
        static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        float d = (kBayer[y & 3][x & 3] + 0.5f) / 16.f;
        auto level = [d](float v, int bits)
        {
            float top = float((1 << bits) - 1);
            int q = int(std::clamp(v, 0.f, 255.f) * (top / 255.f) + d);
            return q > (1 << bits) - 1 ? (1 << bits) - 1 : q;
        };
        uint16_t word = uint16_t((level(p.r, 5) << 11) | (level(p.g, 6) << 5) | level(p.b, 5));
        return word == kColourKey565 ? uint16_t(word + 1) : word;
    }

    // With `dither` false each pixel is rounded on its own: for pictures with texture of their own,
    // which would not band, and which pack smaller without the dither's pattern.
    std::vector<uint16_t> To565(bool dither = true) const
    {
        std::vector<uint16_t> out(m_pixels.size());
        for (int y = 0; y < m_height; y++)
            for (int x = 0; x < m_width; x++)
                out[size_t(y) * m_width + x] = dither ? Quantise(At(x, y), x, y) : Round(At(x, y));
        return out;
    }

    static uint16_t Round(const Colour& p)
    {
        auto level = [](float v, int bits)
        {
            const int top = (1 << bits) - 1;
            return std::min(top, int(std::clamp(v, 0.f, 255.f) * (float(top) / 255.f) + 0.5f));
        };
        uint16_t word = uint16_t((level(p.r, 5) << 11) | (level(p.g, 6) << 5) | level(p.b, 5));
        return word == kColourKey565 ? uint16_t(word + 1) : word;
    }

    std::unique_ptr<VXPicture16> ToPicture(u32 compression = VXPICTURE_BZIP2) const
    {
        return PictureFrom565(To565(), m_width, m_height, compression);
    }

    static std::unique_ptr<VXPicture16> PictureFrom565(const std::vector<uint16_t>& words, int width,
                                                       int height, u32 compression)
    {
        std::unique_ptr<u8[]> bytes(new u8[words.size() * 2]);
        for (size_t i = 0; i < words.size(); i++)
        {
            bytes[i * 2] = u8(words[i]);
            bytes[i * 2 + 1] = u8(words[i] >> 8);
        }
        auto picture = std::make_unique<VXPicture16>();
        picture->SetPixels(VXPICTURE_16BIT, u16(width), u16(height), std::move(bytes));
        picture->SetCompression(compression);
        return picture;
    }

private:
    void AddSpan(std::vector<float>& coverage, float from, float to, float weight) const
    {
        from = std::max(from, 0.f);
        to = std::min(to, float(m_width));
        if (to <= from)
            return;
        int first = int(from), last = int(std::ceil(to)) - 1;
        for (int x = first; x <= last; x++)
        {
            float covered = std::min(to, float(x + 1)) - std::max(from, float(x));
            coverage[size_t(x)] += weight * covered;
        }
    }

    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;
};

// The outline of a rectangle with rounded corners, clockwise.
inline std::vector<Point> RoundedRect(float left, float top, float width, float height, float radius)
{
    std::vector<Point> points;
    const float corners[4][2] = {{left + width - radius, top + radius},
                                 {left + width - radius, top + height - radius},
                                 {left + radius, top + height - radius},
                                 {left + radius, top + radius}};
    for (int c = 0; c < 4; c++)
        for (int step = 0; step <= 6; step++)
        {
            float a = 3.14159f * (-0.5f + c * 0.5f + step / 12.f);
            points.push_back({corners[c][0] + radius * std::cos(a), corners[c][1] + radius * std::sin(a)});
        }
    return points;
}

// A colour-keyed picture: the canvas where the shape covers at least half a pixel, the colour key
// elsewhere (keyed pictures have no partial transparency).
inline std::unique_ptr<VXPicture16> KeyedPicture(const Canvas& canvas, const std::vector<Point>& shape,
                                                 u32 compression = VXPICTURE_ZLIB)
{
    Canvas coverage(canvas.Width(), canvas.Height());
    coverage.FillPolygon(shape, Rgb(255, 255, 255));
    std::vector<uint16_t> words(size_t(canvas.Width()) * canvas.Height());
    for (int y = 0; y < canvas.Height(); y++)
        for (int x = 0; x < canvas.Width(); x++)
            words[size_t(y) * canvas.Width() + x] =
                coverage.At(x, y).g >= 127.5f ? Canvas::Quantise(canvas.At(x, y), x, y) : kColourKey565;
    return Canvas::PictureFrom565(words, canvas.Width(), canvas.Height(), compression);
}

// A ridge line across the canvas from a few summed sines: hills and mountain ranges that look
// drawn rather than random.
inline std::vector<Point> Ridge(int width, int height, float base, float amplitude, float phase,
                                float roughness)
{
    std::vector<Point> points;
    points.push_back({0, float(height)});
    for (int x = 0; x <= width; x += 4)
    {
        float t = float(x) / float(width);
        float y = base - amplitude * (0.55f * std::sin(6.2832f * (t * 1.3f + phase)) +
                                      0.30f * std::sin(6.2832f * (t * 3.1f + phase * 1.7f)) +
                                      roughness * std::sin(6.2832f * (t * 9.7f + phase * 2.3f)));
        points.push_back({float(x), y});
    }
    points.push_back({float(width), float(height)});
    return points;
}

// A castle on a hilltop: a keep, two towers with crenellations and lit windows.
inline void Castle(Canvas& canvas, float centreX, float groundY, float scale, const Colour& stone,
                   const Colour& light)
{
    auto block = [&](float x, float y, float w, float h)
    { canvas.FillRect(centreX + x * scale, groundY - (y + h) * scale, w * scale, h * scale, stone); };
    auto merlons = [&](float x, float top, float w)
    {
        for (float m = x; m + 4 <= x + w + 0.01f; m += 8)
            block(m, top, 4, 5);
    };
    block(-60, 0, 120, 50);
    merlons(-60, 50, 120);
    block(-20, 50, 40, 45);
    merlons(-20, 95, 40);
    for (float side : {-1.f, 1.f})
    {
        float x = side < 0 ? -80.f : 56.f;
        block(x, 0, 24, 85);
        canvas.FillPolygon({{centreX + (x - 4) * scale, groundY - 85 * scale},
                            {centreX + (x + 28) * scale, groundY - 85 * scale},
                            {centreX + (x + 12) * scale, groundY - 120 * scale}},
                           stone);
        canvas.FillRect(centreX + (x + 9) * scale, groundY - 65 * scale, 6 * scale, 10 * scale, light);
    }
    canvas.FillRect(centreX - 3 * scale, groundY - 80 * scale, 6 * scale, 10 * scale, light);
    canvas.FillRect(centreX - 40 * scale, groundY - 30 * scale, 5 * scale, 8 * scale, light);
    canvas.FillRect(centreX + 30 * scale, groundY - 34 * scale, 5 * scale, 8 * scale, light);
    canvas.FillPolygon({{centreX - 12 * scale, groundY},
                        {centreX - 12 * scale, groundY - 18 * scale},
                        {centreX, groundY - 26 * scale},
                        {centreX + 12 * scale, groundY - 18 * scale},
                        {centreX + 12 * scale, groundY}},
                       Rgb(12, 8, 6));
    // A pennant on the keep.
    canvas.FillRect(centreX - 1 * scale, groundY - 120 * scale, 2 * scale, 25 * scale, stone);
    canvas.FillPolygon({{centreX + 1 * scale, groundY - 120 * scale},
                        {centreX + 20 * scale, groundY - 115 * scale},
                        {centreX + 1 * scale, groundY - 110 * scale}},
                       Rgb(150, 24, 20));
}

// A row of fir trees along a ground line, their heights varied by a fixed pattern.
inline void TreeLine(Canvas& canvas, float groundY, float height, float spacing, float phase, const Colour& c)
{
    for (float x = -spacing * phase; x < canvas.Width() + spacing; x += spacing)
    {
        float h = height * (0.7f + 0.3f * std::sin(x * 0.37f + phase * 5.f) * std::sin(x * 0.11f));
        float w = h * 0.38f;
        for (int tier = 0; tier < 3; tier++)
        {
            float top = groundY - h + tier * h * 0.25f, bottom = groundY - h * 0.25f + tier * h * 0.22f;
            canvas.FillPolygon(
                {{x, top}, {x + w * (0.6f + 0.2f * tier), bottom}, {x - w * (0.6f + 0.2f * tier), bottom}},
                c);
        }
        canvas.FillRect(x - w * 0.08f, groundY - h * 0.2f, w * 0.16f, h * 0.2f + 2, c);
    }
}

// A hanging cloth banner with a gold border and a notched lower edge.
inline void Banner(Canvas& canvas, float left, float top, float width, float height, const Colour& cloth,
                   const Colour& trim)
{
    float notch = height * 0.22f;
    auto shape = [&](float inset)
    {
        return std::vector<Point>{{left + inset, top + inset},
                                  {left + width - inset, top + inset},
                                  {left + width - inset, top + height - inset},
                                  {left + width * 0.75f, top + height - notch - inset * 0.5f},
                                  {left + width * 0.5f, top + height - inset},
                                  {left + width * 0.25f, top + height - notch - inset * 0.5f},
                                  {left + inset, top + height - inset}};
    };
    canvas.FillPolygon(shape(-3), Rgb(0, 0, 0), 0.35f);
    canvas.FillPolygon(shape(0), trim);
    canvas.FillPolygon(shape(4), cloth);
    canvas.FillPolygon(shape(9), trim, 0.25f);
    canvas.FillPolygon(shape(11), cloth);
    // Folds: soft vertical shading.
    for (int i = 1; i < 6; i++)
    {
        float x = left + width * i / 6.f;
        canvas.FillRect(x - 6, top + 12, 12, height - notch - 20, Rgb(0, 0, 0), 0.08f);
        canvas.FillRect(x + 6, top + 12, 8, height - notch - 20, Rgb(255, 255, 255), 0.04f);
    }
    // The pole it hangs from.
    canvas.FillRect(left - 20, top - 8, width + 40, 8, Rgb(70, 44, 22));
    canvas.FillCircle(left - 22, top - 4, 7, trim);
    canvas.FillCircle(left + width + 22, top - 4, 7, trim);
}


// A picture for keyed sprites: opaque shapes without anti-aliasing over the colour key; pure
// blue (31) marks shadow pixels. Colours are kept off the key and the shadow value.
class KeyedCanvas
{
public:
    static constexpr uint16_t kShadow = 31;

    KeyedCanvas(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height, kColourKey565) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint16_t>& Pixels() const { return m_pixels; }

    void Plot(int x, int y, uint16_t p)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[size_t(y) * m_width + x] = p;
    }
    static uint16_t Opaque(const Colour& c)
    {
        uint16_t p = Pack565(int(Clamp01(c.r / 255.f) * 255), int(Clamp01(c.g / 255.f) * 255),
                             int(Clamp01(c.b / 255.f) * 255));
        if (p == kColourKey565 || p == 0x07E0)
            p = 0x07A0;
        return p == kShadow ? uint16_t(30) : p;
    }

    // A filled ellipse; shade darkens toward the lower right for a little roundness.
    void Ellipse(float cx, float cy, float rx, float ry, const Colour& c, float shade = 0.25f)
    {
        for (int y = int(cy - ry - 1); y <= int(cy + ry + 1); y++)
            for (int x = int(cx - rx - 1); x <= int(cx + rx + 1); x++)
            {
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                const float d = dx * dx + dy * dy;
                if (d <= 1)
                    Plot(x, y, Opaque(Mix(c, Rgb(0, 0, 0), shade * Clamp01((dx + dy) * 0.5f + 0.3f))));
            }
    }
    // The shadow under a figure: shadow pixels, whatever lies there.
    void ShadowEllipse(float cx, float cy, float rx, float ry)
    {
        for (int y = int(cy - ry - 1); y <= int(cy + ry + 1); y++)
            for (int x = int(cx - rx - 1); x <= int(cx + rx + 1); x++)
            {
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1)
                    Plot(x, y, kShadow);
            }
    }
    // A line with round ends, `width` pixels thick.
    void Limb(float x0, float y0, float x1, float y1, float width, const Colour& c)
    {
        const float len = std::hypot(x1 - x0, y1 - y0);
        const int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; i++)
        {
            const float t = float(i) / float(steps);
            Ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, c, 0.15f);
        }
    }
    void Box(float left, float top, float width, float height, const Colour& c)
    {
        for (int y = int(top); y < int(top + height); y++)
            for (int x = int(left); x < int(left + width); x++)
                Plot(x, y, Opaque(c));
    }

private:
    int m_width;
    int m_height;
    std::vector<uint16_t> m_pixels;
};

} // namespace demo
