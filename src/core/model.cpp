// The model table and its queries.

#include "core/model.h"

#include <array>
#include <cstring>

#include "core/h_database.h"

namespace {

// 126 rows in ascending model order. Row 0 (471) stands for no model;
// models 472-476 are rows 1-5. Bits 4-7, 21, 23, 28 and 31 mark variants
// that no query reads.
constexpr std::array<MODEL_FEATURES, MODEL_TABLE_ROWS> s_modelFeatures = {{
    {471, 0x000000000ULL, "     "},
    {472, 0x001000200ULL, "HU 472"},
    {473, 0x001000411ULL, "HU 473 INT"},
    {474, 0x001000100ULL, "HU 474"},
    {475, 0x001000200ULL, "HU 475"},
    {476, 0x001000400ULL, "HU 476"},
    {478, 0x001000200ULL, "HU 478"},
    {480, 0x001000100ULL, "HU 480"},
    {481, 0x001000211ULL, "HU 481 INT"},
    {482, 0x001000400ULL, "HU 482"},
    {484, 0x001000200ULL, "HU 484"},
    {485, 0x001000411ULL, "HU 485 INT"},
    {486, 0x001000100ULL, "HU 486"},
    {488, 0x001000400ULL, "HU 488"},
    {490, 0x001000200ULL, "HU 490"},
    {491, 0x001000400ULL, "HU 491"},
    {492, 0x001000100ULL, "HU 492"},
    {494, 0x001000400ULL, "HU 494"},
    {495, 0x001000100ULL, "HU 495"},
    {496, 0x001000200ULL, "HU 496"},
    {498, 0x001000100ULL, "HU 498"},
    {500, 0x001000400ULL, "HU 500"},
    {501, 0x001000111ULL, "HU 501 INT"},
    {502, 0x001000200ULL, "HU 502"},
    {504, 0x001000100ULL, "HU 504"},
    {505, 0x001000211ULL, "HU 505 INT"},
    {506, 0x001000400ULL, "HU 506"},
    {508, 0x001000200ULL, "HU 508"},
    {510, 0x001000100ULL, "HU 510"},
    {511, 0x001000200ULL, "HU 511"},
    {512, 0x001000400ULL, "HU 512"},
    {514, 0x001000200ULL, "HU 514"},
    {515, 0x001000400ULL, "HU 515"},
    {516, 0x001000100ULL, "HU 516"},
    {518, 0x001000400ULL, "HU 518"},
    {520, 0x001E80000ULL, "HU 520 CG"},
    {521, 0x003280011ULL, "HU 521 CDI INT"},
    {522, 0x001280000ULL, "HU 522 C"},
    {524, 0x001280000ULL, "HU 524 C"},
    {525, 0x001E80011ULL, "HU 525 CG INT"},
    {526, 0x003280000ULL, "HU 526 CDI"},
    {528, 0x001280000ULL, "HU 528 C"},
    {530, 0x001E80000ULL, "HU 530 CG"},
    {531, 0x003280000ULL, "HU 531 CDI"},
    {532, 0x001280000ULL, "HU 532 C"},
    {534, 0x001280000ULL, "HU 534 C"},
    {535, 0x001E80000ULL, "HU 535 CG"},
    {536, 0x003280000ULL, "HU 536 CDI"},
    {538, 0x001280000ULL, "HU 538 C"},
    {540, 0x001E80000ULL, "HU 540 CG"},
    {541, 0x003280011ULL, "HU 541 CDI INT"},
    {542, 0x001280000ULL, "HU 542 C"},
    {544, 0x001280000ULL, "HU 544 C"},
    {545, 0x001E80011ULL, "HU 545 CG INT"},
    {546, 0x003280000ULL, "HU 546 CDI"},
    {548, 0x001280000ULL, "HU 548 C"},
    {550, 0x001E80000ULL, "HU 550 CG"},
    {551, 0x003280000ULL, "HU 551 CDI"},
    {552, 0x001280000ULL, "HU 552 C"},
    {554, 0x001280000ULL, "HU 554 C"},
    {555, 0x001E80000ULL, "HU 555 CG"},
    {556, 0x003280000ULL, "HU 556 CDI"},
    {558, 0x001280000ULL, "HU 558 C"},
    {560, 0x001E80000ULL, "HU 560 CG"},
    {561, 0x003280011ULL, "HU 561 CDI INT"},
    {562, 0x001280022ULL, "HU 562 C INT2"},
    {564, 0x001280000ULL, "HU 564 C"},
    {565, 0x001E80011ULL, "HU 565 CG INT"},
    {566, 0x003280022ULL, "HU 566 CDI INT2"},
    {568, 0x001280000ULL, "HU 568 C"},
    {570, 0x001E80022ULL, "HU 570 CG INT2"},
    {571, 0x003280000ULL, "HU 571 CDI"},
    {572, 0x001280000ULL, "HU 572 C"},
    {574, 0x001280022ULL, "HU 574 C INT2"},
    {575, 0x001E80000ULL, "HU 575 CG"},
    {576, 0x003280000ULL, "HU 576 CDI"},
    {578, 0x001280022ULL, "HU 578 C INT2"},
    {580, 0x013280000ULL, "HU 580 CDI"},
    {581, 0x011280011ULL, "HU 581 C INT"},
    {582, 0x010280022ULL, "HU 582 C INT2"},
    {584, 0x013280000ULL, "HU 584 CDI"},
    {585, 0x011280011ULL, "HU 585 C INT"},
    {586, 0x011280022ULL, "HU 586 C INT2"},
    {588, 0x012280000ULL, "HU 588 CDI"},
    {590, 0x011280022ULL, "HU 590 C INT2"},
    {591, 0x011280000ULL, "HU 591 C"},
    {592, 0x010280031ULL, "HU 592 C INT"},
    {594, 0x010280022ULL, "HU 594 C INT2"},
    {595, 0x011280000ULL, "HU 595 C"},
    {596, 0x013280000ULL, "HU 596 CDI"},
    {598, 0x011280022ULL, "HU 598 C INT2"},
    {600, 0x110280000ULL, "HU 600 CI"},
    {601, 0x111280011ULL, "HU 601 CI INT"},
    {602, 0x111280022ULL, "HU 602 CI INT2"},
    {604, 0x111280000ULL, "HU 604 CI"},
    {605, 0x111280011ULL, "HU 605 CI INT"},
    {606, 0x110280022ULL, "HU 606 CI INT2"},
    {608, 0x111280000ULL, "HU 608 CI"},
    {610, 0x011280022ULL, "HU 610 C INT2"},
    {611, 0x011280044ULL, "HU 611 C INT3"},
    {612, 0x012280000ULL, "HU 612 CDI"},
    {614, 0x011280022ULL, "HU 614 C INT2"},
    {615, 0x011280088ULL, "HU 615 C INT4"},
    {616, 0x013280000ULL, "HU 616 CDI"},
    {618, 0x010280022ULL, "HU 618 C INT2"},
    {619, 0x011280044ULL, "HU 619 C INT3"},
    {620, 0x090E80000ULL, "HU 620 CG"},
    {621, 0x092E80011ULL, "HU 621 CGDI INT"},
    {622, 0x090E80022ULL, "HU 622 CG INT2"},
    {624, 0x092E80000ULL, "HU 624 CGDI"},
    {625, 0x090E80011ULL, "HU 625 CG INT"},
    {626, 0x090E80022ULL, "HU 626 CG INT2"},
    {628, 0x090E80000ULL, "HU 628 CG"},
    {629, 0x090E80011ULL, "HU 629 CG INT"},
    {630, 0x092E80022ULL, "HU 630 CGDI INT2"},
    {631, 0x090E80088ULL, "HU 631 CG INT4"},
    {632, 0x090E80000ULL, "HU 632 CG"},
    {634, 0x090E80022ULL, "HU 634 CG INT2"},
    {635, 0x090E80044ULL, "HU 635 CG INT3"},
    {636, 0x092E80000ULL, "HU 636 CGDI"},
    {638, 0x090E80022ULL, "HU 638 CG INT2"},
    {639, 0x092E80088ULL, "HU 639 CGDI INT4"},
    {640, 0x090E80000ULL, "HU 640 CG"},
    {641, 0x090E80011ULL, "HU 641 CG INT"},
    {642, 0x092E80022ULL, "HU 642 CGDI INT2"},
    {643, 0x090E80044ULL, "HU 643 CG INT3"},
}};

// Returned for model 0 and for models without a row.
constexpr char s_zNoModel[] = "     ";

// Models 472-476 sit at rows 1-5; the rest are searched from row 6 on.
const MODEL_FEATURES* s_pRow(MODEL_TYPE eModel) {
  // Model 471 is refused here, so row 0 is never returned by a lookup.
  if (eModel == MODEL_NONE) return nullptr;
  // Rows 1-5 hold 472-476 in order, so e.g. 474 maps straight to row 474 - 471 = 3.
  if (eModel >= 472 && eModel <= 476) return &s_modelFeatures[eModel - 471];
  // Other models are searched linearly from row 6; a number with no row, such as 477 or 647, runs
  // to the end and gives null.
  for (std::size_t i = 6; i < s_modelFeatures.size(); ++i) {
    if (s_modelFeatures[i].eModel == eModel) return &s_modelFeatures[i];
  }
  return nullptr;
}

MODEL_TYPE s_eCurrentModel() {
  // Starts at MODEL_DEFAULT, so the answer stays 592 unless the fetch writes the variable.
  U32 u32Model = MODEL_DEFAULT;
  H_DATABASE_bFetchU32(DBID_SMDL, &u32Model, nullptr, nullptr);
  return u32Model;
}

U32 s_u32InternationalModeType() {
  // Starts at 1, so a unit that does not set "SIMT" counts as international type 1.
  U32 u32Type = 1;
  H_DATABASE_bFetchU32(DBID_SIMT, &u32Type, nullptr, nullptr);
  return u32Type;
}

U64 s_u64CurrentFlags() {
  // A model without a row gives no flags at all, so every feature query answers FALSE for it.
  const MODEL_FEATURES* pRow = s_pRow(s_eCurrentModel());
  return pRow != nullptr ? pRow->support_flags : 0;
}

// Reads "SMDL" and looks up the row on every call, so answers follow a change of model without any
// cache.
BOOLEAN s_bHas(U64 u64Bit) { return (s_u64CurrentFlags() & u64Bit) != 0 ? TRUE : FALSE; }

}  // namespace

