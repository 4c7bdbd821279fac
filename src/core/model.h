// The model table: one program serves a family of units. The entry "SMDL"
// holds the unit's model number; the table gives each model its feature bits
// and name, and the queries below answer from the model in "SMDL".
#pragma once

#include "kernel/l_types.h"

typedef U32 MODEL_TYPE;

constexpr MODEL_TYPE MODEL_NONE = 471;     // row 0: no model
constexpr MODEL_TYPE MODEL_DEFAULT = 592;  // the only model this build registers
constexpr MODEL_TYPE MODEL_DOMESTIC = 592;
constexpr MODEL_TYPE MODEL_EXTENSION = 255;
constexpr MODEL_TYPE MODEL_UNKNOWN = 647;
constexpr MODEL_TYPE NEXT_MODEL = 647;

// One row of the model table.
struct MODEL_FEATURES {
  MODEL_TYPE eModel;       // model number
  U64 support_flags;       // feature bits (MODEL_FEATURE_*)
  const char* sModelText;  // the model's name
};

// The feature bits the queries read.
constexpr U64 MODEL_FEATURE_INTERNATIONAL_1 = 1ULL << 0;
constexpr U64 MODEL_FEATURE_INTERNATIONAL_2 = 1ULL << 1;
constexpr U64 MODEL_FEATURE_INTERNATIONAL_3 = 1ULL << 2;
constexpr U64 MODEL_FEATURE_INTERNATIONAL_4 = 1ULL << 3;
constexpr U64 MODEL_FEATURE_DISPLAY_160X240 = 1ULL << 8;
constexpr U64 MODEL_FEATURE_DISPLAY_240X240 = 1ULL << 9;
constexpr U64 MODEL_FEATURE_DISPLAY_240X320 = 1ULL << 10;
constexpr U64 MODEL_FEATURE_COLOR = 1ULL << 19;
constexpr U64 MODEL_FEATURE_CARTOGRAPHY = 1ULL << 22;
constexpr U64 MODEL_FEATURE_FISH_FINDER_SERIES = 1ULL << 24;
constexpr U64 MODEL_FEATURE_KEELVIEW = 1ULL << 25;
constexpr U64 MODEL_FEATURE_ICE = 1ULL << 32;

constexpr int MODEL_TABLE_ROWS = 126;

// Feature queries of the model in "SMDL" (592 when the entry is missing).
// Model 471 and a model without a row have no feature and count as domestic.
BOOLEAN MODEL_bInternationalModel1();  // bit 0 and "SIMT" 1 (missing: 1)
BOOLEAN MODEL_bInternationalModel2();  // bit 1, or bit 0 and "SIMT" 2
BOOLEAN MODEL_bInternationalModel3();
BOOLEAN MODEL_bInternationalModel4();
BOOLEAN MODEL_bDomesticModel();  // none of bits 0-3
BOOLEAN MODEL_bIceModel();
BOOLEAN MODEL_bFishFinderSeries();
BOOLEAN MODEL_bDisplay160x240();
BOOLEAN MODEL_bDisplay240x240();
BOOLEAN MODEL_bDisplay240x320();
BOOLEAN MODEL_bIsKeelview();
BOOLEAN MODEL_bIsColor();
BOOLEAN MODEL_bSupportsCartography();

// TRUE only for the model this build supports (MODEL_DEFAULT).
BOOLEAN MODEL_bRegisterModel(MODEL_TYPE eModel);
// The model's name; five blanks for model 0 or a model without a row.
const char* MODEL_pcFetchModelText(MODEL_TYPE eModel);
// The model whose name is exactly zText; -1 for none or a null text.
S32 MODEL_s32FindModel(const char* zText);
// The row of a model, null for model 471 and models without a row.
const MODEL_FEATURES* MODEL_pFindRow(MODEL_TYPE eModel);
// Row i of the table (0 to MODEL_TABLE_ROWS - 1).
const MODEL_FEATURES& MODEL_Row(int iRow);
