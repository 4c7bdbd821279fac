// The menu module: the records by which every task registers its menu items,
// tabs and menus with the menu task, the request messages that carry them,
// the client calls that mail those requests, and the drawing of the menu
// controls.
//
// A client call never touches the menu task's lists: it builds one request,
// mails it to the menu task's mailbox (published as "TMNU") and returns at
// once. Everything a request points to (name tables, choice arrays, values,
// icons, callbacks, limits) is kept by reference for as long as the item is
// registered, so it must live in static storage. Items, tabs and menus are
// identified by the address of their name's language text table, never by
// its text.
#pragma once

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "lang/language.h"

// --- enumerations ----------------------------------------------------------

// The user level an item or tab needs. The menu task lists an item when its
// level is at most the user mode "CUSR" (1 or 2); an M_EXCLUSIVE_BASIC item
// only while the mode is 1.
enum MENU_USER_LEVEL : U32 {
  M_BASIC = 1,
  M_ADVANCED = 2,
  M_SUPER_USER = 3,
  M_DIAGNOSTIC = 4,
  M_EXCLUSIVE_BASIC = 5,
};

// The position of an item in its list: every list is kept in ascending order
// of this value, so that the items of different tasks sharing a list
// interleave in a fixed order. NO_PRIORITY puts an item at the end. The
// values 361 to 487 have no names.
enum MENU_PRIORITY : S32 {
  NO_PRIORITY = -1,
  MENU_SELECT_ACTIVE_SIDE = 0,
  MENU_CANCEL_NAV = 1,
  MENU_PRIORITY_0 = 2,
  MENU_PRIORITY_1 = 3,
  MENU_PRIORITY_2 = 4,
  MENU_PRIORITY_3 = 5,
  MENU_PRIORITY_4 = 6,
  MENU_PRIORITY_5 = 7,
  MENU_PRIORITY_6 = 8,
  MENU_PRIORITY_7 = 9,
  MENU_PRIORITY_8 = 10,
  MENU_PRIORITY_9 = 11,
  MENU_PRIORITY_10 = 12,
  MENU_STOP_PLAYBACK = 13,
  MENU_PLAYBACK_SPEED = 14,
  MENU_STOP_RECORDING = 15,
  MENU_SET_SPLIT_LOCATION = 16,
  MENU_STOP_ALL_DOWNRIGGERS = 17,
  MENU_ACTIVATE_ALL_DOWNRIGGERS = 18,
  MENU_PARK_ALL_DOWNRIGGERS = 19,
  MENU_ACTIVATE_DOWNRIGGER = 20,
  MENU_PARK_DOWNRIGGER = 21,
  MENU_UPPER_LIMIT = 22,
  MENU_LOWER_LIMIT = 23,
  MENU_MARK = 24,
  MENU_SENSITIVITY = 25,
  MENU_INTERFERENCE_REJECTION = 26,
  MENU_CONE_ANGLE = 27,
  MENU_SONAR_ACTION_SHOW_CURSOR = 28,
  MENU_SONAR_ACTION_RESET_BOTTOM_ZOOM = 29,
  MENU_SONAR_2D_CONTRAST = 30,
  MENU_SIDESCAN_SENSITIVITY = 31,
  MENU_SIDESCAN_ENHANCE = 32,
  MENU_SIDESCAN_CONTRAST = 33,
  MENU_FV_ZOOM = 34,
  MENU_KW_ZOOM = 35,
  MENU_XPRESS_3D_DEPTH_ALGORITHM = 36,
  MENU_3D_ZOOM = 37,
  MENU_UPPER_DEPTH = 38,
  MENU_LOWER_DEPTH = 39,
  MENU_ICE_ZOOM_KEY = 40,
  MENU_SURFACE_CLUTTER_EXPRESS = 41,
  MENU_NOISE_FILTER_EXPRESS = 42,
  MENU_BOTTOM_VIEW_XPRESS = 43,
  MENU_SONAR_ZOOM = 44,
  MENU_SONAR_BOTTOM_LOCK_ZOOM = 45,
  MENU_2D_DEPTH_ALGORITHM = 46,
  MENU_2D_SHALLOWEST_DEPTH = 47,
  MENU_2D_MEAN_ALGORITHM = 48,
  MENU_QUAD_LAYOUT = 49,
  MENU_3D_2D_SONAR_WINDOW = 50,
  MENU_3D_RESET_VIEW = 51,
  MENU_3D_SIX_HISTORY_SENSITIVITY = 52,
  MENU_3D_SONAR_MODE = 53,
  MENU_CURSOR_WAYPOINT = 54,
  MENU_CHART_ZOOM = 55,
  MENU_GO_TO = 56,
  MENU_SAVE_CTRACK = 57,
  MENU_CLEAR_CTRACK = 58,
  MENU_START_TRACKING = 59,
  MENU_STOP_TRACKING = 60,
  MENU_SAVE_CROUTE = 61,
  MENU_SONAR_WIDTH = 62,
  MENU_JIGGING = 63,
  MENU_SIDESCAN_SENSITIVITY_CHART_PLUS_FV_VIEW = 64,
  MENU_SIDEBEAM_RANGE = 65,
  MENU_SIDEBEAM_RANGE_LEFT_OFFSET = 66,
  MENU_SIDEBEAM_RANGE_RIGHT_OFFSET = 67,
  MENU_SIDEBEAM_VIEW = 68,
  MENU_RADAR_XMSTART_TRANS = 69,
  MENU_RADAR_XMSTART_TIMED_TRANS = 70,
  MENU_RADAR_XMSTOP_TRANS = 71,
  MENU_RADAR_XMSEA_CLUTTER = 72,
  MENU_RADAR_XMGAIN = 73,
  MENU_RADAR_XMFTC = 74,
  MENU_RADAR_CHIRP_SETTINGS = 75,
  MENU_RADAR_CHIRP_MODE = 76,
  MENU_RADAR_XMRANGE = 77,
  MENU_RADAR_XMRECORD = 78,
  MENU_RADAR_CREATEEBLVRM1 = 79,
  MENU_RADAR_CREATEEBLVRM2 = 80,
  MENU_RADAR_EDITEBLVRM = 81,
  MENU_RADAR_DELETEEBLVRM = 82,
  MENU_RADAR_CHIRP_PRESENTATION = 83,
  MENU_REMOVE_TARGET = 84,
  MENU_REMOVE_GRID = 85,
  MENU_SIDESCAN_ENHANCE_CHART_PLUS_FV_VIEW = 86,
  MENU_START_RECORDING = 87,
  MENU_PAUSE_RECORDING = 88,
  MENU_DELETE_IMAGE = 89,
  MENU_DELETE_RECORDING = 90,
  MENU_DELETE_ALL_IMAGES = 91,
  MENU_DELETE_ALL_RECORDINGS = 92,
  MENU_PING_RATE = 93,
  MENU_LAST_CREATED_WYPT = 94,
  MENU_CURSORED_ROUTE_0 = 95,
  MENU_CURSORED_ROUTE_1 = 96,
  MENU_CURSORED_ROUTE_2 = 97,
  MENU_CURSORED_ROUTE_3 = 98,
  MENU_CURSORED_ROUTE_4 = 99,
  MENU_CURRENT_ACTIVE_ROUTE = 100,
  MENU_LAST_SAVED_ROUTE = 101,
  MENU_PLATINUM_DETAIL = 102,
  MENU_PLATINUM_VERTICAL_EXAGGERATION = 103,
  MENU_PLATINUM_PITCH_ADJUSTMENT = 104,
  MENU_PLATINUM_OVERLAY_TRANSPARENCY = 105,
  MENU_DEVELOPMENT_OPTION = 106,
  MENU_ACQUISITION_MODE = 107,
  MENU_XMWEATHER_INFO = 108,
  MENU_XMWEATHER_INFO_DETAIL = 109,
  MENU_XMWEATHER_DISPLAY = 110,
  MENU_XMWEATHER_DETAIL = 111,
  MENU_XMWEATHER_PLAYBACK = 112,
  MENU_XMWEATHER_XMSTATUS = 113,
  MENU_SOUND_VOLUME = 114,
  MENU_UNITS_DEPTH = 115,
  MENU_UNITS_TEMP = 116,
  MENU_UNITS_DISTANCE = 117,
  MENU_UNITS_SPEED = 118,
  MENU_UNITS_PRESSURE = 119,
  MENU_UNITS_VOLUME = 120,
  MENU_USER_MODE = 121,
  MENU_SET_LANGUAGE = 122,
  MENU_SET_LANGUAGE_MODE = 123,
  MENU_RESET_TRIP_LOG = 124,
  MENU_RESET_FUEL_TRIP = 125,
  MENU_COLOR_PALETTE = 126,
  MENU_RESTORE_FACTORY_DEFAULTS = 127,
  MENU_VIEW_SELECTION = 128,
  MENU_WIPE_NAV_ALL = 129,
  MENU_READOUTS_OPTION = 130,
  MENU_DIGITAL_READOUTS = 131,
  MENU_DIGITAL_NAV_READOUTS = 132,
  MENU_DEPTH_OFFSET = 133,
  MENU_SA_DATA_OFFSETS = 134,
  MENU_TEMP_OFFSET = 135,
  MENU_SPEED_CALIBRATION = 136,
  MENU_COMPASS_CALIBRATION = 137,
  MENU_TIME_ZONE = 138,
  MENU_DST = 139,
  MENU_POSITION_FORMAT = 140,
  MENU_GPS_OUTPUT = 141,
  MENU_GPS_GLONASS = 142,
  MENU_TIME_FORMAT = 143,
  MENU_DATE_FORMAT = 144,
  MENU_DIGITS_FORMAT = 145,
  MENU_DATA_OFFSETS = 146,
  MENU_DATA_OFFSETS_DEPTH = 147,
  MENU_DATA_OFFSETS_DEPTH2 = 148,
  MENU_DATA_OFFSETS_HEADING = 149,
  MENU_DATA_OFFSETS_TEMPWATER = 150,
  MENU_DATA_OFFSETS_AUXTEMPWATER = 151,
  MENU_DATA_OFFSETS_TEMP1 = 152,
  MENU_DATA_OFFSETS_TEMP2 = 153,
  MENU_DATA_OFFSETS_TEMP3 = 154,
  MENU_DATA_OFFSETS_TEMP4 = 155,
  MENU_DATA_OFFSETS_STW = 156,
  MENU_NMEA0183_OUTPUT = 157,
  MENU_NMEA0183_APB = 158,
  MENU_NMEA0183_DBT = 159,
  MENU_NMEA0183_DPT = 160,
  MENU_NMEA0183_GGA = 161,
  MENU_NMEA0183_GLL = 162,
  MENU_NMEA0183_GNS = 163,
  MENU_NMEA0183_GSA = 164,
  MENU_NMEA0183_GSV = 165,
  MENU_NMEA0183_VHW = 166,
  MENU_NMEA0183_XTE = 167,
  MENU_NMEA0183_PORTS = 168,
  MENU_NMEA0183_PORT_1 = 169,
  MENU_NMEA0183_PORT_2 = 170,
  MENU_NMEA0183_PORT_3 = 171,
  MENU_RESPONSE_TIME = 172,
  MENU_RESPONSE_TIME_DEPTH1 = 173,
  MENU_RESPONSE_TIME_DEPTH2 = 174,
  MENU_RESPONSE_TIME_HEADING = 175,
  MENU_RESPONSE_TIME_STW = 176,
  MENU_RESPONSE_TIME_WINDSPEED = 177,
  MENU_RESPONSE_TIME_WINDANGLE = 178,
  MENU_RESPONSE_TIME_VMG = 179,
  MENU_RESPONSE_TIME_COG = 180,
  MENU_RESPONSE_TIME_SOG = 181,
  MENU_NMEA_OUTPUT = 182,
  MENU_NMEA_TALKER_ID = 183,
  MENU_SONAR_ENABLED = 184,
  MENU_CHIRP_CONFIG = 185,
  MENU_DEMO_ENABLED = 186,
  MENU_TONE_MODE = 187,
  MENU_SIM_MSG_MODE = 188,
  MENU_IP_ADDRESS_SETUP = 189,
  MENU_VIDEO_OUT = 190,
  MENU_CURRENT_TRACK = 191,
  MENU_WAYPOINTS_ROUTES_TRACKS = 192,
  MENU_WAYPOINT_SETTINGS = 193,
  MENU_TRACKS = 194,
  MENU_WAYPOINTS = 195,
  MENU_ROUTES = 196,
  MENU_CASTING_RINGS = 197,
  MENU_BIG_CHARTS = 198,
  MENU_CHART_PROFILE = 199,
  MENU_CHART_SELECT = 200,
  MENU_SET_SIMULATION_POSITION = 201,
  MENU_SHADED_DEPTH = 202,
  MENU_CHART_ORIENTATION = 203,
  MENU_SPOT_SOUNDINGS = 204,
  MENU_CHART_TEXT_SIZE = 205,
  MENU_CHART_SYMBOL_SIZE = 206,
  MENU_CHART_DETAIL_LEVEL = 207,
  MENU_CUSTOM_DETAIL_SETUP = 208,
  MENU_NVB_CHART_PREFERENCE = 209,
  MENU_WAYPOINT_PROXIMITY = 210,
  MENU_WAYPOINT_DECLUTTERING = 211,
  MENU_GRID_ROTATION = 212,
  MENU_TRACKPOINT_INTERVAL = 213,
  MENU_TRACK_MIN_DISTANCE = 214,
  MENU_TRACK_COLOR_BY_DEPTH_RANGE = 215,
  MENU_NAVAIDS_ON_BIRDS_EYE_VIEW = 216,
  MENU_NORTH_REFERENCE = 217,
  MENU_NORTH_UP_INDICATOR = 218,
  MENU_AUTO_ZOOM = 219,
  MENU_AUTO_RANGE = 220,
  MENU_VESSEL_OFFSET = 221,
  MENU_OFFSET_SPEED = 222,
  MENU_3D_VIEW_OUTLINE = 223,
  MENU_MAP_DATUM = 224,
  MENU_LAT_LON_GRID = 225,
  MENU_MAP_BORDERS = 226,
  MENU_MAP_OFFSET = 227,
  MENU_COURSE_PROJECTION_LINE = 228,
  MENU_HEADING_LINE = 229,
  MENU_HEADING_OFFSET = 230,
  MENU_UPLOAD_NAV_DATA_TO_MMC = 231,
  MENU_DELETE_ALL_NAV_DATA = 232,
  MENU_DELETE_SHARED_NAV_DATA = 233,
  MENU_CONT_NAV_MODE = 234,
  MENU_GPS_RECEIVER_OVERRIDE = 235,
  MENU_PLATINUM_2D_AERIAL_OVERLAY = 236,
  MENU_PLATINUM_3D_ENABLED = 237,
  MENU_PLATINUM_2D_3D_SYNC = 238,
  MENU_PLATINUM_3D_AERIAL_OVERLAY = 239,
  MENU_PLATINUM_3D_NORTH_INDICATOR = 240,
  MENU_PLATINUM_3D_RANGE = 241,
  MENU_PLATINUM_3D_ROTATION_FROM_BEARING = 242,
  MENU_SONAR_PROFILE = 243,
  MENU_SONAR_RECORD = 244,
  MENU_2D_SONAR_COLORS = 245,
  MENU_3D_BOTTOM_STYLE = 246,
  MENU_3D_BOTTOM_COLORATION = 247,
  MENU_3D_FRAME_STYLE = 248,
  MENU_SIX_BEAM_SONAR_STYLE = 249,
  MENU_BEAM_SELECT = 250,
  MENU_SONAR_ENHANCEMENT = 251,
  MENU_CHART_SPEED_MODE = 252,
  MENU_IMAGING_AUTO_PING_FREQ = 253,
  MENU_IMAGING_FREQUENCY_SELECT = 254,
  MENU_KW_IMAGING_FREQUENCY_SELECT = 255,
  MENU_FV_IMAGING_FREQUENCY_SELECT = 256,
  MENU_TVG_ADJUST = 257,
  MENU_800KHZ_FREQUENCY = 258,
  MENU_462KHZ_FREQUENCY = 259,
  MENU_262KHZ_FREQUENCY = 260,
  MENU_200KHZ_FREQUENCY = 261,
  MENU_LF_FREQUENCY = 262,
  MENU_1200KHZ_TVG_CLEAR_SELECT = 263,
  MENU_1200KHZ_TVG_MAX_SELECT = 264,
  MENU_800KHZ_TVG_CLEAR_SELECT = 265,
  MENU_800KHZ_TVG_MAX_SELECT = 266,
  MENU_455KHZ_TVG_CLEAR_SELECT = 267,
  MENU_455KHZ_TVG_MAX_SELECT = 268,
  MENU_200KHZ_TVG_SELECT = 269,
  MENU_83KHZ_TVG_SELECT = 270,
  MENU_50KHZ_TVG_SELECT = 271,
  MENU_SURFACE_CLUTTER = 272,
  MENU_SONAR_TVG_SELECT = 273,
  MENU_SONAR_IMAGING_TVG_SELECT = 274,
  MENU_SONAR_KW_MAX_MODE = 275,
  MENU_FV_BACKGROUND_PINGING = 276,
  MENU_SONAR_2D_CONTRAST_MAIN = 277,
  MENU_FISH_ID = 278,
  MENU_FISH_ID_SENSITIVITY = 279,
  MENU_3D_FISH_ID_REFERENCE_LINE = 280,
  MENU_RTS_WINDOW = 281,
  MENU_RTS_MODE = 282,
  MENU_SONAR_SPEED = 283,
  MENU_RTS_WINDOW_EXPRESS = 284,
  MENU_RTS_MODE_EXPRESS = 285,
  MENU_SONAR_COLORS = 286,
  MENU_FLASHCOLOR = 287,
  MENU_BOTTOM_VIEW = 288,
  MENU_ZOOM_WIDTH_WINDOW = 289,
  MENU_83KHZ_SENSITIVITY = 290,
  MENU_50KHZ_SENSITIVITY = 291,
  MENU_455KHZ_QB_SENSITIVITY = 292,
  MENU_455KHZ_WS_SENSITIVITY = 293,
  MENU_DEPTH_LINES = 294,
  MENU_SONAR_FREQ_LABEL = 295,
  MENU_SIMULATION_MODE = 296,
  MENU_NOISE_FILTER = 297,
  MENU_MAX_DEPTH_TO_PING = 298,
  MENU_WATER_TYPE = 299,
  MENU_WHITELINE_LEVEL = 300,
  MENU_TRANSMIT_POWER = 301,
  MENU_MIN_FISH_ELONGATION = 302,
  MENU_MAX_FISH_ELONGATION = 303,
  MENU_TRANSMIT_CYCLES = 304,
  MENU_MATCHED_FILTER = 305,
  MENU_BANDWIDTH_50_83 = 306,
  MENU_BANDWIDTH_200 = 307,
  MENU_BANDWIDTH_FV = 308,
  MENU_BANDWIDTH_3D = 309,
  MENU_NOISE_IMMUNITY_LEVEL = 310,
  MENU_83KHZ_CUTOFF = 311,
  MENU_50KHZ_CUTOFF = 312,
  MENU_200KHZ_CUTOFF = 313,
  MENU_455KHZ_CUTOFF = 314,
  MENU_ZERO_CUTOFF = 315,
  MENU_NOISE_METHOD = 316,
  MENU_TRANSDUCER_SELECT = 317,
  MENU_SONAR_FV_ORIENTATION = 318,
  MENU_KW_PINGS_SOURCE = 319,
  MENU_COLOR_INTENSITY_BAR = 320,
  MENU_TEMPERATURE_OVERLAY = 321,
  MENU_TEMPERATURE_OVERLAY_RANGE = 322,
  MENU_BATHYMETRY_LOGGING = 323,
  MENU_DEBUG_DEPTH_LINE = 324,
  MENU_DEBUG_DEPTH_PING = 325,
  MENU_SONAR_DEBUG = 326,
  MENU_COLOR_PALETTE_DEBUG = 327,
  MENU_1200_CLEAR_TVG_DEBUG = 328,
  MENU_1200_MAX_TVG_DEBUG = 329,
  MENU_OPEN_WATER = 330,
  MENU_ICE_FISHING = 331,
  MENU_SIDE_VIEW_SONAR_COLORS = 332,
  MENU_SONAR_EXPONENTIAL_AVERGAGE_SELECT = 333,
  MENU_SONAR_EXPONENTIAL_AVERAGE_RANGE = 334,
  MENU_SONAR_LF_BEAM_DELAY_MS = 335,
  MENU_SONAR_THREASHOLD_CURVE_DIVISOR = 336,
  MENU_AUTO_CONFIGURE = 337,
  MENU_UNIT_NAME = 338,
  MENU_NETWORK_SOURCE_SETUP = 339,
  MENU_DATA_SOURCES = 340,
  MENU_DATA_SOURCES_ENGINESOURCES = 341,
  MENU_DATA_SOURCES_ENGINESOURCES_1 = 342,
  MENU_DATA_SOURCES_ENGINESOURCES_2 = 343,
  MENU_DATA_SOURCES_FUELTANKSOURCES = 344,
  MENU_DATA_SOURCES_FUELTANKSOURCES_1 = 345,
  MENU_DATA_SOURCES_FUELTANKSOURCES_2 = 346,
  MENU_DATA_SOURCES_GPS1 = 347,
  MENU_DATA_SOURCES_DEPTH = 348,
  MENU_DATA_SOURCES_DEPTH2 = 349,
  MENU_DATA_SOURCES_ATTITUDE = 350,
  MENU_DATA_SOURCES_HEADING = 351,
  MENU_DATA_TRIPPARAMETERS = 352,
  MENU_DATA_SOURCES_TEMPAIR = 353,
  MENU_DATA_SOURCES_TEMPWATER = 354,
  MENU_DATA_SOURCES_HUMIDITY = 355,
  MENU_DATA_SOURCES_PRESSURE = 356,
  MENU_DATA_SOURCES_AUXTEMP = 357,
  MENU_DATA_SOURCES_STW = 358,
  MENU_DATA_SOURCES_WIND = 359,
  MENU_DATA_SOURCES_LIST_START = 360,
  MENU_DATA_SOURCES_LIST_END = 488,
  MENU_SHARE_NAVIGATION_DATA = 489,
  MENU_3D_FILTER_METHOD = 490,
  MENU_3D_NOISE_FILTER = 491,
  MENU_3D_MEDIAN_FILTER = 492,
  MENU_3D_DATA_SOURCE_SIX_HISTORY = 493,
  MENU_3D_DATA_SOURCE_DEPTH = 494,
  MENU_3D_DEPTH_ALGORITHM = 495,
  MENU_3D_AVERAGING_EXPONENT = 496,
  MENU_3D_SPIKE_REMOVAL = 497,
  MENU_3D_UPDATE_INTERVAL = 498,
  MENU_3D_UPDATE_PING_COUNT = 499,
  MENU_3D_MIN_BOTTOM_ENERGY = 500,
  MENU_3D_TRANSDUCER_TILT = 501,
  MENU_3D_BEAM_ANGLE_1 = 502,
  MENU_3D_BEAM_ANGLE_2 = 503,
  MENU_3D_BEAM_ANGLE_3 = 504,
  MENU_ALARM_VOLUME = 505,
  MENU_DEPTH_ALARM = 506,
  MENU_DEPTH2_ALARM = 507,
  MENU_REMOTE_DEPTH_ALARM = 508,
  MENU_FISH_ID_ALARM = 509,
  MENU_LOW_BATT_ALARM = 510,
  MENU_BATT_LOW_HIGH_ALARM = 511,
  MENU_TEMPERATURE_ALARM = 512,
  MENU_AUX_TEMPERATURE_ALARM = 513,
  MENU_REMOTE_TEMPERATURE_ALARM = 514,
  MENU_REMOTE_AUX_TEMPERATURE_ALARM = 515,
  MENU_OFF_COURSE_ALARM = 516,
  MENU_DOWNRIGGER_ZONE_ALARM = 517,
  MENU_ARRIVAL_ALARM = 518,
  MENU_DRIFT_ALARM = 519,
  MENU_TONE_FREQUENCY = 520,
  MENU_ALARM_TIMER_SETUP = 521,
  MENU_ALARM_TIMER_START = 522,
  MENU_VORREL_RETRACT_SPEED_ALARM = 523,
  MENU_SONAR_GROUP = 524,
  MENU_SONAR_GROUP_FISH = 525,
  MENU_SONAR_GROUP_SHALLOW_WATER = 526,
  MENU_SONAR_GROUP_DEEP_WATER = 527,
  MENU_SONAR_GROUP_SHALLOW_WATER2 = 528,
  MENU_SONAR_GROUP_DEEP_WATER2 = 529,
  MENU_TARGET_GROUP = 530,
  MENU_TARGET_GROUP_LOST_AIS = 531,
  MENU_TARGET_GROUP_DANGEROUS_AIS = 532,
  MENU_TARGET_GROUP_AIS_SAFTY_MESSAGE = 533,
  MENU_TARGET_GROUP_MISC_AIS_ALARMS = 534,
  MENU_TARGET_GROUP_RADAR_GUARD_ZONE1 = 535,
  MENU_TARGET_GROUP_RADAR_GUARD_ZONE2 = 536,
  MENU_TARGET_GROUP_SAFE_ZONE_ALARM = 537,
  MENU_ENVIRONMENT_GROUP = 538,
  MENU_ENVIRONMENT_GROUP_AWA_HIGH = 539,
  MENU_ENVIRONMENT_GROUP_AWA_LOW = 540,
  MENU_ENVIRONMENT_GROUP_AWS_HIGH = 541,
  MENU_ENVIRONMENT_GROUP_AWS_LOW = 542,
  MENU_ENVIRONMENT_GROUP_TWA_HIGH = 543,
  MENU_ENVIRONMENT_GROUP_TWA_LOW = 544,
  MENU_ENVIRONMENT_GROUP_TWS_HIGH = 545,
  MENU_ENVIRONMENT_GROUP_TWS_LOW = 546,
  MENU_ENVIRONMENT_GROUP_ST_HIGH1 = 547,
  MENU_ENVIRONMENT_GROUP_ST_HIGH2 = 548,
  MENU_ENVIRONMENT_GROUP_ST_HIGH3 = 549,
  MENU_ENVIRONMENT_GROUP_ST_HIGH4 = 550,
  MENU_ENVIRONMENT_GROUP_ST_LOW = 551,
  MENU_ENVIRONMENT_GROUP_PS_INC = 552,
  MENU_ENVIRONMENT_GROUP_PS_DEC = 553,
  MENU_ENVIRONMENT_GROUP_BB_LOW = 554,
  MENU_ENVIRONMENT_GROUP_BB_FAILURE = 555,
  MENU_ENGINE_GROUP = 556,
  MENU_ENGINE_GROUP_TOTAL_FUEL = 557,
  MENU_ENGINE_GROUP_CHECK_ENGINE = 558,
  MENU_ENGINE_GROUP_OVER_TEMPERATURE = 559,
  MENU_ENGINE_GROUP_LOW_OIL_PRESSURE = 560,
  MENU_ENGINE_GROUP_LOW_OIL_LEVEL = 561,
  MENU_ENGINE_GROUP_LOW_FUEL_PRESSURE = 562,
  MENU_ENGINE_GROUP_LOW_SYSTEM_VOLTAGE = 563,
  MENU_ENGINE_GROUP_LOW_COOLANT_LEVEL = 564,
  MENU_ENGINE_GROUP_WATER_FLOW = 565,
  MENU_ENGINE_GROUP_WATER_IN_FUEL = 566,
  MENU_ENGINE_GROUP_CHARGE_INDICATOR = 567,
  MENU_ENGINE_GROUP_BOOST_PRESSURE = 568,
  MENU_ENGINE_GROUP_REV_LIMIT_EXCEEDED = 569,
  MENU_ENGINE_GROUP_EGR_SYSTEM_ALARM = 570,
  MENU_ENGINE_GROUP_THROTTLE_POSITION_SENSOR = 571,
  MENU_ENGINE_GROUP_EMERGENCY_STOP_MODE = 572,
  MENU_ENGINE_GROUP_WARNING_LEVEL1 = 573,
  MENU_ENGINE_GROUP_WARNING_LEVLE2 = 574,
  MENU_ENGINE_GROUP_POWER_REDUCTION = 575,
  MENU_ENGINE_GROUP_MAINTENANCE_NEEDED = 576,
  MENU_ENGINE_GROUP_COMMUNICATION_ERROR = 577,
  MENU_ENGINE_GROUP_SUB_THROTTLE = 578,
  MENU_ENGINE_GROUP_NEUTRAL_START_PROTECT = 579,
  MENU_ENGINE_GROUP_SHUTTING_DOWN = 580,
  MENU_SYSTEM_GROUP = 581,
  MENU_SYSTEM_GROUP_SUPPLY_VOLTAGE = 582,
  MENU_SYSTEM_GROUP_NO_NEMA_DATA = 583,
  MENU_SYSTEM_GROUP_NEMA_DATA_ERROR = 584,
  MENU_SYSTEM_GROUP_NO_GPS_FIX = 585,
  MENU_SYSTEM_GROUP_NO_HEADING = 586,
  MENU_SYSTEM_GROUP_ELAPSED_TIME = 587,
  MENU_NAVIAGTION_GROUP = 588,
  MENU_NAVIAGTION_GROUP_MOB = 589,
  MENU_NAVIAGTION_GROUP_XTE = 590,
  MENU_NAVIAGTION_GROUP_WAYPOINT_ARRIVAL = 591,
  MENU_NAVIAGTION_GROUP_WAYPOINT_ADVANCE_ALARM = 592,
  MENU_VESSEL_GROUP = 593,
  MENU_VESSEL_GROUP_DRIFT = 594,
  MENU_VESSEL_GROUP_PITCH = 595,
  MENU_VESSEL_GROUP_ROLL = 596,
  MENU_SPEED_GROUP = 597,
  MENU_SPEED_GROUP_SOG = 598,
  MENU_SPEED_GROUP_SOG_HIGH = 599,
  MENU_SPEED_GROUP_SOG_LOW = 600,
  MENU_SPEED_GROUP_STW_LOW = 601,
  MENU_SPEED_GROUP_STW_HIGH = 602,
  MENU_DEPTH_GROUP = 603,
  MENU_DEPTH_GROUP_BELOW_TRANSDUCER = 604,
  MENU_WIND_GROUP = 605,
  MENU_SETUP_DOWNRIGGERS = 606,
  MENU_DOWNRIGGER_MODEDISPLAY = 607,
  MENU_DOWNRIGGER_POS_CONTROL = 608,
  MENU_DOWNRIGGER_UPPER_DEPTH = 609,
  MENU_DOWNRIGGER_LOWER_DEPTH = 610,
  MENU_GATEWAY_STATUS = 611,
  MENU_GATEWAY_START_PARTICIPATION = 612,
  MENU_GATEWAY_STOP_PARTICIPATION = 613,
  MENU_GATEWAY_ERASE_MESHWEND = 614,
  MENU_GATEWAY_REMOTE_DOWNRIGGER = 615,
  MENU_GATEWAY_REMOTE_DEPTH = 616,
  MENU_GATEWAY_REMOTE_TEMP = 617,
  MENU_GATEWAY_REMOTE_AUX_TEMP = 618,
  MENU_RADAR_STOP_TRANS = 619,
  MENU_BAROMETER = 620,
  MENU_PESKAR = 621,
  MENU_SCREEN_CAPTURE = 622,
  MENU_GATEWAY = 623,
  MENU_DOWNRIGGER = 624,
  MENU_XMWEATHER_LINK = 625,
  MENU_AIS = 626,
  MENU_AIS_TRACK_OPTION = 627,
  MENU_AIS_CPA_LIMIT = 628,
  MENU_AIS_TARGET_LIST = 629,
  MENU_AIS_COURSE_LINE = 630,
  MENU_AIS_LABEL_OPTION = 631,
  MENU_RADAR = 632,
  MENU_BTREMOTE = 633,
  MENU_GO_TO_WAYPOINT = 634,
  MENU_GOTO_POS = 635,
  MENU_GOTO_CANCEL_NAV = 636,
  MENU_GOTO_SKIP_NEXT_WPT = 637,
  MENU_GOTO_REVERSE_NAV = 638,
  MENU_GOTO_RESUME_NAV = 639,
  MENU_GOTO_RESET_XTE = 640,
  MENU_GOTO_FOLLOW_CONTOUR = 641,
  MENU_GOTO_CONTOUR_OFFSET = 642,
  MENU_FORWARD_FROM_POINT = 643,
  MENU_REVERSE_FROM_POINT = 644,
  MENU_TRAVEL_FORWARD = 645,
  MENU_TRAVEL_REVERSE = 646,
  MENU_GOTO_ROUTE0 = 647,
  MENU_GOTO_ROUTE1 = 648,
  MENU_GOTO_ROUTE2 = 649,
  MENU_GOTO_ROUTE3 = 650,
  MENU_GOTO_ROUTE4 = 651,
  MENU_GOTO_STAYMARK = 652,
  MENU_GOTO_SAVE_STAYMARK = 653,
  MENU_GOTO_CIRCLE = 654,
  MENU_GOTO_CIRCLE_RADIUS = 655,
  MENU_GOTO_SAVE_WPT_AT_CIRCLE = 656,
  MENU_GOTO_AUTOPILOT = 657,
  MENU_GOTO_CANCEL_AUTOPILOT = 658,
  MENU_GOTO_BACKTRACK = 659,
  MENU_GOTO_NAV = 660,
  MENU_MARK_WAYPOINT = 661,
  MENU_MARK_VESSEL_POSITION = 662,
  MENU_MARK_STAYMARK = 663,
  MENU_MARK_RECORD_PATHEL = 664,
  MENU_MARK_STOP_RECORD_PATHEL = 665,
  MENU_NEAREST_PORT = 666,
  MENU_NEAREST_TIDE = 667,
  MENU_NEAREST_CURRENT = 668,
  MENU_NEAREST_VESSEL = 669,
  MENU_SA_DATA_SOURCES = 670,
  MENU_SA_NMEA0183_OUTPUT = 671,
  MENU_SA_NMEA0183_PORTS = 672,
  MENU_SA_RESPONSE_TIME = 673,
  MENU_NMEA2K_DATA_VIEW = 674,
  MENU_NMEA2K_GAUGE_VIEW = 675,
  MENU_NMEA2K_ONE_ENGINE_VIEW = 676,
  MENU_NMEA2K_TWO_ENGINE_VIEW = 677,
  MENU_NMEA2K_TO_SONAR_VIEW = 678,
  MENU_NMEA2K_TO_CHART_VIEW = 679,
  MENU_NMEA2K_TO_SYSTEM_VIEW = 680,
  MENU_NMEA2K_TO_DATA_VIEW = 681,
  MENU_NMEA2K_TO_RADAR_VIEW = 682,
  MENU_NMEA2K_DATA_BOX1 = 683,
  MENU_NMEA2K_DATA_BOX2 = 684,
  MENU_NMEA2K_DATA_BOX3 = 685,
  MENU_NMEA2K_DATA_BOX4 = 686,
  MENU_NMEA2K_DATA_BOX5 = 687,
  MENU_NMEA2K_DATA_BOX6 = 688,
  MENU_NMEA2K_DATA_BOX7 = 689,
  MENU_NMEA2K_DATA_BOX8 = 690,
  MENU_NMEA2K_DATA_BOX9 = 691,
  MENU_NMEA2K_DATA_BOX10 = 692,
  MENU_NMEA2K_DATA_BOX11 = 693,
  MENU_NMEA2K_DATA_BOX12 = 694,
  MENU_NMEA2K_DATA_BOX13 = 695,
  MENU_NMEA2K_DATA_BOX14 = 696,
  MENU_NMEA2K_DATA_BOX15 = 697,
  MENU_NMEA2K_DATA_BOX16 = 698,
  MENU_NMEA2K_DATA_BOX17 = 699,
  MENU_NMEA2K_DATA_BOX18 = 700,
  MENU_NMEA2000_INSTANCES = 701,
  MENU_NMEA2000_INSTANCES_DEVICEINSTANCE = 702,
  MENU_NMEA2000_INSTANCES_SYSTEMINSTANCE = 703,
  MENU_CHART_INFO = 704,
  MENU_SNAPSHOT_INFO = 705,
  NUM_MENU_PRIORITIES = 706,
};

