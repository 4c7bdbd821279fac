// Reading the buzzer stand-in's record (a scratch root's dev/buzzer0): one
// line per open, write and close with the monotonic time in milliseconds,
// turned into the tones it sounded.
#pragma once

#include <string>
#include <vector>

// One tone: the frequency written, from the write to the close (or to the
// next write of another frequency); nEndMs is -1 while it still sounds.
struct SUPPORT_TONE {
  int nHz;
  long long nStartMs;
  long long nEndMs;
  long long nMs() const { return nEndMs - nStartMs; }
};

// The record's tones in order; an unreadable record gives none.
std::vector<SUPPORT_TONE> SUPPORT_buzzerTones(const std::string& sRecord);
// The number of writes in the record.
size_t SUPPORT_nBuzzerWrites(const std::string& sRecord);

// The tone as expected: nHz for nMs, then silence for nGapMs before the next
// one (-1: whatever follows).
struct SUPPORT_EXPECTED_TONE {
  int nHz;
  long long nMs;
  long long nGapMs;
};
// Empty when the tones from iFirst on begin with the expected ones, each
// length and gap no shorter than asked less 2 ms (the record counts whole
// milliseconds) and no longer than asked plus nSlackMs; else what differs.
std::string SUPPORT_sTonesDiffer(const std::vector<SUPPORT_TONE>& tones, size_t iFirst,
                                 const std::vector<SUPPORT_EXPECTED_TONE>& expected,
                                 long long nSlackMs = 120);
