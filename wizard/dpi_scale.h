// The window is laid out in pixels of a 96-DPI screen; on a screen with more dots per
// inch every coordinate grows by the same factor as the system's fonts do.
#pragma once
#include <windows.h>

constexpr int kBaseDpi = 96;

// value * dpi / 96, rounded to the nearest pixel (MulDiv); unchanged at 96 DPI.
int Scale(int value, int dpi);

// A rectangle with each of its four edges scaled, so that rectangles that touch at 96 DPI
// still touch at any other DPI.
RECT ScaleRect(const RECT& rect, int dpi);

// The screen's dots per inch (LOGPIXELSY of the screen DC); 96 when it cannot be read.
int ScreenDpi();