// The slot of a main-menu tab, which is also the order of the tabs.
enum TAB_PRIORITY : U32 {
  ALARM_TAB_PRIORITY = 0,
  SONAR_TAB_PRIORITY = 1,
  SIDEVIEW_TAB_PRIORITY = 2,
  SONAR_3D_TAB_PRIORITY = 3,
  NAV_TAB_PRIORITY = 4,
  CHART_TAB_PRIORITY = 5,
  CV_CARTOGRAPHY_TAB_PRIORITY = 6,
  PLATINUM_TAB_PRIORITY = 7,
  SETUP_TAB_PRIORITY = 8,
  SELECT_VIEWS_TAB_PRIORITY = 9,
  ACCESSORY_TAB_PRIORITY = 10,
  NETWORK_TAB_PRIORITY = 11,
  DATA_TAB_PRIORITY = 12,
  FOURTEENTH_TAB_PRIORITY = 13,
  NUM_TAB_PRIORITIES = 14,
};

// The kind of control an item shows; the comment names the member of
// CONTROL_PARAMETERS that carries its parameters.
enum MENU_CONTROL : U32 {
  M_SLIDER = 0,                 // slider
  M_PROGRESS_BAR = 1,           // progress
  M_SELECTION_BOX = 2,          // selector
  M_SELECTION_BUTTONS = 3,      // button
  M_NUMERIC_ENTRY = 4,          // numEntry
  M_ALPHA_NUMERIC_ENTRY = 5,    // alphaEntry
  M_ACTION = 6,                 // action
  M_SUB_MENU = 7,               // submenu
  M_ACTION_LIST = 8,            // actionList
  M_ACTION_LIST_SHRUNKEN = 9,   // actionList
  M_CHECK_LIST = 10,            // checkList
  M_CHECK_BOX = 11,             // checkList
  M_ACTION_HOT = 12,            // action
  M_SUB_MENU_HOT = 13,          // submenu
  M_SLIDER_VARIABLE_STEP = 14,  // slider
  M_SLIDER_IMMEDIATE = 15,      // slider
  M_ACTION_EXT = 16,            // actionExt
  M_LEFT_RIGHT_ACTION = 17,     // leftRightAction
  M_COMBO_BOX = 18,             // none: drawn from M_COMBO_BOX_PARAMETERS
};

