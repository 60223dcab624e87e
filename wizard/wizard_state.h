// The wizard window's record: control handles, fonts, flags and the current page.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct PageControl {
    HWND hwnd = nullptr;
    int page = 0;  // the page on which the control is shown
};

struct WizardState {
    HWND hwnd = nullptr;           // the wizard window
    HWND hwndTitle = nullptr;      // current page's title
    HWND hwndRoot = nullptr;       // install-directory edit box (101)
    HWND hwndBrowse = nullptr;     // browse button (102)
    HWND hwndStartMenu = nullptr;  // check box: start-menu shortcut (103)
    HWND hwndDesktop = nullptr;    // check box: desktop shortcut (124)
    HWND hwndThumb = nullptr;      // check box: CAD thumbnail handler (104)
    HWND hwndProgress = nullptr;   // progress bar 0..100 (105)
    HWND hwndLog = nullptr;        // read-only log box with the engine's output (106)
    HWND hwndStatus = nullptr;     // status line under the buttons (110)
    HWND hwndInstall = nullptr;    // install button on the ready page (107)
    HWND hwndLaunch = nullptr;     // launch button on the done page (111)
    HWND hwndSummary = nullptr;    // summary on the ready page (112)
    HWND hwndDoneTitle = nullptr;  // heading on the done page (115)
    HWND hwndDoneText = nullptr;   // text on the done page (114)
    HWND hwndBack = nullptr;       // back (121)
    HWND hwndNext = nullptr;       // next / install / finish (122)
    HWND hwndCancel = nullptr;     // cancel (123)
    HFONT fontTitle = nullptr;     // bold title font
    HFONT fontBody = nullptr;      // the system message font
    HFONT fontLarge = nullptr;     // larger bold font for the side panel's product name
    bool running = false;          // an installation runs; changed only through SetRunning
    bool installOk = false;        // the last installation ended with exit code 0
    int page = 0;                  // 0 welcome, 1 location and options, 2 ready, 3 installing, 4 done
    int dpi = 96;                  // the screen's dots per inch, read once when the window is created
    std::wstring installedRoot;    // the resolved root of the last installation started, fixed at its start
    std::wstring packageVersion;   // "版本 " + version of the lirvo.exe to be installed, or empty
    std::vector<PageControl> pageControls;  // page-bound controls in creation order
};

// The one wizard of the process, set on WM_CREATE.
extern WizardState* ActiveWizard;

// Control ids.
enum WizardControlId : int {
    kIdRoot = 101,
    kIdBrowse = 102,
    kIdStartMenu = 103,
    kIdThumb = 104,
    kIdProgress = 105,
    kIdLog = 106,
    kIdInstall = 107,
    kIdStatus = 110,
    kIdLaunch = 111,
    kIdSummary = 112,
    kIdTitle = 113,
    kIdDoneText = 114,
    kIdDoneTitle = 115,
    kIdBack = 121,
    kIdNext = 122,
    kIdCancel = 123,
    kIdDesktop = 124,
};