// Needs bit 0 and "SIMT" 1: a model with bit 0 and "SIMT" 2 answers FALSE here and TRUE in
// MODEL_bInternationalModel2.
BOOLEAN MODEL_bInternationalModel1() {
  return s_bHas(MODEL_FEATURE_INTERNATIONAL_1) && s_u32InternationalModeType() == 1 ? TRUE : FALSE;
}

BOOLEAN MODEL_bInternationalModel2() {
  // Read once so both tests below judge the same model even if "SMDL" changes in between.
  const U64 u64Flags = s_u64CurrentFlags();
  if ((u64Flags & MODEL_FEATURE_INTERNATIONAL_2) != 0) return TRUE;
  // Bit 1 alone suffices; bit 0 counts only with "SIMT" 2, so bit 0 with "SIMT" 3 makes neither
  // type 1 nor type 2.
  return (u64Flags & MODEL_FEATURE_INTERNATIONAL_1) != 0 && s_u32InternationalModeType() == 2 ? TRUE : FALSE;
}

BOOLEAN MODEL_bInternationalModel3() { return s_bHas(MODEL_FEATURE_INTERNATIONAL_3); }
BOOLEAN MODEL_bInternationalModel4() { return s_bHas(MODEL_FEATURE_INTERNATIONAL_4); }