// --- limits and callbacks --------------------------------------------------

// Display limits of a numeric item in one display unit. An item points to an
// array of them, one per unit its entry can be shown in, closed by an element
// whose Units is U_NONE (the one used when no unit matches).
typedef struct {
  UNIT_TYPE Units;   // the display unit the three numbers are given in
  float fMinimum;    // lowest value
  float fMaximum;    // highest value
  float fIncrement;  // one step
} MENU_LIMITS;

// Steps of a variable-step slider in one display unit, in an array parallel
// to the item's MENU_LIMITS array: one increment up to fStep1, five up to
// fStep2, ten above.
typedef struct {
  UNIT_TYPE Units;  // the same unit as the MENU_LIMITS element at this index
  float fStep1;     // single steps up to here
  float fStep2;     // steps of five up to here, of ten above
} MENU_STEP_LEVELS;

// An action, run in the menu task's thread while it holds RES_MENU.
typedef void (*MENU_ACTION_FUNCTION)(void);
// Read, and toggle, the check mark of a check-list item; called with the
// item's context word.
typedef BOOLEAN (*GET_CHECK_FUNC)(U32 context);
typedef BOOLEAN (*SET_CHECK_FUNC)(U32 context);

// --- control parameter records ---------------------------------------------
// The fields a client leaves unset (the values, maxString, minString,
// u8precision, CurSelection, bIsActive, lastUsedMenuItem, subMenuID,
// bContinuousAction) are worked out by the menu task.

