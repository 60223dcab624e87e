; The peer installer of the benchmark: the same five files and the same per-user work as
; AILirvoSetup.exe --install (files, uninstall entry, start-menu shortcut, an uninstall item
; in the folder, CAD thumbnail keys), built with Debian's makensis.
;   makensis -DPRODUCT_DIR=<folder with the five files> -DOUTFILE=<installer.exe> peer.nsi
Unicode true
Target amd64-unicode
SetCompressor zlib
RequestExecutionLevel user
Name "AI 澜眸 (peer)"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\AiLirvoPeer"

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\AiLirvoPeer"
!define THUMB_CLSID "{6B3C1F0A-4E2D-4C8B-9A51-2F7D3E8C1A94}"
!define THUMB_SLOT "{E357FCCD-A995-4576-B01F-234630154E96}"

Page directory
Page instfiles
UninstPage instfiles

Section "Install"
  SetOutPath "$INSTDIR"
  File "${PRODUCT_DIR}\lirvo.exe"
  File "${PRODUCT_DIR}\lirvothumb.dll"
  File "${PRODUCT_DIR}\lirvo-setup.exe"
  File "${PRODUCT_DIR}\使用说明.txt"
  File "${PRODUCT_DIR}\使用说明.html"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "AI 澜眸"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "1.2.3.0"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "AI 澜眸"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\lirvo.exe"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" 1024
  WriteRegStr HKCU "${UNINST_KEY}" "InstallDate" "20260101"

  CreateDirectory "$SMPROGRAMS"
  CreateShortcut "$SMPROGRAMS\AI 澜眸 peer.lnk" "$INSTDIR\lirvo.exe" "" "$INSTDIR\lirvo.exe" 0
  CreateShortcut "$INSTDIR\卸载.lnk" "$INSTDIR\uninstall.exe" "" "$INSTDIR\lirvo.exe" 0

  WriteRegStr HKCU "Software\Classes\CLSID\${THUMB_CLSID}" "" "AI 澜眸 CAD 缩略图"
  WriteRegStr HKCU "Software\Classes\CLSID\${THUMB_CLSID}\InprocServer32" "" "$INSTDIR\lirvothumb.dll"
  WriteRegStr HKCU "Software\Classes\CLSID\${THUMB_CLSID}\InprocServer32" "ThreadingModel" "Apartment"
  WriteRegStr HKCU "Software\Classes\.dwg\ShellEx\${THUMB_SLOT}" "" "${THUMB_CLSID}"
  WriteRegStr HKCU "Software\Classes\.dxf\ShellEx\${THUMB_SLOT}" "" "${THUMB_CLSID}"
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\lirvo.exe"
  Delete "$INSTDIR\lirvothumb.dll"
  Delete "$INSTDIR\lirvo-setup.exe"
  Delete "$INSTDIR\使用说明.txt"
  Delete "$INSTDIR\使用说明.html"
  Delete "$INSTDIR\卸载.lnk"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\AI 澜眸 peer.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd
