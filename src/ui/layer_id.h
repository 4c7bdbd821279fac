// The identities of the screen's views and layers. A LAYER_ID is at once a
// layer's name and its place in the drawing order: a higher value is drawn
// later, on top. Values 1-160 are views (whole or split screens), 200-351
// layers drawn over views (readout columns, notes, menus, editors, dialogs,
// banners). In a registration's where-used field USED_BY_NONE marks a
// selectable view and USED_BY_ALL a layer drawn over every view.
//
// The list below is the one source of the names and values; keep it in
// ascending order (a test reads it back).
#pragma once

#include <cstddef>

#include "kernel/l_types.h"

// X(name, value), ascending by value.
// clang-format off
#define LAYER_ID_LIST(X) \
  X(UNKNOWN_VIEW, -3)                                     \
  X(NO_VIEW_PRIORITY, -2)                                 \
  X(USED_BY_ALL, -1)                                      \
  X(USED_BY_NONE, 0)                                      \
  X(STARTUP_SPLASH_VIEW_PRIORITY, 1)                      \
  X(STARTUP_MENU_VIEW_PRIORITY, 2)                        \
  X(STARTUP_CHART_DISCLAIMER, 3)                          \
  X(DIAGNOSTIC_A_SCOPE, 4)                                \
  X(PC_CONNECT_VIEW, 5)                                   \
  X(INTENTIONAL_BURN_IN_VIEW, 6)                          \
  X(CRASH_DEBUG, 7)                                       \
  X(NORMAL_VIEW_PRIORITIES, 20)                           \
  X(SONAR_VIEW_PRIORITY, 21)                              \
  X(MEGA_DIGIT_VIEW_PRIORITY, 22)                         \
  X(KEELVIEW_VIEW_PRIORITY, 23)                           \
  X(SONAR_SIDEVIEW, 24)                                   \
  X(SONAR_PPI_DISPLAY_VIEW_PRIORITY, 25)                  \
  X(KEELVIEW_PLUS_2D_VIEW_PRIORITY, 26)                   \
  X(SONAR_2D_PLUS_KW_VIEW_PRIORITY, 27)                   \
  X(SONAR_SIDEVIEW_AND_DOWN, 28)                          \
  X(SONAR_SIDESCAN_PLUS_2D_PRIORITY, 29)                  \
  X(SONAR_2D_PLUS_FV_VIEW_PRIORITY, 30)                   \
  X(SONAR_PPI_PLUS_2D_VIEW_PRIORITY, 31)                  \
  X(SONAR_ZOOM_VIEW_PRIORITY, 32)                         \
  X(SONAR_DUAL_BEAM_VIEW_PRIORITY, 33)                    \
  X(KEELVIEW_PLUS_SIDESCAN_VIEW_PRIORITY, 34)             \
  X(KW_PLUS_FV_VIEW_PRIORITY, 35)                         \
  X(KEELVIEW_PLUS_SIDESCAN_PLUS_2D_VIEW_PRIORITY, 36)     \
  X(KW_PLUS_FV_PLUS_SONAR_VIEW_PRIORITY, 37)              \
  X(FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, 38)         \
  X(FV_ON_TOP_AND_2D_KW_ON_BOTTOM_VIEW_PRIORITY, 39)      \
  X(CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_VIEW_PRIORITY, 40)  \
  X(SONAR_PPI_DISPLAY_HALF_VIEW_PRIORITY, 41)             \
  X(SONAR_3D_PLUS_2D_VIEW_PRIORITY, 42)                   \
  X(SONAR_3D_VIEW_PRIORITY, 43)                           \
  X(SIX_BEAM_SONAR_VIEW_PRIORITY, 44)                     \
  X(DEPTH_CONTOUR_VIEW_PRIORITY, 45)                      \
  X(DEPTH_CONTOUR_PLUS_2D_VIEW_PRIORITY, 46)              \
  X(BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, 47)               \
  X(CHART_PLUS_SIDESCAN_VIEW_PRIORITY, 48)                \
  X(CHART_PLUS_FV_VIEW_PRIORITY, 49)                      \
  X(CHART_PLUS_2D_VIEW_PRIORITY, 50)                      \
  X(CHART_PLUS_3D_VIEW_PRIORITY, 51)                      \
  X(CHART_VIEW_PRIORITY, 52)                              \
  X(CHART_INSTRUMENT_VIEW_PRIORITY, 53)                   \
  X(CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, 54)               \
  X(CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, 55)    \
  X(BIRDS_EYE_VIEW_PRIORITY, 56)                          \
  X(CHART_PLUS_KEELVIEW_VIEW_PRIORITY, 57)                \
  X(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, 58)               \
  X(SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, 59)          \
  X(SONAR_FLASHER_ICE_PRIORITY, 60)                       \
  X(SONAR_ICE_VIEW_PRIORITY, 61)                          \
  X(SONAR_ZOOM_ICE_VIEW_PRIORITY, 62)                     \
  X(MEGA_DIGIT_ICE_VIEW_PRIORITY, 63)                     \
  X(SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY, 64)                \
  X(CHART_ICE_VIEW_PRIORITY, 65)                          \
  X(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, 66)             \
  X(CHART_PLUS_2D_ICE_VIEW_PRIORITY, 67)                  \
  X(CHART_PLUS_CHART_ICE_VIEW_PRIORITY, 68)               \
  X(COLOR_BOX_PRIORITY, 69)                               \
  X(TEST_PATTERN_PRIORITY, 70)                            \
  X(TONE_TEST_PRIORITY, 71)                               \
  X(COLOR_TEST1_PRIORITY, 72)                             \
  X(COLOR_TEST2_PRIORITY, 73)                             \
  X(COLOR_TEST3_PRIORITY, 74)                             \
  X(COLOR_TEST4_PRIORITY, 75)                             \
  X(COLOR_TEST5_PRIORITY, 76)                             \
  X(COLOR_TEST6_PRIORITY, 77)                             \
  X(COLOR_TEST7_PRIORITY, 78)                             \
  X(COLOR_TEST8_PRIORITY, 79)                             \
  X(COLOR_TEST9_PRIORITY, 80)                             \
  X(VIDEO_OUT_COLOR_BAR_PRIORITY, 81)                     \
  X(VIDEO_OUT_MULTIBURST_PATTERN_PRIORITY, 82)            \
  X(VIDEO_OUT_NTC7_COMPOSITE_PRIORITY, 83)                \
  X(ACCESSORY_01_VIEW_PRIORITY, 100)                      \
  X(ACCESSORY_02_VIEW_PRIORITY, 101)                      \
  X(ACCESSORY_03_VIEW_PRIORITY, 102)                      \
  X(DOWNRIGGER_VIEW_PRIORITY, 103)                        \
  X(CHART_PLUS_DOWNRIGGER_VIEW_PRIORITY, 104)             \
  X(XMWEATHER_VIEW_PRIORITY, 105)                         \
  X(CHART_PLUS_XMWEATHER_VIEW_PRIORITY, 106)              \
  X(ACCESSORY_06_VIEW_PRIORITY, 107)                      \
  X(ACCESSORY_07_VIEW_PRIORITY, 108)                      \
  X(ACCESSORY_08_VIEW_PRIORITY, 109)                      \
  X(ACCESSORY_09_VIEW_PRIORITY, 110)                      \
  X(ACCESSORY_10_VIEW_PRIORITY, 111)                      \
  X(ACCESSORY_11_VIEW_PRIORITY, 112)                      \
  X(ACCESSORY_12_VIEW_PRIORITY, 113)                      \
  X(ACCESSORY_13_VIEW_PRIORITY, 114)                      \
  X(ACCESSORY_14_VIEW_PRIORITY, 115)                      \
  X(ACCESSORY_15_VIEW_PRIORITY, 116)                      \
  X(ACCESSORY_16_VIEW_PRIORITY, 117)                      \
  X(ACCESSORY_17_VIEW_PRIORITY, 118)                      \
  X(ACCESSORY_18_VIEW_PRIORITY, 119)                      \
  X(ACCESSORY_19_VIEW_PRIORITY, 120)                      \
  X(ACCESSORY_20_VIEW_PRIORITY, 121)                      \
  X(ACCESSORY_21_VIEW_PRIORITY, 122)                      \
  X(ACCESSORY_22_VIEW_PRIORITY, 123)                      \
  X(ACCESSORY_23_VIEW_PRIORITY, 124)                      \
  X(ACCESSORY_24_VIEW_PRIORITY, 125)                      \
  X(ACCESSORY_25_VIEW_PRIORITY, 126)                      \
  X(ACCESSORY_26_VIEW_PRIORITY, 127)                      \
  X(ACCESSORY_27_VIEW_PRIORITY, 128)                      \
  X(ACCESSORY_28_VIEW_PRIORITY, 129)                      \
  X(ACCESSORY_29_VIEW_PRIORITY, 130)                      \
  X(ACCESSORY_30_VIEW_PRIORITY, 131)                      \
  X(DEVELOPMENT_VIEW_PRIORITY, 132)                       \
  X(DIAGNOSTIC_1, 150)                                    \
  X(DIAGNOSTIC_SELF_TEST, 151)                            \
  X(DIAGNOSTIC_GPS_CARTOGRAPHY, 152)                      \
  X(DIAGNOSTIC_ACCESSORY_CATALOG, 153)                    \
  X(MMC_FULL_SCREEN, 154)                                 \
  X(CAPTURE_REVIEW_VIEW_PRIORITY, 155)                    \
  X(NMEA2K_GAGUE_VIEW, 156)                               \
  X(NMEA2K_ONEENGINE_VIEW, 157)                           \
  X(NMEA2K_ENGINE_VIEW, 158)                              \
  X(NMEA2K_DATA_VIEW, 159)                                \
  X(RADAR_VIEW_PRIORITY, 160)                             \
  X(SONAR_COMBO_LAYER, 200)                               \
  X(FV_COMBO_LAYER, 201)                                  \
  X(SONAR_KW_FV_COMBO_LAYER, 202)                         \
  X(SONAR_2D_KW_COMBO_LAYER, 203)                         \
  X(SONAR_KW_FV_PLUS_SONAR_COMBO_LAYER, 204)              \
  X(SONAR_KW_CHART_COMBO_LAYER, 205)                      \
  X(SONAR_2D_FV_COMBO_LAYER, 206)                         \
  X(SONAR_3D_2D_COMBO_LAYER, 207)                         \
  X(XMWEATHER_COMBO_LAYER, 208)                           \
  X(SNAPSHOT_THUMBNAIL_LAYER, 209)                        \
  X(INFO_SONAR_VIEW_LAYER, 210)                           \
  X(INFO_SIDEVIEW_AND_DOWN_LAYER, 211)                    \
  X(INFO_SONAR_SIDE_VIEW_LAYER, 212)                      \
  X(INFO_SONAR_SIDE_PLUS_SIDE_VIEW_LAYER, 213)            \
  X(INFO_2D_PLUS_FV_VIEW_LAYER, 214)                      \
  X(INFO_KW_PLUS_FV_VIEW_LAYER, 215)                      \
  X(INFO_2D_PLUS_KW_VIEW_LAYER, 216)                      \
  X(INFO_KW_PLUS_FV_PLUS_SONAR_VIEW_LAYER, 217)           \
  X(INFO_SONAR_SIDE_VIEW_2D_LAYER, 218)                   \
  X(INFO_DUAL_BEAM_VIEW_LAYER, 219)                       \
  X(INFO_SONAR_ZOOM_VIEW_LAYER, 220)                      \
  X(INFO_KEELVIEW_VIEW_LAYER, 221)                        \
  X(INFO_KEELVIEW_PLUS_FV_VIEW_LAYER, 222)                \
  X(INFO_KEELVIEW_VIEW_2D_LAYER, 223)                     \
  X(INFO_KEELVIEW_VIEW_CHART_LAYER, 224)                  \
  X(INFO_KEELVIEW_PLUS_SIDESCAN_PLUS_2D_VIEW_LAYER, 225)  \
  X(INFO_SONAR_PPI_VIEW_LAYER, 226)                       \
  X(INFO_SONAR_PPI_VIEW_2D_LAYER, 227)                    \
  X(INFO_SONAR_PPI_VIEW_CHART_LAYER, 228)                 \
  X(INFO_SONAR_PPI_HALF_VIEW_LAYER, 229)                  \
  X(INFO_FLASHER_SONAR_LAYER, 230)                        \
  X(INFO_FLASHER_SONAR_ZOOM_LAYER, 231)                   \
  X(INFO_FV_ON_TOP_AND_KW_ON_BOTTOM_LAYER, 232)           \
  X(INFO_FV_ON_TOP_AND_2D_KW_ON_BOTTOM_LAYER, 233)        \
  X(INFO_CHART_ON_LEFT_PLUS_FV_KW_ON_RIGHT_LAYER, 234)    \
  X(INFO_FLASHER_CHART_LAYER, 235)                        \
  X(INFO_MEGA_DIGIT_LAYER, 236)                           \
  X(INFO_CHART_PILOT_BOOK_LAYER, 237)                     \
  X(INFO_PLATINUM_LAYER, 238)                             \
  X(INFO_CHART_PLATINUM_LAYER, 239)                       \
  X(INFO_CHART_LAYER, 240)                                \
  X(INFO_CHART_STANDARD_LAYER, 241)                       \
  X(INFO_INSTRUMENT_LAYER, 242)                           \
  X(INFO_BIRDS_EYE_BIG_DIGITS_LAYER, 243)                 \
  X(INFO_CHART_2D_LAYER, 244)                             \
  X(INFO_CHART_FLASHER_LAYER, 245)                        \
  X(INFO_CHART_FV_LAYER, 246)                             \
  X(INFO_CHART_2D_KEELVIEW_LAYER, 247)                    \
  X(INFO_CHART_2D_SIDESCAN_LAYER, 248)                    \
  X(INFO_BIRDS_EYE_LAYER, 249)                            \
  X(INFO_CHART_BIRDS_EYE_LAYER, 250)                      \
  X(INFO_CHART_BIG_DIGITS_LAYER, 251)                     \
  X(INFO_CHART_INSTRUMENT_LAYER, 252)                     \
  X(INFO_CHART_BIRDS_EYE_INSTRUMENT_LAYER, 253)           \
  X(INFO_CHART_CHART_LAYER, 254)                          \
  X(INFO_CHART_3D_LAYER, 255)                             \
  X(INFO_CHART_SIDESCAN_LAYER, 256)                       \
  X(INFO_GPS_DIAGNOSTIC_LAYER, 257)                       \
  X(INFO_SELF_TEST_LAYER, 258)                            \
  X(INFO_ACCESSORY_LAYER, 259)                            \
  X(INFO_3D_LAYER, 260)                                   \
  X(INFO_3D_2D_COMBO_LAYER, 261)                          \
  X(INFO_3D_6_HISTORY_LAYER, 262)                         \
  X(INFO_DOWNRIGGER_VIEW_LAYER, 263)                      \
  X(INFO_CHART_PLUS_DOWNRIGGER_VIEW_LAYER, 264)           \
  X(INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER, 265)      \
  X(INFO_XMWEATHER_LAYER, 266)                            \
  X(INFO_CHART_XMWEATHER_LAYER, 267)                      \
  X(INFO_TRACKING_MEMORY_WARNING_LAYER, 268)              \
  X(INFO_RADAR_LAYER, 269)                                \
  X(INFO_CHART_RADAR_LAYER, 270)                          \
  X(INFO_BT_REMOTE_LAYER, 271)                            \
  X(INFO_BT_CONF_LAYER, 272)                              \
  X(RADAR_OVERLAY_LAYER, 273)                             \
  X(SWEEP_NOTE_LAYER, 274)                                \
  X(XMWEATHER_LEGEND_LAYER, 275)                          \
  X(CHART_PLUS_XMWEATHER_LEGEND_LAYER, 276)               \
  X(PESKAR_PIP_LAYER, 277)                                \
  X(XMWEATHER_LOADING_MESSAGE_LAYER, 278)                 \
  X(ACCESSORY_WARNING_MESSAGE_LAYER, 279)                 \
  X(GATEWAY_MESSAGE_LAYER, 280)                           \
  X(DOWNRIGGER_MESSAGE_LAYER, 281)                        \
  X(XMWEATHER_MESSAGE_LAYER, 282)                         \
  X(EXPRESS_MENU_LAYER, 283)                              \
  X(MAIN_MENU_LAYER, 284)                                 \
  X(SUB_MENU_LAYER, 285)                                  \
  X(NAV_GROUP_MAIN_LAYER, 286)                            \
  X(NAV_LUREPOINT_LAYER, 287)                             \
  X(NAV_CHART_SELECT_LAYER, 288)                          \
  X(ETHERNET_MENU_LAYER, 289)                             \
  X(ETHERNET_CONFIRM_LAYER, 290)                          \
  X(VORREL_DEVICE_LIST_LAYER, 291)                        \
  X(MENU4_LAYER, 292)                                     \
  X(MENU3_LAYER, 293)                                     \
  X(MENU2_LAYER, 294)                                     \
  X(MENU1_LAYER, 295)                                     \
  X(MENU0_LAYER, 296)                                     \
  X(QUICK_CONFIGURE_LAYER, 297)                           \
  X(DOWNRIGGER_EDIT_LAYER, 298)                           \
  X(XMWEATHER_INFO_LAYER, 299)                            \
  X(XMWEATHER_ALERT_INFO_LAYER, 300)                      \
  X(XMWEATHER_ALERT_BANNER_LAYER, 301)                    \
  X(CHART_PLUS_DOWNRIGGER_EDIT_LAYER, 302)                \
  X(GATEWAY_MENU_LAYER, 303)                              \
  X(NAV_EDIT_LAYER, 304)                                  \
  X(NAV_INFO_LAYER, 305)                                  \
  X(NAV_CONF_LAYER, 306)                                  \
  X(MESSAGEBOX_LAYER, 307)                                \
  X(CONFIRM_MENU_LAYER, 308)                              \
  X(ETH_CONFIRM_MENU_LAYER, 309)                          \
  X(FV_ENHANCE_LAYER, 310)                                \
  X(KW_ENHANCE_LAYER, 311)                                \
  X(SWEEP_ENHANCE_LAYER, 312)                             \
  X(SONAR_DEBUG_LAYER, 313)                               \
  X(SNAPSHOT_PREVIEW_LAYER, 314)                          \
  X(STARTUP_EDIT_LAYER, 315)                              \
  X(STARTUP_CONF_LAYER, 316)                              \
  X(MMC_NOTE_LAYER, 317)                                  \
  X(NOTE_LAYER, 318)                                      \
  X(TRANSDUCER_NOT_DETECTED_LAYER, 319)                   \
  X(REPROGRAMMING_COPROCESSOR_LAYER, 320)                 \
  X(BUTTON_MESSAGE_LAYER, 321)                            \
  X(XMWEATHER_ALERT_NOTE_LAYER, 322)                      \
  X(ACCESSORY_COMM_NOTE_LAYER, 323)                       \
  X(XMWEATHER_CONF_LAYER, 324)                            \
  X(XMWEATHER_DATA_MESSAGE_LAYER, 325)                    \
  X(XMWEATHER_DATA_SPLIT_MESSAGE_LAYER, 326)              \
  X(DEXEL_MSG_LAYER, 327)                                 \
  X(ALARM_TIMER_LAYER, 328)                               \
  X(ALARM_TIMER_WARNING_LAYER, 329)                       \
  X(ALARM_LAYER, 330)                                     \
  X(MMC_WARNING_MESSAGE_LAYER, 331)                       \
  X(MMC_MESSAGE_LAYER, 332)                               \
  X(MMC_NAVIONICS_MESSAGE, 333)                           \
  X(MMC_DEPTHWEAVE_ENCRYPTION_MESSAGE_LAYER, 334)         \
  X(MMC_DEPTHWEAVE_LIVE_MESSAGE_LAYER, 335)               \
  X(NAV_DATA_LOAD_MESSAGE_LAYER, 336)                     \
  X(RADAR_LOAD_MESSAGE_LAYER, 337)                        \
  X(RADAR_STANDBY_MESSAGE_LAYER, 338)                     \
  X(RADAR_STANDBY_SPLIT_MESSAGE_LAYER, 339)               \
  X(RADAR_SIM_MESSAGE_LAYER, 340)                         \
  X(RADAR_SIM_SPLIT_MESSAGE_LAYER, 341)                   \
  X(CONTRAST_LAYER, 342)                                  \
  X(POS_MESSAGE_LAYER, 343)                               \
  X(SIMULATION_MESSAGE_LAYER, 344)                        \
  X(PRESS_POWER_LAYER, 345)                               \
  X(VORREL_BANNER_LAYER, 346)                             \
  X(SHUTDOWN_LAYER, 347)                                  \
  X(IN_LINE_TEST_LAYER, 348)                              \
  X(COLOR_PALETTE_DEBUG_LAYER, 349)                       \
  X(DATETIME_MENU_LAYER, 350)                             \
  X(VIRTUAL_DISPLAY_VIEW_LAYER, 351)

// clang-format on
typedef enum tag_LAYER_ID : S32 {
// Each X row becomes one enumerator with its value written out. The value never follows from the
// row's position, so the gaps between groups (8-19, 84-99, 133-149, 161-199) hold no names.
// Position matters only to the name table and the ordering test.
#define LAYER_ID_ENUMERATOR(name, value) name = (value),
  // The first four rows are negative or zero, so S32 is the underlying type, and sentinels such as
  // UNKNOWN_VIEW need no separate declaration.
  LAYER_ID_LIST(LAYER_ID_ENUMERATOR)
#undef LAYER_ID_ENUMERATOR
} LAYER_ID;

// The pane of a view. Only the left (or upper) and right (or lower) panes
// have a rectangle of their own; every other value draws on the whole
// screen.
typedef enum : S32 {
  // The same number as UNKNOWN_VIEW. Neither 0 nor -1 is a pane value.
  UNKNOWN_SPLIT = -3,
  // The same number as NO_VIEW_PRIORITY.
  NO_SPLIT_WINDOW = -2,
  // Has no rectangle of its own; it draws on the whole screen.
  SPLIT_FULL_WINDOW = 1,
  SPLIT_LEFT_WINDOW = 2,   // the left pane, or the upper one of a horizontal split
  SPLIT_RIGHT_WINDOW = 3,  // the right pane, or the lower one of a horizontal split
  // Like the full pane, this draws on the whole screen.
  SPLIT_QUICK_WINDOW = 4,
} SPLIT_WINDOW_TYPE;

// A pane named by its view and its place in the view.
typedef struct {
  // Holds a view value in the 1-160 range, or one of the negative sentinels.
  LAYER_ID eView;            // the view
  // Names which of the view's panes is meant. Only the left and right values narrow the drawing
  // area.
  SPLIT_WINDOW_TYPE eSplit;  // the pane of that view
} VIEW_AND_SPLIT;

// One row of the list, for code that names layers in traces and for tests.
struct LAYER_ID_NAME {
  // The enumerator as produced from the list.
  LAYER_ID eLayer;    // the value
  // Made by stringizing the list's name, so it is a string literal that lives for the whole
  // program and must not be freed.
  const char* zName;  // its name as spelled in the list
};

// Built from the same list as the enumeration, so every enumerator has exactly one row. Because
// the list is kept ascending, the rows are sorted by eLayer, starting with UNKNOWN_VIEW at -3.
inline constexpr LAYER_ID_NAME LAYER_ID_aNames[] = {
#define LAYER_ID_ROW(name, value) {name, #name},
    LAYER_ID_LIST(LAYER_ID_ROW)
#undef LAYER_ID_ROW
};
// Counted at compile time from the array, so it always equals the number of X rows in the list,
// with no count to keep by hand.
inline constexpr size_t LAYER_ID_NUMBER_OF_NAMES = sizeof(LAYER_ID_aNames) / sizeof(LAYER_ID_aNames[0]);
