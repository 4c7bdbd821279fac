// The transducer module: which transducer is in use, which sonar menus and
// views it brings, and what each transducer and the model can do.
//
// A change of transducer switches its menus and views as a whole: every row
// of the switching table that applies to the transducer leaving is called
// with FALSE, then every row that applies to the one arriving with TRUE
// (id 255 rows apply to all). The switch runs in the caller's thread (the
// sonar history task under RES_S_INFO, the ping task under RES_SONAR_SHARE)
// and holds the module's own lock, RES_TRANSDUCER, ranked after both, so
// that two overlapping switches never interleave their passes. Only settings
// reads and mailbox sends happen under it.
#pragma once

#include "kernel/l_types.h"
#include "kernel/lsvc.h"
#include "lang/language.h"
#include "ui/layer_id.h"

// --- transducers and their beams ---------------------------------------------

// A function of the switching table: TRUE registers its menus or views,
// FALSE removes them.
typedef void (*PVFUNC)(BOOLEAN bEnable);

// One row of the switching table.
struct TRANSDUCER_EVENT {
  U8 u8TransducerId;        // transducer the row applies to; 255 every transducer
  PVFUNC pvfEnableDisable;  // registers (TRUE) or removes (FALSE)
};

constexpr U8 TRANSDUCER_ANY = 255;
constexpr U32 TRANSDUCER_DATABASE_ROWS = 119;
extern const TRANSDUCER_EVENT TransducerDataBase[TRANSDUCER_DATABASE_ROWS];

// What one transducer carries.
struct TRANSDUCER_SPECIFICS {
  U8 u8TransducerID;         // transducer id of the row
  const char* pFrequencies;  // frequency text; nothing reads it
  LANGUAGE_TEXT pString;     // display name
  U32 u32BeamsSupported;     // mask of TRANSDUCER_BEAM_ bits
};

constexpr U32 TRANSDUCER_SPECIFICS_ROWS = 35;
extern const TRANSDUCER_SPECIFICS s_sTransducerSpecifics[TRANSDUCER_SPECIFICS_ROWS];

// Bits of a beam mask.
constexpr U32 TRANSDUCER_BEAM_2D_200 = 1u << 0;
constexpr U32 TRANSDUCER_BEAM_2D_83 = 1u << 1;
constexpr U32 TRANSDUCER_BEAM_2D_50 = 1u << 2;
constexpr U32 TRANSDUCER_BEAM_2D_455 = 1u << 3;
constexpr U32 TRANSDUCER_BEAMS_CHIRP_2D = 0xFu << 4;                  // bits 4-7
constexpr U32 TRANSDUCER_BEAM_455_IMAGING_2 = 1u << 8;                // transducer 2's 455 kHz beam
constexpr U32 TRANSDUCER_BEAM_455_3 = 1u << 9;                        // transducer 3's 455 kHz beam
constexpr U32 TRANSDUCER_BEAMS_SIDE = 0xFu << 10;                     // bits 10-13: 455, 800, 262, 1200 kHz
constexpr U32 TRANSDUCER_BEAMS_CHIRP_SIDE = (1u << 14) | (7u << 26);  // bits 14, 26-28
constexpr U32 TRANSDUCER_BEAM_3D = 1u << 16;
constexpr U32 TRANSDUCER_BEAMS_DOWN = 7u << 20;                       // bits 20-22: 800, 455, 1200 kHz
constexpr U32 TRANSDUCER_BEAMS_CHIRP_DOWN = (1u << 23) | (3u << 29);  // bits 23, 29, 30
constexpr U32 TRANSDUCER_BEAM_ROTATING_455 = 1u << 24;
constexpr U32 TRANSDUCER_BEAM_ROTATING_800 = 1u << 25;

// A source of sonar or other data, to pick the beams of one kind.
enum NET_SOURCE_TYPE : U16 {
  SONAR_SOURCE_2D = 0,
  SONAR_SOURCE_KW = 1,
  SONAR_SOURCE_FV = 2,
  SONAR_SOURCE_ORBIVIEW = 3,
  TEMP_SOURCE = 4,
  GPS_SOURCE = 5,
  STATUS_SOURCE = 6,
  RADAR_SOURCE = 7,
  SONAR_SOURCE_CHIRP = 8,
  SONAR_SOURCE_CHIRP_KW = 9,
  SONAR_SOURCE_CHIRP_FV = 10,
  INVALID_SOURCE = 11,
};

// The 20 views and panes that show a 2-D sonar picture, in the order in
// which menus are registered over them.
constexpr U32 ALL_2D_VIEWS = 20;
extern const VIEW_AND_SPLIT All2DViews[ALL_2D_VIEWS];

