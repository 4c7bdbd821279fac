// What the sonar history's own files share; nothing outside the module
// includes it.
#pragma once

#include <atomic>

#include "graphics/g_types.h"
#include "lang/lang.h"
#include "sonarview/t_n_history.h"
#include "ui/u_keyboard.h"

namespace t_n_history {

// The view and pane of the last window set-up (RES_S_INFO); -2 none yet.
extern S32 CurrentView;
extern S32 CurrentSplit;
// The last depth from "IDEP", metres (RES_S_INFO).
extern float s_fCurrentDepth;
// Width of the zoom views' full-range window ("SSZW") (RES_S_INFO).
extern U32 s_u32UnZoomedWidth;
// A-scope strip live in this view (RES_S_INFO).
extern BOOLEAN bRtsWindowUpdateable;
// Bottom tracking of the zoom window (RES_S_INFO).
extern BOOLEAN s_bTrackBottomZoom;

// Read by every thread of the picture.
extern std::atomic<BEAM> s_beamSelect;             // "SSSV"
extern std::atomic<BOOLEAN> s_bFlasherICEOn;       // "SICE"
extern std::atomic<BOOLEAN> s_bCursorActive;       // the sonar cursor is shown
extern std::atomic<BOOLEAN> s_bDrawDepthLine;      // depth line in the main columns
extern std::atomic<U32> s_FishAlarmSize;           // "SSFA"
extern std::atomic<BOOLEAN> s_bClearColorColumns;  // the next add blanks beams 0 and 1's colour columns
// The ice flasher's cursor and zoom and the sonar cursor's display: the
// history task writes them, the views' drawing reads them.
extern std::atomic<BOOLEAN> s_bFlasherZoomOn;        // "CZLV" 2
extern std::atomic<U8> s_u8FlasherZoomPos;           // 0..10
extern std::atomic<BOOLEAN> s_bFlasherCurorOn;       // the flasher cursor is shown
extern std::atomic<U16> s_u16FlasherCursorPos;       // 0..1023
extern std::atomic<U8> s_u8FlasherCursorPressed;     // 1 up, 5 down, 0 released
extern std::atomic<U8> s_u8cursor_counter;           // repeats of the held cursor key
extern std::atomic<BOOLEAN> s_bShowCursorData;       // the flasher cursor's readout is shown
extern std::atomic<BOOLEAN> s_bShowCursor;           // the sonar cursor was asked for by the menu
extern std::atomic<float> s_fRtsWidthMultiplier;     // "SSRT"
extern std::atomic<BOOLEAN> s_bAtLeastOneDataboxOn;  // in box mode, a readout is shown
// The zoom views' strips: style and factor of views 32 and 62 ("SZRW",
// "SZRT") and of the zoom pane of view 59 ("SFRW", "SFRT").
extern std::atomic<U32> s_u32SonarZoomRtsWidth;
extern std::atomic<float> s_fZoomViewRtsWidthMultiplier;
extern std::atomic<U32> s_u32SonarFlasherZoomRtsWidth;
extern std::atomic<float> s_fFlasherZoomViewRtsWidthMultiplier;
// The combination overlay's window ("CSCW", "CSCH").
extern std::atomic<U32> db_u32ComboViewSonarWindowWidth;
extern std::atomic<U32> db_u32ComboViewSonarWindowHeight;
// The zoom levels' names, indexed by the zoom level ("SSZL").
extern const LANGUAGE_TEXT ZoomLevelList[6];

// The zoom views' widths as drawn: the strip r beside each picture, the
// full-range window U (0 in view 59's pane) and P, the width the
// full-range window and its strip take at the right. Stored widths off the
// menus are clamped so that every picture keeps at least one column.
struct ZOOM_WIDTHS {
  U32 r;
  U32 U;
  U32 P;
};
ZOOM_WIDTHS zoomWidths(S32 s32Layer, S32 s32PaneLeft, S32 s32PaneRight);

// The ice flasher's panes: view 60 and the left panes of 58, 59 and 66.
bool isFlasherPane(S32 s32View, S32 s32Split);

// The sonar cursor. The CURSOR key is registered for the history task
// (RES_S_INFO).
extern BOOLEAN s_bCursorKeyRegistered;
// Registers the cursor pad for the task in a view and pane that show the
// cursor's picture and gives it up elsewhere, unless the ice flasher's
// cursor owns it there; on every change of view or pane. Takes RES_S_INFO.
void vRegisterCursorPad(S32 s32View, S32 s32Split);
// Hides the sonar cursor: EXIT given back, "ICAC" FALSE (nothing when it
// is not shown).
void vDeactivateCursor();
// The CURSOR key outside the flasher panes: in ice mode on the zoom views
// it moves the zoom window; else it shows the cursor, then moves it.
void vHandleCursorKey(const MSG_KEY_CHANGE* pKey);
// The cursor's pixel (y upwards).
POINT T_N_HISTORY_sCursorPosition();

// The history task's handling of one key event: the flasher's cursor and
// zoom, EXIT, and the automatic range after every key.
void vHandleKeyChange(const MSG_KEY_CHANGE* pKey);

// The zoom views 32, 62, 59 and the dual-beam views 33, 64.
bool isZoomView(S32 s32View);
bool isDualBeamView(S32 s32View);
// The dual-beam views' second window takes the main window's range.
void copyMainRangeToZoom();
// Raw sample of a depth in metres: (floor(m x 2,000,000 / c) + 13) / 26,
// saturated; 0 for a depth that is not a positive number.
U32 sampleOfMetres(double dMetres);
// Both history bitmaps to 800 x 480 (stride 800), filled with colour 0.
void setHistoryGeometries();
// Puts a grey-scale table built aside in place of the 2-D table.
void publishGrayScale(const GRAYSCALE_TABLE& table, const S32* ps32Levels);

}  // namespace t_n_history