BOOLEAN MODEL_bDomesticModel() {
  // Domestic means none of bits 0-3; a model with no row has no bits, so it also counts as
  // domestic.
  constexpr U64 u64International = MODEL_FEATURE_INTERNATIONAL_1 | MODEL_FEATURE_INTERNATIONAL_2 |
                                   MODEL_FEATURE_INTERNATIONAL_3 | MODEL_FEATURE_INTERNATIONAL_4;
  return (s_u64CurrentFlags() & u64International) == 0 ? TRUE : FALSE;
}

BOOLEAN MODEL_bIceModel() { return s_bHas(MODEL_FEATURE_ICE); }
BOOLEAN MODEL_bFishFinderSeries() { return s_bHas(MODEL_FEATURE_FISH_FINDER_SERIES); }
BOOLEAN MODEL_bDisplay160x240() { return s_bHas(MODEL_FEATURE_DISPLAY_160X240); }
BOOLEAN MODEL_bDisplay240x240() { return s_bHas(MODEL_FEATURE_DISPLAY_240X240); }
BOOLEAN MODEL_bDisplay240x320() { return s_bHas(MODEL_FEATURE_DISPLAY_240X320); }
BOOLEAN MODEL_bIsKeelview() { return s_bHas(MODEL_FEATURE_KEELVIEW); }
BOOLEAN MODEL_bIsColor() { return s_bHas(MODEL_FEATURE_COLOR); }
BOOLEAN MODEL_bSupportsCartography() { return s_bHas(MODEL_FEATURE_CARTOGRAPHY); }

// Compares with MODEL_DEFAULT only; every other number, including those with a row, answers FALSE.
BOOLEAN MODEL_bRegisterModel(MODEL_TYPE eModel) { return eModel == MODEL_DEFAULT ? TRUE : FALSE; }

const char* MODEL_pcFetchModelText(MODEL_TYPE eModel) {
  // Model 0 and model 471 both end at s_zNoModel: 0 by this test, 471 because s_pRow refuses it.
  const MODEL_FEATURES* pRow = eModel == 0 ? nullptr : s_pRow(eModel);
  return pRow != nullptr ? pRow->sModelText : s_zNoModel;
}

S32 MODEL_s32FindModel(const char* zText) {
  if (zText == nullptr) return -1;
  // Scans all 126 rows, row 0 included, comparing exactly and case-sensitively; the first row
  // whose name matches wins.
  for (const MODEL_FEATURES& Row : s_modelFeatures) {
    if (std::strcmp(Row.sModelText, zText) == 0) return static_cast<S32>(Row.eModel);
  }
  return -1;
}

// The same lookup the feature queries use, so model 471 also gives null here.
const MODEL_FEATURES* MODEL_pFindRow(MODEL_TYPE eModel) { return s_pRow(eModel); }

// at() throws std::out_of_range outside 0 to 125; a negative iRow becomes a huge index after the
// cast and throws as well.
const MODEL_FEATURES& MODEL_Row(int iRow) { return s_modelFeatures.at(static_cast<std::size_t>(iRow)); }