typedef struct {
  FOURCHARID FourCharId;            // the settings entry the slider edits
  DB_DATA_TYPE minValue;            // lowest value
  DB_DATA_TYPE maxValue;            // highest value
  DB_DATA_TYPE stepValue;           // one step
  DB_DATA_TYPE accelStep1;          // single steps up to here (variable step)
  DB_DATA_TYPE accelStep2;          // steps of five up to here, of ten above
  LANGUAGE_TEXT valueStrSuffix;     // text after the value, or null
  LANGUAGE_TEXT pCtrlTextLeft;      // label at the minimum end, or null
  LANGUAGE_TEXT pCtrlTextRight;     // label at the maximum end, or null
  char maxString[24];               // the maximum as text (label fallback)
  char minString[24];               // the minimum as text (label fallback)
  const MENU_LIMITS* pLimits;       // limits per display unit
  const MENU_STEP_LEVELS* pLevels;  // steps per display unit, or null
  U8 u8precision;                   // decimals shown
  const ICON* pSelectorIcon;        // icon beside the slider, or null
} M_SLIDER_PARAMETERS;

typedef struct {
  FOURCHARID FourCharId;         // the settings entry the bar edits
  DB_DATA_TYPE minValue;         // lowest value
  DB_DATA_TYPE maxValue;         // highest value
  DB_DATA_TYPE stepValue;        // one step
  LANGUAGE_TEXT valueStrSuffix;  // text after the value, or null
  LANGUAGE_TEXT pCtrlTextLeft;   // label at the minimum end, or null
  LANGUAGE_TEXT pCtrlTextRight;  // label at the maximum end, or null
  char maxString[24];            // the maximum as text (label fallback)
  char minString[24];            // the minimum as text (label fallback)
  const MENU_LIMITS* pLimits;    // limits per display unit
  U8 u8precision;                // decimals shown
} M_PROGRESS_BAR_PARAMETERS;

