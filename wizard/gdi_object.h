// GDI objects and icons that a paint creates and must delete before it returns. They are
// counted, so that a test can see that painting leaves nothing behind.
#pragma once
#include <windows.h>

class PaintObjects {
public:
    static long Created();  // made through ScopedGdiObject or ScopedIcon since start-up
    static long Live();     // made and not yet deleted

protected:
    static void Made();
    static void Deleted();
};

class ScopedGdiObject : PaintObjects {
public:
    explicit ScopedGdiObject(HGDIOBJ object) : object_(object) {
        if (object_) Made();
    }
    ~ScopedGdiObject() {
        if (object_ && DeleteObject(object_)) Deleted();
    }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
    HGDIOBJ get() const { return object_; }

private:
    HGDIOBJ object_;
};

class ScopedIcon : PaintObjects {
public:
    explicit ScopedIcon(HICON icon) : icon_(icon) {
        if (icon_) Made();
    }
    ~ScopedIcon() {
        if (icon_ && DestroyIcon(icon_)) Deleted();
    }
    ScopedIcon(const ScopedIcon&) = delete;
    ScopedIcon& operator=(const ScopedIcon&) = delete;
    HICON get() const { return icon_; }

private:
    HICON icon_;
};
