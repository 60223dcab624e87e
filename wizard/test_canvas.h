// A top-down 32-bit DIB selected into a memory DC, for tests that paint and read pixels.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace wizardtest {

// Owns a memory DC with a 32-bit DIB section selected into it, plus the DIB's pixel pointer.
// Copying is deleted because the destructor releases the DC and the bitmap, and a copy would
// release them twice.
class Canvas {
public:
    // Every pixel starts as `fill`.
    Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // The negative height makes the DIB top-down, so row y starts at bits_[y * width_]. At and
        // Count index the pixels that way.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // When CreateDIBSection fails, bits_ stays null. ok() reports that, and Fill returns
        // without writing.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Canvas() {
        // The DC's original object goes back in before the bitmap is deleted, because a bitmap
        // still selected into a DC is not deleted.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return dc_ && bitmap_ && bits_; }
    HDC dc() const { return dc_; }

    void Fill(COLORREF color) {
        if (!bits_) return;
        // The DIB holds each pixel as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the red and
        // blue bytes trade places. For example, RGB(255, 0, 0) is 0x0000FF as a COLORREF and
        // 0xFF0000 here.
        const uint32_t pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        for (size_t i = 0; i < Pixels(); ++i) bits_[i] = pixel;
    }
    COLORREF At(int x, int y) const {
        // Drawing that GDI has batched for the DC reaches the bits only after GdiFlush. Save
        // flushes for the same reason.
        GdiFlush();
        const uint32_t p = bits_[static_cast<size_t>(y) * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of `color` inside [left, right) x [top, bottom).
    int Count(const RECT& r, COLORREF color) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            // At flushes and converts once per pixel. A rect with top >= bottom or left >= right
            // gives 0.
            for (int x = r.left; x < r.right; ++x) count += At(x, y) == color;
        }
        return count;
    }
    // A BMP of the picture, for looking at it.
    void Save(const std::wstring& path) const {
        GdiFlush();
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(header);
        header.biWidth = width_;
        // The header repeats the negative height, so the file is top-down like the rows written
        // from bits_ below.
        header.biHeight = -height_;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        // At 32 bits per pixel the rows need no padding, so the data is width * height * 4 bytes.
        // For 640 x 470 that is 1,203,200 bytes.
        const DWORD size = static_cast<DWORD>(Pixels() * 4);
        file.bfType = 0x4D42;
        // The pixels follow the two headers directly, because 32-bit BI_RGB data has no colour
        // table.
        file.bfOffBits = sizeof(file) + sizeof(header);
        file.bfSize = file.bfOffBits + size;
        std::ofstream out(path.c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof(file));
        out.write(reinterpret_cast<const char*>(&header), sizeof(header));
        out.write(reinterpret_cast<const char*>(bits_), size);
    }

private:
    size_t Pixels() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace wizardtest