typedef struct {
  FOURCHARID FourCharId;                // the settings entry the box edits
  const LANGUAGE_TEXT* pSelectionList;  // choice texts, or null for icons
  const ICON* const* pSelectionIcons;   // choice icons, or null for texts
  const U32* pSelectionValueArray;      // the value stored for each choice
  U8 CurSelection;                      // index of the choice shown
  U32 numberSelections;                 // number of choices
} M_SELECTION_BOX_PARAMETERS;

typedef struct {
  FOURCHARID FourCharId;             // the settings entry the buttons edit
  const LANGUAGE_TEXT* pButtonText;  // one text per button
  U32 numberButtons;                 // number of buttons
} M_SELECTION_BUTTONS_PARAMETERS;

typedef struct {
  FOURCHARID FourCharId;         // the settings entry the box edits
  DB_DATA_TYPE maxValue;         // highest value (before the lowest)
  DB_DATA_TYPE minValue;         // lowest value
  DB_DATA_TYPE stepValue;        // one step
  LANGUAGE_TEXT valueStrSuffix;  // text after the value, or null
  LANGUAGE_TEXT pCtrlTextLeft;   // shown at the minimum, or null
  LANGUAGE_TEXT pCtrlTextRight;  // shown at the maximum, or null
  char maxString[24];            // the maximum as text (label fallback)
  char minString[24];            // the minimum as text (label fallback)
  const MENU_LIMITS* pLimits;    // limits per display unit
  U8 u8precision;                // decimals shown
} M_NUMERIC_ENTRY_PARAMETERS;

typedef struct {
  U32 maxStringLength;  // longest text the entry takes
} M_ALPHA_NUMERIC_ENTRY_PARAMETERS;

typedef struct {
  MENU_ACTION_FUNCTION pt2Function;  // run when the item is chosen
  BOOLEAN confirm;                   // ask for confirmation before running
  const ICON* pSelectorIcon;         // icon beside the item, or null
} M_ACTION_PARAMETERS;

typedef struct {
  const LANGUAGE_TEXT* pSubMenuChoices;  // the labels
  const LANGUAGE_TEXT* pSubMenuNames;    // the sub-menu each label opens
  const ICON* const* pSubMenuIcons;      // one icon per label, or null
  U32 numberChoices;                     // number of labels
  MENU_ACTION_FUNCTION pt2Function;      // run on opening, or null
  BOOLEAN bIsActive;                     // the list is open
  S32 lastUsedMenuItem;                  // label chosen when last left
  S32 subMenuID;                         // the menu task's sub-menu slot
} M_SUB_MENU_PARAMETERS;

typedef struct {
  const LANGUAGE_TEXT* pActionListChoices;  // one text per choice
  U32 numberChoices;                        // number of choices
  const MENU_ACTION_FUNCTION* pt2Function;  // one action per choice
  const ICON* pSelectorIcon;                // icon beside the item, or null
  BOOLEAN bIsActive;                        // the list is open
  S32 lastUsedMenuItem;                     // choice taken when last left
  FOURCHARID FourCharId;                    // entry naming the choices, or 0
  const BOOLEAN* bConfirm;                  // per choice: ask before running
} M_ACTION_LIST_PARAMETERS;

typedef struct {
  U32 context;              // handed to both callbacks
  GET_CHECK_FUNC getCheck;  // reads the mark
  SET_CHECK_FUNC setCheck;  // toggles the mark
} M_CHECK_LIST_PARAMETERS;

typedef struct {
  MENU_ACTION_FUNCTION pt2Function;  // run when the item is chosen
  BOOLEAN confirm;                   // ask for confirmation before running
  BOOLEAN bDispIconAlways;           // the item icon shows in the row
  BOOLEAN bDispIconOnly;             // the row shows the icon and no title
  const ICON* pMenuActiveIcon;       // icon while the item is highlighted
} M_ACTION_EXT_PARAMETERS;

// One side of a left/right action.
typedef struct {
  LANGUAGE_TEXT pText;              // the side's text, or null: no side
  BOOLEAN bContinuousAction;        // the side acts while its key is held
  MENU_ACTION_FUNCTION fnSelected;  // key pressed
  MENU_ACTION_FUNCTION fnRelease;   // key released
} CONTINUOUS_ACTION;

typedef struct {
  CONTINUOUS_ACTION left;   // cursor left
  CONTINUOUS_ACTION right;  // cursor right
} M_LEFT_RIGHT_ACTION_PARAMETERS;

typedef union {
  M_SLIDER_PARAMETERS slider;
  M_PROGRESS_BAR_PARAMETERS progress;
  M_SELECTION_BOX_PARAMETERS selector;
  M_SELECTION_BUTTONS_PARAMETERS button;
  M_NUMERIC_ENTRY_PARAMETERS numEntry;
  M_ALPHA_NUMERIC_ENTRY_PARAMETERS alphaEntry;
  M_ACTION_PARAMETERS action;
  M_SUB_MENU_PARAMETERS submenu;
  M_ACTION_LIST_PARAMETERS actionList;
  M_CHECK_LIST_PARAMETERS checkList;
  M_ACTION_EXT_PARAMETERS actionExt;
  M_LEFT_RIGHT_ACTION_PARAMETERS leftRightAction;
} CONTROL_PARAMETERS;

// One action of a combo box.
typedef struct {
  const ICON* pIcon;                // icon, or null
  const ICON* pActiveIcon;          // icon while its key is held
  LANGUAGE_TEXT pText;              // text, or null
  MENU_ACTION_FUNCTION fnSelected;  // key pressed
  MENU_ACTION_FUNCTION fnRelease;   // key released
  BOOLEAN bContinuousAction;        // acts while its key is held
} COMBO_BOX_ACTION;

typedef struct {
  LANGUAGE_TEXT pTitle;        // title, or null
  COMBO_BOX_ACTION left;       // cursor left
  COMBO_BOX_ACTION right;      // cursor right
  COMBO_BOX_ACTION top;        // cursor up
  COMBO_BOX_ACTION lower;      // cursor down
  M_SLIDER_PARAMETERS center;  // the value edited in the middle
  const ICON* pIcon;           // icon in the middle, or null
  BOOLEAN bDisplayNumeric;     // the middle shows the value
  UNIT_TYPE eUnitType;         // unit shown under the value, or U_NONE
} M_COMBO_BOX_PARAMETERS;

// What an item request registers.
typedef struct {
  LANGUAGE_TEXT pMenuName;        // the item's name and identity
  MENU_PRIORITY menuPriority;     // its place in the list
  MENU_USER_LEVEL menuUserLevel;  // the user level it needs
  MENU_CONTROL control;           // its kind of control
  CONTROL_PARAMETERS parameters;  // the control's record
} MENU_DESCRIPTOR;

// --- request messages ------------------------------------------------------
// Each begins with the command header; the menu task disposes of a request
// after handling it. view holds a LAYER_ID (-1: every view) and
// splitType/type a SPLIT_WINDOW_TYPE (1 whole window, 2 left or upper pane,
// 3 right or lower pane, 4 the quick setup menu).

typedef struct {  // CMD_ID_REGISTER_MENU_TAB
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pTabName;         // the tab's name and identity
  TAB_PRIORITY priority;          // its slot
  const ICON* pTabIcon;           // its icon, or null
  MENU_USER_LEVEL menuUserLevel;  // the user level it needs
} MSG_ADD_MENU_TAB;

