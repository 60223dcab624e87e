/*
 * Scales coordinates laid out for 96 DPI to another DPI with MulDiv rounding, and reads the
 * screen's DPI from its DC.
 */
#include "dpi_scale.h"

int Scale(int value, int dpi) { return MulDiv(value, dpi, kBaseDpi); }

RECT ScaleRect(const RECT& rect, int dpi) {
    return RECT{Scale(rect.left, dpi), Scale(rect.top, dpi), Scale(rect.right, dpi), Scale(rect.bottom, dpi)};
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (!screen) return kBaseDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kBaseDpi;
}
