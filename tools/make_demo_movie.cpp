// Encodes a demo movie for the cinematic player: a moving colour field with a sweeping bar, so
// that playback, pacing and letterboxing can be seen without real footage.
//
//   make_demo_movie <output.vid> [seconds] [width height] [codec]
//
// The default is 4 seconds of 640 x 360 (shown letterboxed on the 640 x 480 screen) in MPEG-4.

#include "platform/MovieEncoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

uint16_t Rgb565(int red, int green, int blue)
{
    return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output.vid> [seconds] [width height] [codec]\n", argv[0]);
        return 2;
    }
    std::string output = argv[1];
    int seconds = argc > 2 ? std::atoi(argv[2]) : 4;
    int width = argc > 4 ? std::atoi(argv[3]) : 640;
    int height = argc > 4 ? std::atoi(argv[4]) : 360;
    std::string codec = argc > 5 ? argv[5] : "";
    const int rate = 25;
    if (seconds <= 0 || width <= 0 || height <= 0 || width % 2 || height % 2)
    {
        std::fprintf(stderr, "seconds must be positive, width and height positive and even\n");
        return 2;
    }

    platform::MovieEncoder encoder;
    if (!encoder.Open(output, uint32_t(width), uint32_t(height), rate, codec))
    {
        std::fprintf(stderr, "cannot create %s\n", output.c_str());
        return 1;
    }
    std::vector<uint16_t> frame(size_t(width) * height);
    const int frames = seconds * rate;
    for (int f = 0; f < frames; f++)
    {
        double t = double(f) / frames;
        int bar = int(t * width);
        for (int y = 0; y < height; y++)
        {
            for (int x = 0; x < width; x++)
            {
                int red = int(127 + 127 * std::sin(6.283 * (double(x) / width + t)));
                int green = int(255.0 * y / height);
                int blue = int(127 + 127 * std::cos(6.283 * (double(y) / height - t)));
                bool onBar = std::abs(x - bar) < 6;
                frame[size_t(y) * width + x] = onBar ? Rgb565(255, 255, 255) : Rgb565(red, green, blue);
            }
        }
        if (!encoder.AddFrame(frame.data(), uint32_t(width)))
        {
            std::fprintf(stderr, "encoding failed at frame %d\n", f);
            return 1;
        }
    }
    if (!encoder.Close())
    {
        std::fprintf(stderr, "cannot finish %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %d frames of %d x %d at %d frames a second\n", output.c_str(), frames, width, height,
                rate);
    return 0;
}