// CMD_ID_REGISTER_MENU_ITEM, and CMD_ID_REGISTER_FLOATING_MENU_ITEM with the
// floating menu's name in pTabName. The menu task takes the first list
// named: the tab, else the sub-menu, else the info menu, else the quick setup
// menu (splitType 4), else the hot menu of view and splitType.
typedef struct {
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pTabName;       // tab (or floating menu), or null
  S32 view;                     // LAYER_ID of the hot menu's view
  S32 splitType;                // SPLIT_WINDOW_TYPE of its pane
  LANGUAGE_TEXT pSubMenuName;   // sub-menu, or null
  LANGUAGE_TEXT pInfoMenuName;  // info menu, or null
  const ICON* pMenuIcon;        // the item's icon, or null
  MENU_DESCRIPTOR descriptor;   // the item
} MSG_ADD_MENU_ITEM;

typedef struct {  // CMD_ID_REGISTER_SUB_MENU (discarded unread)
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pSubMenuName;
  TAB_PRIORITY priority;  // callers pass a MENU_PRIORITY
  const ICON* pMenuIcon;
  MENU_USER_LEVEL menuUserLevel;
} MSG_ADD_SUB_MENU;

typedef struct {  // CMD_ID_REGISTER_HOT_MENU
  GENERIC_MESSAGE header;
  S32 view;  // LAYER_ID of the view
  S32 type;  // SPLIT_WINDOW_TYPE of the pane
} MSG_ADD_HOT_MENU;

typedef struct {  // CMD_ID_REGISTER_INFO_MENU
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pInfoMenuName;
} MSG_ADD_INFO_MENU;

typedef struct {  // CMD_ID_REGISTER_FLOATING_MENU
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pFloatingMenuName;
  MENU_ACTION_FUNCTION GoToKeyHandler;  // or null
  MENU_ACTION_FUNCTION ExitKeyHandler;  // or null
  BOOLEAN bDisplayAltName;              // show aStrAltName as the title
  char aStrAltName[40];                 // alternative title, zero-ended
} MSG_ADD_FLOATING_MENU;

typedef struct {  // CMD_ID_UNREGISTER_FLOATING_MENU
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pFloatingMenuName;
} MSG_REMOVE_FLOATING_MENU;

// CMD_ID_UNREGISTER_MENU_ITEM, and CMD_ID_UNREGISTER_FLOATING_MENU_ITEM with
// the floating menu's name in pTabName.
typedef struct {
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pMenuName;      // the item
  LANGUAGE_TEXT pTabName;       // its tab (or floating menu), or null
  LANGUAGE_TEXT pInfoMenuName;  // its info menu, or null
  S32 view;                     // LAYER_ID of its hot menu's view, -1 all
  S32 splitType;                // SPLIT_WINDOW_TYPE; 1 matches every pane
  LANGUAGE_TEXT pSubMenuName;   // its sub-menu, or null
} MSG_REMOVE_MENU;

typedef struct {  // CMD_ID_ACTIVATE_FLOATING_MENU
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pFloatingMenuName;
} MSG_ACTIVATE_FLOATING_MENU;

typedef struct {  // CMD_ID_UNREGISTER_SINGLE_CENTERED_MENU
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pSingleCenteredMenuName;
} MSG_REMOVE_SINGLE_CENTERED_MENU;

typedef struct {  // CMD_ID_REGISTER_SINGLE_CENTERED_MENU_ITEM
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pTabName;  // the item's own name
  S32 view;
  S32 splitType;
  LANGUAGE_TEXT pSubMenuName;
  LANGUAGE_TEXT pInfoMenuName;
  const ICON* pMenuIcon;
  MENU_DESCRIPTOR descriptor;
  BOOLEAN bDisplayMenu;    // open the menu at once
  BOOLEAN bLoopSelection;  // stepping past the last choice wraps
} MSG_ADD_SINGLE_CENTERED_MENU_ITEM;

typedef struct {  // CMD_ID_ACTIVATE_SINGLE_CENTERED_MENU
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pSingleCenteredMenuName;  // the item's name
  S32 eCurrentView;                       // LAYER_ID of the current view
  BOOLEAN bDisplayMenu;
  BOOLEAN bLoopSelection;
  LANGUAGE_TEXT pMenuLocation;  // tab or sub-menu holding the item, or null
} MSG_ACTIVATE_SINGLE_CENTERED_MENU;

typedef struct {  // CMD_ID_UNREGISTER_MENU_TAB
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pTabName;
} MSG_REMOVE_TAB;

typedef struct {  // CMD_ID_ACTIVATE_INFO_MENU
  GENERIC_MESSAGE header;
  LANGUAGE_TEXT pInfoMenuName;
  const LANGUAGE_TEXT* pActiveMenus;  // names of the items to list
  U8 u8numActiveMenus;                // how many
  BOOLEAN bDisplayAltName;            // show aStrAltName as the title
  char aStrAltName[40];               // alternative title, zero-ended
} MSG_ACTIVATE_INFO_MENU;

typedef struct {  // CMD_ID_ACTIVATE_HOT_MENU
  GENERIC_MESSAGE header;
  U32 u32view;  // LAYER_ID of the view
} MSG_ACTIVATE_HOT_MENU;

typedef struct {  // CMD_ID_CLEAR_MENU, CMD_ID_HIDE_MENU, CMD_ID_RESTORE_MENU
  GENERIC_MESSAGE header;
} MSG_CLEAR_MENU;

// --- client calls ----------------------------------------------------------
// Each fetches "TMNU"; when it is missing or stale the call returns FALSE and
// sends nothing. Otherwise it mails one request at NORMAL_PRIORITY without
// acknowledgement and returns TRUE; a request the mailbox refuses is freed
// and the call returns FALSE. TRUE only means the request was mailed: the
// menu task drops, without reply, what it cannot place. Never block (but for
// the heap's wait for a free block and U_MENU_bUnregisterSubMenuItemWait);
// any thread may call them. The void calls report nothing.
//
// Where the item goes is in the name: "Hot" calls into the hot (express)
// menu of view and splitType (view -1: every view), "Quick" into the start-up
// quick setup menu, "Info" into an info menu, "Main" into a main-menu tab,
// "SubMenu" into a sub-menu, "Floating" into a floating menu and
// "SingleCentered" into the one-item menu, which then opens.

// Tabs and menus.
BOOLEAN U_MENU_bRegisterTab(LANGUAGE_TEXT pTabName, TAB_PRIORITY priority, const ICON* pTabIcon,
                            MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bUnregisterTab(LANGUAGE_TEXT pTabName);
// The menu task discards this request unread: sub-menus come into being with
// the items that lead to them.
BOOLEAN U_MENU_bRegisterSubMenu(LANGUAGE_TEXT pSubMenuName, MENU_PRIORITY priority, const ICON* pMenuIcon,
                                MENU_USER_LEVEL userLevel);
// Creates the hot (express) menu of a view's pane; a task that serves two
// panes of a view registers each before their items.
BOOLEAN U_MENU_bRegisterExpressMenu(S32 view, S32 splitType);
BOOLEAN U_MENU_bRegisterInfoMenu(LANGUAGE_TEXT pMenuTitle);
// pStrAltName, when given, is sent cut to 39 bytes; without it
// bDisplayAltName is sent FALSE.
BOOLEAN U_MENU_bRegisterFloatingMenu(LANGUAGE_TEXT pMenuTitle, MENU_ACTION_FUNCTION fnCbOnGoTo,
                                     MENU_ACTION_FUNCTION fnCbOnExit, BOOLEAN bDisplayAltName,
                                     const char* pStrAltName);
BOOLEAN U_MENU_bUnregisterFloatingMenu(LANGUAGE_TEXT pFloatingMenuName);
BOOLEAN U_MENU_bUnregisterSingleCenteredMenu(LANGUAGE_TEXT pSingleCenteredMenuName);

// Hot-menu items.
BOOLEAN U_MENU_bRegisterHotActionMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                      MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                      BOOLEAN bConfirm, MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
BOOLEAN U_MENU_bRegisterHotActionListMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                          MENU_PRIORITY menuPriority, const LANGUAGE_TEXT* pActionListChoices,
                                          const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                          MENU_USER_LEVEL userLevel, S32 view, S32 splitType,
                                          FOURCHARID FourCharId, const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterHotActionListShrunkenMenu(
    LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
    const LANGUAGE_TEXT* pActionListChoices, const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
    MENU_USER_LEVEL userLevel, S32 view, S32 splitType, FOURCHARID FourCharId, const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterHotIconSelectorMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                            MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                            U32 numSelctions, const ICON* const* pSelectionIcons,
                                            const U32* pSelectionValues, MENU_USER_LEVEL userLevel, S32 view,
                                            S32 splitType);
BOOLEAN U_MENU_bRegisterHotSelectorMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                        MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                        const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                        MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
BOOLEAN U_MENU_bRegisterHotNumEntryMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                        MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                        const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                        LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                        MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
BOOLEAN U_MENU_bRegisterHotProgBarMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                       const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                       LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                       MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
BOOLEAN U_MENU_bRegisterHotSliderMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                      MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                      const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                      LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                      MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
// A slider whose value is written at every press, not only on release.
BOOLEAN U_MENU_bRegisterHotImmediateSliderMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                               MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                               const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
// A slider whose step grows to 5 and 10 increments past the thresholds of
// pLevels (an array parallel to pLimits).
BOOLEAN U_MENU_bRegisterHotVarStepSliderMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                             MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                             const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
                                             LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                             LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel, S32 view,
                                             S32 splitType);
