// The render functions of the data-box choices that need a layout of their
// own (position, times, sun and moon, the navigation pairs), and the large
// clock of the big-digit views.
#pragma once

#include <ctime>

#include "graphics/g_types.h"
#include "instruments/t_info.h"
#include "kernel/l_types.h"
#include "lang/language.h"

// The large clock: the time of "IDTM" in the 100-point digits centred in
// u32Width at the point's y + 6 and the title "Time" in the top left
// corner of the u32Width x u32Height box whose lower-left corner is *pPoint.
// Nothing while "IDTM" is missing or invalid.
void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* pPoint, U32 nLang, U32 u32Width, U32 u32Height);

// The AM/PM suffix of a clock time into a buffer of 20 bytes: empty with the
// 24-hour clock or without "SITF"; the language's "am"/"pm" in the wide
// languages, else "AM"/"PM".
void IBRF_vAddAmPm(char* pSuffix, const struct tm* pTime);

// The choices' renderers: one box of 158 x 94 whose lower-left corner is
// *pPoint (INFO_BOX_RENDERER).
// Two values of the navigation, only while navigating: course over speed
// made good ("QCOS"), track over course made good ("QTOC"), cross-track error
// over distance to go ("QCTD"), time to go over speed ("QTSP").
void IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox(BITMAP* pBitmap, POINT* pPoint,
                                                        VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox(BITMAP* pBitmap, POINT* pPoint,
                                                       VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox(BITMAP* pBitmap, POINT* pPoint,
                                                        VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderTimeToGoOverSpeedInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection,
                                          U32 nLang);
// A time, the waypoint and a distance in three rows: the next waypoint with
// its arrival time ("QETA") or time to go ("QDTG"), and the route's last one
// ("QETF", "QDTF"); "---" with the plain symbol while not navigating.
void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox(BITMAP* pBitmap, POINT* pPoint,
                                                             VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderDistanceToGoOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection,
                                                 U32 nLang);
void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox(BITMAP* pBitmap, POINT* pPoint,
                                                                  VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox(BITMAP* pBitmap, POINT* pPoint,
                                                      VIB_DIRECTION eDirection, U32 nLang);
// The destination's name over the time to go ("QWTG"); with VIBD_RIGHT the
// point moves on by the box's width.
void IBRF_vRenderWayPointOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection,
                                             U32 nLang);
// Latitude and longitude ("BPOS"); an invalid position flashes.
void IBRF_vRenderPositionInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection, U32 nLang);
// The time with seconds over the date ("BTIM"); the time of day ("BTMO").
void IBRF_vRenderTimeDateInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderTimeOnlyInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection, U32 nLang);
// Today's sunrise over its sunset ("BSUN"); the dates of the next four moon
// phases ("BMPH"). Nothing when the almanac cannot be computed.
void IBRF_vRenderSunriseSunsetInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection, U32 nLang);
void IBRF_vRenderMoonPhaseInfoBox(BITMAP* pBitmap, POINT* pPoint, VIB_DIRECTION eDirection, U32 nLang);

// The layouts the renderers share: two values with rules between them (only
// while navigating); three rows of a time, a waypoint's symbol, label and
// name, and a distance.
void T_NAV_INFOBOX_vRenderDualInfoBox2(BITMAP* pBitmap, POINT* pPoint, U32 nLang, FOURCHARID fcidUpper,
                                       FOURCHARID fcidLower);
void IBRF_vRender3RowWaypointInfoBox955(BITMAP* pBitmap, POINT* pPoint, U32 nLang, LANGUAGE_TEXT pLabel,
                                        const char* pName, FOURCHARID fcidTop, FOURCHARID fcidBottom,
                                        U8 u8Icon);

// The readout layer of the bird's-eye view: what the track-chart layer draws.
void T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews(BITMAP* pBitmap,
                                                                 WINDOW_SPECIFICATION_POINTER psWindowSpec);
