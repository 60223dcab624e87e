// Build-time tool: draws the AI 澜眸 application icon and writes it as a .ico file.
//
//   mkicon <output.ico>
//
// The icon is a rounded square with the product's vertical gradient (dark blue, brick
// red, orange) holding a stylised eye, with wave lines under it at the larger sizes.
// Every size is drawn from the same geometry in unit coordinates, supersampled for
// smooth edges, and stored as a 32-bit BGRA DIB with its 1-bit AND mask.
//
// Plain portable C++17: this runs on the build machine, not on Windows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

struct Rgba {  // straight (not premultiplied) colour, channels 0..1
    double r = 0, g = 0, b = 0, a = 0;
};

Rgb FromBytes(int r, int g, int b) { return Rgb{r / 255.0, g / 255.0, b / 255.0}; }

Rgb Mix(const Rgb& x, const Rgb& y, double t)
{
    return Rgb{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t};
}

// Paints colour c with opacity a over dst.
void Over(Rgba& dst, const Rgb& c, double a)
{
    if (a <= 0) return;
    double outA = a + dst.a * (1 - a);
    if (outA <= 0) return;
    dst.r = (c.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (c.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (c.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

constexpr double kPi = 3.14159265358979323846;

const Rgb kBlue = FromBytes(31, 36, 80);
const Rgb kBrick = FromBytes(192, 73, 47);
const Rgb kOrange = FromBytes(240, 145, 60);
const Rgb kCream = FromBytes(255, 246, 236);
const Rgb kWhite = FromBytes(255, 255, 255);
const Rgb kPupil = FromBytes(18, 20, 46);

// The brand gradient, top to bottom: blue to brick red over the first 258/470 of the
// height, then on to orange.
Rgb Gradient(double t)
{
    const double split = 258.0 / 470.0;
    t = std::clamp(t, 0.0, 1.0);
    if (t < split) return Mix(kBlue, kBrick, t / split);
    return Mix(kBrick, kOrange, (t - split) / (1 - split));
}

// Geometry of one size, in unit coordinates (0..1, y downwards).
struct Layout {
    double margin;     // gap between the square and the image edge
    double corner;     // corner radius of the square
    double eyeY;       // centre line of the eye
    double eyeHalfW;   // half width of the almond
    double eyeHalfH;   // half height of the almond
    double rim;        // width of the dark line around the almond
    double irisR;
    double pupilR;
    double glintR;
    int waves;         // wave lines under the eye: 0, 1 or 2
};

Layout LayoutFor(int size)
{
    if (size <= 16) return Layout{0.0, 0.22, 0.50, 0.44, 0.27, 0.065, 0.22, 0.095, 0.0, 0};
    if (size <= 24) return Layout{0.02, 0.19, 0.50, 0.42, 0.25, 0.05, 0.205, 0.085, 0.045, 0};
    if (size <= 32) return Layout{0.03, 0.20, 0.45, 0.39, 0.22, 0.04, 0.19, 0.078, 0.04, 1};
    if (size <= 48) return Layout{0.03, 0.20, 0.44, 0.38, 0.215, 0.035, 0.185, 0.075, 0.04, 2};
    return Layout{0.035, 0.20, 0.43, 0.36, 0.20, 0.028, 0.175, 0.068, 0.034, 2};
}

bool InRoundedSquare(double x, double y, const Layout& l)
{
    double lo = l.margin, hi = 1 - l.margin, r = l.corner;
    if (x < lo || x > hi || y < lo || y > hi) return false;
    double cx = std::clamp(x, lo + r, hi - r);
    double cy = std::clamp(y, lo + r, hi - r);
    double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// The almond is the intersection of two equal circles through both eye corners.
// grow widens it outwards by that distance (for the rim line).
bool InAlmond(double x, double y, const Layout& l, double grow)
{
    double w = l.eyeHalfW, h = l.eyeHalfH;
    double radius = (w * w + h * h) / (2 * h);
    double upperCentreY = l.eyeY - h + radius;  // circle whose top arc is the upper lid
    double lowerCentreY = l.eyeY + h - radius;
    double dx = x - 0.5;
    double du = y - upperCentreY, dl = y - lowerCentreY;
    double rr = (radius + grow) * (radius + grow);
    return dx * dx + du * du <= rr && dx * dx + dl * dl <= rr;
}

double Dist(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// A sine-shaped stroke from x0 to x1 around centre line y, with round ends.
bool OnWave(double x, double y, double y0, double x0, double x1, double amplitude, double period, double width)
{
    const double k = 2 * kPi / period;
    auto f = [&](double u) { return y0 + amplitude * std::sin(k * (u - x0)); };
    double half = width / 2;
    if (x >= x0 && x <= x1) {
        double slope = amplitude * k * std::cos(k * (x - x0));
        double vertical = std::fabs(y - f(x));
        if (vertical / std::sqrt(1 + slope * slope) <= half) return true;
    }
    return Dist(x, y, x0, f(x0)) <= half || Dist(x, y, x1, f(x1)) <= half;
}

// Colour of the icon at one point.
Rgba Shade(double x, double y, const Layout& l)
{
    Rgba px;
    if (!InRoundedSquare(x, y, l)) return px;

    double span = 1 - 2 * l.margin;
    Over(px, Gradient((y - l.margin) / span), 1.0);
    // A soft light from the top left, fading out towards the middle.
    double sheen = std::max(0.0, 0.5 - y) * std::max(0.0, 1.1 - x) * 0.22;
    Over(px, kWhite, sheen);

    if (l.waves == 1) {
        if (OnWave(x, y, 0.80, 0.22, 0.78, 0.030, 0.28, 0.065)) Over(px, kCream, 0.95);
    } else if (l.waves == 2) {
        if (OnWave(x, y, 0.765, 0.20, 0.80, 0.026, 0.30, 0.040)) Over(px, kCream, 0.95);
        if (OnWave(x, y, 0.855, 0.32, 0.68, 0.020, 0.24, 0.032)) Over(px, kCream, 0.70);
    }

    if (InAlmond(x, y, l, l.rim)) {
        if (!InAlmond(x, y, l, 0)) {
            Over(px, kBlue, 0.85);
            return px;
        }
        Over(px, kCream, 1.0);
        double d = Dist(x, y, 0.5, l.eyeY);
        if (d <= l.irisR) {
            // Iris: warm centre through brick red to a dark blue edge.
            double t = d / l.irisR;
            Rgb iris = t < 0.55 ? Mix(kOrange, kBrick, t / 0.55) : Mix(kBrick, kBlue, (t - 0.55) / 0.45);
            Over(px, iris, 1.0);
            // Fine radial streaks, visible only at large sizes.
            double angle = std::atan2(y - l.eyeY, x - 0.5);
            double streak = 0.5 + 0.5 * std::sin(angle * 18);
            Over(px, kBlue, 0.10 * streak * t);
            if (d <= l.pupilR) Over(px, kPupil, 1.0);
        }
        // The upper lid casts a little shade onto the eye.
        double w = l.eyeHalfW, h = l.eyeHalfH;
        double radius = (w * w + h * h) / (2 * h);
        double fromLid = Dist(x, y, 0.5, l.eyeY - h + radius) - (radius - 0.05);
        if (fromLid > 0) Over(px, kBlue, std::min(1.0, fromLid / 0.05) * 0.22);
        if (l.glintR > 0 && Dist(x, y, 0.5 + l.irisR * 0.38, l.eyeY - l.irisR * 0.42) <= l.glintR)
            Over(px, kWhite, 0.95);
    }
    return px;
}

// One image, rows top to bottom, RGBA bytes with straight alpha.
std::vector<uint8_t> Render(int size)
{
    const Layout l = LayoutFor(size);
    const int n = size >= 128 ? 6 : 10;  // samples per pixel along each axis
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    double x = (px + (sx + 0.5) / n) / size;
                    double y = (py + (sy + 0.5) / n) / size;
                    Rgba c = Shade(x, y, l);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const double count = static_cast<double>(n) * n;
            uint8_t* p = &out[(static_cast<size_t>(py) * size + px) * 4];
            double alpha = a / count;
            auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            p[3] = byte(alpha);
            if (p[3] == 0) {
                p[0] = p[1] = p[2] = 0;
            } else {
                p[0] = byte(r / a);
                p[1] = byte(g / a);
                p[2] = byte(b / a);
            }
        }
    }
    return out;
}

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// BITMAPINFOHEADER, bottom-up BGRA pixels and the AND mask (1 = transparent).
std::vector<uint8_t> IconImage(int size, const std::vector<uint8_t>& rgba)
{
    const uint32_t maskStride = ((static_cast<uint32_t>(size) + 31) / 32) * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(size) * size * 4;
    std::vector<uint8_t> v;
    Put32(v, 40);                  // biSize
    Put32(v, size);                // biWidth
    Put32(v, size * 2);            // biHeight: colour plus mask
    Put16(v, 1);                   // biPlanes
    Put16(v, 32);                  // biBitCount
    Put32(v, 0);                   // biCompression = BI_RGB
    Put32(v, pixelBytes + maskStride * size);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
            v.push_back(p[3]);
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x) {
            if (rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] < 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkicon <output.ico>\n");
        return 2;
    }
    const std::string outPath = argv[1];
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    const int count = static_cast<int>(sizeof(sizes) / sizeof(sizes[0]));

    std::vector<std::vector<uint8_t>> images;
    for (int size : sizes) images.push_back(IconImage(size, Render(size)));

    std::vector<uint8_t> file;
    Put16(file, 0);      // reserved
    Put16(file, 1);      // type: icon
    Put16(file, count);
    uint32_t offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        file.push_back(static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));  // 0 means 256
        file.push_back(static_cast<uint8_t>(sizes[i] >= 256 ? 0 : sizes[i]));
        file.push_back(0);  // no palette
        file.push_back(0);  // reserved
        Put16(file, 1);     // planes
        Put16(file, 32);    // bits per pixel
        Put32(file, static_cast<uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());

    // Written beside the target and renamed, so a failed run never leaves half a file.
    const std::string tmpPath = outPath + ".tmp";
    {
        std::ofstream out(tmpPath, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "mkicon: cannot create %s\n", tmpPath.c_str());
            return 1;
        }
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "mkicon: cannot write %s\n", tmpPath.c_str());
            std::remove(tmpPath.c_str());
            return 1;
        }
    }
    std::remove(outPath.c_str());
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::fprintf(stderr, "mkicon: cannot rename %s to %s\n", tmpPath.c_str(), outPath.c_str());
        std::remove(tmpPath.c_str());
        return 1;
    }
    return 0;
}