// Sub-menu items: label k opens the sub-menu named pSumMenuNames[k].
BOOLEAN U_MENU_bRegisterHotSubMenu(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                   const LANGUAGE_TEXT* pSumMenuChoices, const LANGUAGE_TEXT* pSumMenuNames,
                                   const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                   MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
BOOLEAN U_MENU_bRegisterHotSubMenuWithNoArrow(LANGUAGE_TEXT pMenuName, const ICON* pMenuIcon,
                                              MENU_PRIORITY menuPriority,
                                              const LANGUAGE_TEXT* pSumMenuChoices,
                                              const LANGUAGE_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, S32 view, S32 splitType);
// Removes the item pMenuName from the hot menu of view and splitType
// (splitType 1 matches every pane; view -1 every hot menu).
BOOLEAN U_MENU_bUnregisterHotMenuItem(LANGUAGE_TEXT pMenuName, S32 view, S32 splitType);

// Quick setup menu items.
BOOLEAN U_MENU_bRegisterQuickSelectorMenu(LANGUAGE_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                          FOURCHARID FourCharId, U32 numSelctions,
                                          const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                          MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterQuickSliderMenu(LANGUAGE_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                        FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                        LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                        LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterQuickVarStepSliderMenu(LANGUAGE_TEXT pMenuName, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               const MENU_STEP_LEVELS* pLevels,
                                               LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel);
// No request removes a quick-menu item: this one takes the item out of every
// hot menu and the all-views list.
BOOLEAN U_MENU_bUnregisterQuickMenuItem(LANGUAGE_TEXT pMenuName);

// Info-menu items ("WithIcon": the icon goes beside the control).
BOOLEAN U_MENU_bRegisterInfoActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                       MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                       BOOLEAN bConfirm, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterInfoActionMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
                                               MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterInfoActionListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                           MENU_PRIORITY menuPriority,
                                           const LANGUAGE_TEXT* pActionListChoices,
                                           const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                           MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterInfoActionListMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                                   const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                                   const LANGUAGE_TEXT* pActionListChoices,
                                                   const MENU_ACTION_FUNCTION* pt2Function,
                                                   U32 u32numActionItems, MENU_USER_LEVEL userLevel,
                                                   FOURCHARID fourCharId, const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterInfoSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                       const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                       LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                       MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterInfoSliderMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pInfoMenuName,
                                               const ICON* pSelectorIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel);

// Main-menu items, in the tab pTabName.
BOOLEAN U_MENU_bRegisterMainActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                       MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                       BOOLEAN bConfirm, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainActionListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                           MENU_PRIORITY menuPriority,
                                           const LANGUAGE_TEXT* pActionListChoices,
                                           const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                           MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                           const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterMainSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                         MENU_PRIORITY menuPriority, FOURCHARID FourCharId, U32 numSelctions,
                                         const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                         MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainIconSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                             MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                             U32 numSelctions, const ICON* const* pSelectionIcons,
                                             const U32* pSelectionValues, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainNumEntryMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                         MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                         const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                         LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                         MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainProgBarMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                        MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                        const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                        LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                        MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                       MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                       const MENU_LIMITS* pLimits, LANGUAGE_TEXT pControlTextLeft,
                                       LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                       MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainVarStepSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                              MENU_PRIORITY menuPriority, FOURCHARID FourCharId,
                                              const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels,
                                              LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                              LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSubMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                    MENU_PRIORITY menuPriority, const LANGUAGE_TEXT* pSumMenuChoices,
                                    const LANGUAGE_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                    U32 u32numSubMenus, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterMainSubMenuWithIcon(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            const LANGUAGE_TEXT* pSumMenuChoices,
                                            const LANGUAGE_TEXT* pSumMenuNames,
                                            const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                            MENU_USER_LEVEL userLevel);
// p2Function runs when the sub-menu opens.
BOOLEAN U_MENU_bRegisterMainSubMenuWithAction(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName,
                                              MENU_PRIORITY menuPriority,
                                              const LANGUAGE_TEXT* pSumMenuChoices,
                                              const LANGUAGE_TEXT* pSumMenuNames,
                                              const ICON* const* pSubMenuIcons, U32 u32numSubMenus,
                                              MENU_USER_LEVEL userLevel, MENU_ACTION_FUNCTION p2Function);
// Removes the item pMenuName from the main-menu tab pTabName.
BOOLEAN U_MENU_bUnregisterMainMenuItem(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pTabName);

// Sub-menu items, in the sub-menu pSubMenuName.
BOOLEAN U_MENU_bRegisterSubMenuActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                          const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                          MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
                                          MENU_USER_LEVEL userLevel);
// An action that runs on cursor right while the hot menu's list is shown.
BOOLEAN U_MENU_bRegisterHotSubMenuActionMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                             const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                             MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
                                             MENU_USER_LEVEL userLevel);
// No choice asks for confirmation (the request carries no confirmation
// array, which the menu task reads as all FALSE).
BOOLEAN U_MENU_bRegisterSubMenuActionListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                              const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                              const LANGUAGE_TEXT* pActionListChoices,
                                              const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                              MENU_USER_LEVEL userLevel, FOURCHARID FourCharId);
BOOLEAN U_MENU_bRegisterSubMenuSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            FOURCHARID FourCharId, U32 numSelctions,
                                            const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                            MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuIconSelectorMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                                const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                                FOURCHARID FourCharId, U32 numSelctions,
                                                const ICON* const* pSelectionIcons,
                                                const U32* pSelectionValues, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuNumEntryMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                            FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                            LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                            LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuProgBarMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                           const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                           FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                           LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                           LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuSliderMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                          const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                          FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                          LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
                                          LANGUAGE_TEXT pValueSuffix, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuCheckListMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                             const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                             U32 u32Context, GET_CHECK_FUNC getCheck, SET_CHECK_FUNC setCheck,
                                             MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuCheckBoxMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                            const ICON* pMenuIcon, MENU_PRIORITY menuPriority, U32 u32Context,
                                            GET_CHECK_FUNC getCheck, SET_CHECK_FUNC setCheck,
                                            MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterSubMenuSubMenu(LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName,
                                       const ICON* pMenuIcon, MENU_PRIORITY menuPriority,
                                       const LANGUAGE_TEXT* pSumMenuChoices,
                                       const LANGUAGE_TEXT* pSumMenuNames, const ICON* const* pSubMenuIcons,
                                       U32 u32numSubMenus, MENU_USER_LEVEL userLevel);