// --- switching -----------------------------------------------------------------

// Switches menus and views to the transducer (0: none). In demonstration
// mode (normal run or start-up with "SDEN") nothing changes until "ITXD"
// holds a valid detected id. Asking for the current transducer changes
// nothing. The first switch away from none registers the "Sonar" tab, the
// express menus of All2DViews and the imaging frequency menus; a switch to
// 0 removes the tab.
void S_TRANSDUCER_vEnable(U8 u8RequestedTransducer);
// The transducer whose rows are enabled; 0 before the first switch.
U8 S_TRANSDUCER_u8CurrentTransducer();
// Records the id as current without calling any row. Nothing in the unit
// calls it.
void S_TRANSDUCER_vSet2DTransducer(U8 u8Transducer);

// --- queries -------------------------------------------------------------------

// The deepest range that may be pinged, metres: 200 until the lower-range
// menus of a transducer set it (75, 330 or 500 while enabled, 100 after).
float S_TRANSDUCER_fMaximumDepthRangeMetres();
// "CSFL" (kHz) x 1000; 83,000 while "CSFL" cannot be read.
U32 S_TRANSDUCER_u32LFBeamFrequencyHertz();
// The transducer written to "SSTS" by a change of fishing mode: 1.
U32 S_TRANSDUCER_u32GetDefaultTransducer();
// TRUE when the selected transducer is the factory default: "SSTS" cannot
// be read, or equals "SSTD" when that can be read, else 1.
BOOLEAN S_TRANSDUCER_bIsDefaultTransducer();
// TRUE when the selected transducer ("SSTS") images sideways: 5, 9, 10, 16,
// 25, 26, 31 or 34; FALSE for any other and when "SSTS" cannot be read.
BOOLEAN S_TRANSDUCER_bIsFlankview();
// TRUE when the selected transducer ("SSTS") images downwards: 15, 17, 18,
// 26, 28, 30, 31, 33 or 35; FALSE for any other and when "SSTS" cannot be
// read.
BOOLEAN S_TRANSDUCER_bIsKeelview();
// The beam mask of an id; 0 for an id without a row (25, above 35).
U32 S_TRANSDUCER_u32GetBeamsForTransducer(U8 u8Transducer);
// The id's beam mask restricted to one source's bits.
U32 S_TRANSDUCER_u32GetBeamsForTransducerAndSource(U8 u8Transducer, U16 u16Source);
// Bits 0 and 1 of the id's mask: its 200 and 83 kHz 2-D beams.
U32 S_TRANSDUCER_u32GetBeamsToDisplay(U8 u8Transducer);
// The id's display name; the "Unknown" text for an id without a row.
LANGUAGE_TEXT S_TRANSDUCER_pasGetTransducerName(U8 u8Transducer);
// The model's beams, and those it drives itself: 200 and 83 kHz (3).
U32 S_TRANSDUCER_u32GetBeamsSupportedByModel();
U32 S_TRANSDUCER_u32GetLocalBeamsSupportedByModel();
// The model drives no 1200 kHz imaging: FALSE.
BOOLEAN S_TRANSDUCER_bZentheImagingSupportedByModel();
// TRUE only for transducer 1; traces whether the id is supported.
BOOLEAN S_TRANSDUCER_bIsSupportedTransducer(U8 u8Transducer);
// The first transducer whose mask is exactly the capability (3 gives 1);
// 0 when none.
U8 S_TRANSDUCER_u8GetTransducerByCapability(U32 u32Capability);

// --- menu hooks ----------------------------------------------------------------

// Ice-fishing menus: item 0 registers (bOn, with transducer 27 selected) or
// removes the cone-angle hot menu over All2DViews; item 1 only traces its
// arguments; other items do nothing.
void S_TRANSDUCER_vUpdateICEMenus(U32 u32Item, BOOLEAN bOn, U32 u32Param);
// The 2-D sonar colour menus registered (TRUE) or removed.
void S_TRANSDUCER_vSet2DSonarColorModeMenu(BOOLEAN bOn);
// Networked and imaging enables: the unit has none, they do nothing.
void S_TRANSDUCER_vCompositeEnable(U8 u8Transducer, U32 u32Element);
void S_TRANSDUCER_v2DEnable(U8 u8Transducer);
void S_TRANSDUCER_vOrbiviewEnable(U8 u8Transducer);
void S_TRANSDUCER_vImagingEnable(U8 u8Transducer, NET_SOURCE_TYPE eSource);