// Cursor left and right run the press and release callbacks of their side;
// a side without text is absent.
BOOLEAN U_MENU_bRegisterSubMenuLeftRightActionMenu(
    LANGUAGE_TEXT pMenuName, LANGUAGE_TEXT pSubMenuName, const ICON* pMenuIcon, LANGUAGE_TEXT pLeftOption,
    MENU_ACTION_FUNCTION pLeftPressFunction, MENU_ACTION_FUNCTION pLeftReleaseFunction,
    LANGUAGE_TEXT pRightOption, MENU_ACTION_FUNCTION pRightPressFunction,
    MENU_ACTION_FUNCTION pRightReleaseFunction, MENU_PRIORITY menuPriority, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bUnregisterSubMenuItem(LANGUAGE_TEXT pSubMenuName, LANGUAGE_TEXT pSubMenuItemName);
// As U_MENU_bUnregisterSubMenuItem, but waits without limit until the menu
// task has handled the request (acknowledged on semaphore), then frees it.
// FALSE, with nothing sent, without the menu task's mailbox or a semaphore,
// or when the request could not be mailed. Never from the menu task.
BOOLEAN U_MENU_bUnregisterSubMenuItemWait(LANGUAGE_TEXT pSubMenuName, LANGUAGE_TEXT pSubMenuItemName,
                                          SEMA semaphore);

// Floating-menu items.
BOOLEAN U_MENU_bRegisterFloatingActionMenu(LANGUAGE_TEXT pFloatingMenuName,
                                           LANGUAGE_TEXT pFloatingMenuItemName, const ICON* pFloatingMenuIcon,
                                           MENU_PRIORITY menuPriority, MENU_ACTION_FUNCTION p2Function,
                                           BOOLEAN bConfirm, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingMenuActionExtItem(
    LANGUAGE_TEXT pFloatingMenuName, LANGUAGE_TEXT pFloatingMenuItemName, const ICON* pFloatingMenuItemIcon,
    const ICON* pFloatingMenuItemActiveIcon, BOOLEAN bDispIconAlways, BOOLEAN bDispIconOnly,
    MENU_PRIORITY menuItemPriority, MENU_ACTION_FUNCTION p2Function, BOOLEAN bConfirm,
    MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingActionListMenu(LANGUAGE_TEXT pFloatingMenuName,
                                               LANGUAGE_TEXT pFloatingMenuItemName, const ICON* pSelectorIcon,
                                               MENU_PRIORITY menuPriority,
                                               const LANGUAGE_TEXT* pActionListChoices,
                                               const MENU_ACTION_FUNCTION* pt2Function, U32 u32numActionItems,
                                               MENU_USER_LEVEL userLevel, FOURCHARID fourCharId,
                                               const BOOLEAN* bConfirm);
BOOLEAN U_MENU_bRegisterFloatingSelectorMenu(LANGUAGE_TEXT pFloatingMenuName,
                                             LANGUAGE_TEXT pFloatingMenuItemName,
                                             const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                             FOURCHARID FourCharId, U32 numSelctions,
                                             const LANGUAGE_TEXT* pSelectionList, const U32* pSelectionValues,
                                             MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingIconSelectorMenu(LANGUAGE_TEXT pFloatingMenuName,
                                                 LANGUAGE_TEXT pFloatingMenuItemName,
                                                 const ICON* pFloatingMenuIcon, MENU_PRIORITY menuPriority,
                                                 FOURCHARID FourCharId, U32 numSelctions,
                                                 const ICON* const* pSelectionIcons,
                                                 const U32* pSelectionValues, MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingMenuSliderItem(LANGUAGE_TEXT pFloatingMenuName, LANGUAGE_TEXT pSliderName,
                                               const ICON* pFloatingMenuItemIcon, MENU_PRIORITY menuPriority,
                                               FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
                                               LANGUAGE_TEXT pControlTextLeft,
                                               LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
                                               MENU_USER_LEVEL userLevel);
BOOLEAN U_MENU_bRegisterFloatingMenuSliderItemWithIcon(
    LANGUAGE_TEXT pFloatingMenuName, LANGUAGE_TEXT pSliderName, const ICON* pFloatingMenuItemIcon,
    const ICON* pSelectorIcon, MENU_PRIORITY menuPriority, FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
    LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight, LANGUAGE_TEXT pValueSuffix,
    MENU_USER_LEVEL userLevel);
// Takes effect only while a floating menu is open.
BOOLEAN U_MENU_bUnregisterFloatingMenuItem(LANGUAGE_TEXT pFloatingMenuName,
                                           LANGUAGE_TEXT pFloatingMenuItemName);

// Single-centred items: priority MENU_PRIORITY_0 and level M_BASIC whatever
// the item; the item replaces the menu's one item and the menu opens.
BOOLEAN U_MENU_bRegisterSingleCenteredMenuSelectorMenu(LANGUAGE_TEXT pMenuName, FOURCHARID FourCharId,
                                                       U32 u32numSelections,
                                                       const LANGUAGE_TEXT* pSelectionList,
                                                       const U32* pSelectionValues, BOOLEAN bDisplayMenu,
                                                       BOOLEAN bLoopValues);
BOOLEAN U_MENU_bRegisterSingleCenteredMenuSliderMenu(LANGUAGE_TEXT pMenuName, FOURCHARID FourCharId,
                                                     const MENU_LIMITS* pLimits,
                                                     LANGUAGE_TEXT pControlTextLeft,
                                                     LANGUAGE_TEXT pControlTextRight,
                                                     LANGUAGE_TEXT pValueSuffix, BOOLEAN bDisplayMenu,
                                                     BOOLEAN bLoopValues);
BOOLEAN U_MENU_bRegisterSingleCenteredMenuVarStepSliderMenu(
    LANGUAGE_TEXT pMenuName, const ICON* pIcon, FOURCHARID FourCharId, const MENU_LIMITS* pLimits,
    const MENU_STEP_LEVELS* pLevels, LANGUAGE_TEXT pControlTextLeft, LANGUAGE_TEXT pControlTextRight,
    LANGUAGE_TEXT pValueSuffix, BOOLEAN bDisplayMenu, BOOLEAN bLoopValues);

// Opening, closing, hiding.
// The hot menu of u32View for the current pane (or its full-window one).
void U_MENU_vActivateSpecifiedHotMenu(U32 u32View);
// Ignored by the menu task while a floating menu is open.
void U_MENU_ActivateFloatingMenu(LANGUAGE_TEXT pFloatingMenuName);
// Opens the info menu listing only the u8numActiveMenus items named in
// pActiveMenus; the alternative title as for U_MENU_bRegisterFloatingMenu.
void U_MENU_ActivateInfoMenu(LANGUAGE_TEXT pInfoMenuName, const LANGUAGE_TEXT* pActiveMenus,
                             U8 u8numActiveMenus, BOOLEAN bDisplayAltName, const char* pStrAltName);
// Copies the item pMenuName out of the tab pMenuLocation, else the hot menu
// of eCurrentView, else the sub-menu pMenuLocation, into the single-centred
// menu and opens it.
void U_MENU_vActivateSingleCenteredMenu(LANGUAGE_TEXT pMenuName, S32 eCurrentView, BOOLEAN bDisplayMenu,
                                        BOOLEAN bLoopValues, LANGUAGE_TEXT pMenuLocation);
// Close every menu (unless the quick setup menu is open), hide and show them
// again.
void U_MENU_vClearMenus(void);
void U_MENU_vHideMenus(void);
void U_MENU_vRestoreMenus(void);

// --- control drawing -------------------------------------------------------
// Each draws one control of the selected menu item into the bitmap at once
// and keeps no state; anchor is the lower-left corner of the control's area
// (y upwards). Texts are taken in the current language and drawn in the wide
// face in the wide languages; colours are read from the colour table at each
// call. Label and value texts are cut, at whole characters, to working texts
// of 20 bytes (slider, progress bar, numeric entry) or 40 bytes (left/right
// action, combo box) with their terminator. The height parameters of the
// action, check, slider, progress-bar, action-list and left/right controls,
// the selection box's height and background and the combo box's data format
// are not used.

// The menus' faces at 17 points (regular, bold) and 14 points (bold), the
// wide face in the wide languages.
const FONT_DEF* U_MENU_pRegular17Font();
const FONT_DEF* U_MENU_pBold17Font();
const FONT_DEF* U_MENU_pBold14Font();
// A line, an outline box or a filled box in a colour-table slot, at
// lower-left anchors; boxes with no width or height draw nothing.
void U_MENU_vSlotLine(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1);
void U_MENU_vSlotFrame(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h);
void U_MENU_vSlotFill(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h);

// The action marker, 2 pixels inside the right end of the item.
void U_MENU_vDrawControlAction(BITMAP* pBitmap, POINT anchor, U32 u32value, U32 u32menuWidth,
                               U32 u32subMenuHeight);
// The check mark: set when u32value is non-zero.
void U_MENU_vDrawControlCheckList(BITMAP* pBitmap, POINT anchor, U32 u32value, U32 u32menuWidth,
                                  U32 u32subMenuHeight);
void U_MENU_vDrawControlCheckBox(BITMAP* pBitmap, POINT anchor, U32 u32value, U32 u32menuWidth,
                                 U32 u32subMenuHeight);
// Choice u8CurSel centred in the field, with arrows where there are choices
// on either side. A choice index at or past the number of choices draws
// nothing.
void U_MENU_vDrawControlSelectionBox(BITMAP* pBitmap, POINT anchor, U8 u8CurSel,
                                     const M_SELECTION_BOX_PARAMETERS* parameters, U32 u32selectorWidth,
                                     U32 u32selectorHeight, COLOR backgroundColor);
// End labels, the tray and one fill column per step of the value.
void U_MENU_vDrawControlSlider(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                               const M_SLIDER_PARAMETERS* parameters, DATA_FORMAT dataFormat,
                               U32 u32sliderWidth, U32 u32sliderHeight);
void U_MENU_vDrawControlProgressBar(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                                    const M_PROGRESS_BAR_PARAMETERS* parameters, DATA_FORMAT dataFormat,
                                    U32 u32barWidth, U32 u32barHeight);
// The value in a box with end labels and arrows; a box more than 510 pixels
// high gets no arrows.
void U_MENU_vDrawControlNumericEntry(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                                     const M_NUMERIC_ENTRY_PARAMETERS* parameters, DATA_FORMAT dataFormat,
                                     U32 u32numboxWidth, U32 u32numboxHeight);
// Closed, with one choice or without a choice array: the action marker;
// open: the drop-down list with choice u32value highlighted.
void U_MENU_vDrawControlActionList(BITMAP* pBitmap, POINT anchor, U32 u32value,
                                   const M_ACTION_LIST_PARAMETERS* parameters, U32 u32menuWidth,
                                   U32 u32actionListHeight);
// Closed, with one choice, more than 255 choices or without a choice
// array: the action marker;
// open: the column of rows with choice u32value highlighted (by the action
// marker, or by a triangle in the variant without arrow).
void U_MENU_vDrawControlSubMenu(BITMAP* pBitmap, POINT anchor, U32 u32value,
                                const M_SUB_MENU_PARAMETERS* parameters, U32 u32menuWidth,
                                U32 u32subMenuHeight);
void U_MENU_vDrawControlSubMenuWithNoArrow(BITMAP* pBitmap, POINT anchor, U32 u32value,
                                           const M_SUB_MENU_PARAMETERS* parameters, U32 u32menuWidth,
                                           U32 u32subMenuHeight);
// Left and right markers with their texts; a marker shows highlighted while
// bContinuousPress is set and the last key was its own (7 left, 3 right).
void U_MENU_vDrawLeftRightAction(BITMAP* pBitmap, POINT anchor,
                                 const M_LEFT_RIGHT_ACTION_PARAMETERS* parameters, U32 u32controlWidth,
                                 U32 u32controlHeight, BOOLEAN bContinuousPress, U32 u32LastKeyPressed);
// Four actions around a title, an icon or the value.
void U_MENU_vDrawControlComboBox(BITMAP* pBitmap, POINT anchor, DB_DATA_TYPE dbValue,
                                 const M_COMBO_BOX_PARAMETERS* parameters, DATA_FORMAT dataFormat,
                                 U32 u32BoxWidth, U32 u32BoxHeight, BOOLEAN bActive, U32 u32LastKey,
                                 BOOLEAN bDisabled);
// Filled isosceles triangles drawn as lines: an even size counts one less;
// left and right have their base column at the anchor (size = height), up
// and down their base row (size = width). Sizes that count more than 509
// draw nothing.
void U_MENU_vDrawArrowLeft(BITMAP* pBitmap, POINT anchor, U32 arrowHeight, COLOR color);
void U_MENU_vDrawArrowRight(BITMAP* pBitmap, POINT anchor, U32 arrowHeight, COLOR color);
void U_MENU_vDrawArrowUp(BITMAP* pBitmap, POINT anchor, U32 arrowWidth, COLOR color);
void U_MENU_vDrawArrowDown(BITMAP* pBitmap, POINT anchor, U32 arrowWidth, COLOR color);

// Copies a text of the current language into a buffer of u32Size bytes,
// cut at whole characters so that its end (a zero byte, or a zero unit in
// the wide languages) always fits; a wide cut never splits a surrogate pair.
// A null source gives an empty text.
void U_MENU_vCopyText(char* pDest, U32 u32Size, const char* pSource);

// Writes the value with 0, 1 or 2 decimals (3 for any other precision) and
// widens it in place in the wide languages. The buffer must hold the wide
// text: U_MENU_PRECISION_BUFFER bytes hold any float.
constexpr U32 U_MENU_PRECISION_BUFFER = 96;
void U_MENU_vPrecisionFormat(char* endString, float value, U8 precision);
