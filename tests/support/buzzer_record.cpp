// Reading the buzzer stand-in's record.
#include "support/buzzer_record.h"

#include <fstream>
#include <sstream>

namespace {
// "<seconds>.<milliseconds>" as whole milliseconds.
long long s_nMillis(const std::string& sStamp) {
  const size_t iDot = sStamp.find('.');
  // Without a dot the stamp counts as 0 ms.
  if (iDot == std::string::npos) return 0;
  // For example, "12.345" gives 12 * 1000 + 345 = 12345.
  return std::stoll(sStamp.substr(0, iDot)) * 1000 + std::stoll(sStamp.substr(iDot + 1));
}
}  // namespace

std::vector<SUPPORT_TONE> SUPPORT_buzzerTones(const std::string& sRecord) {
  std::vector<SUPPORT_TONE> tones;
  std::ifstream in(sRecord);
  std::string sLine;
  bool bSounding = false;
  while (std::getline(in, sLine)) {
    std::istringstream fields(sLine);
    std::string sStamp;
    std::string sEvent;
    // Lines with fewer than two fields are skipped; open lines fall through both branches below.
    if (!(fields >> sStamp >> sEvent)) continue;
    const long long nAt = s_nMillis(sStamp);
    if (sEvent == "write") {
      int nHz = 0;
      fields >> nHz;
      // A write while sounding ends the previous tone at this write's time. The new tone stays
      // open with end -1 until the next write or close.
      if (bSounding) tones.back().nEndMs = nAt;
      tones.push_back({nHz, nAt, -1});
      bSounding = true;
    } else if (sEvent == "close") {
      // A close while silent changes nothing.
      if (bSounding) tones.back().nEndMs = nAt;
      bSounding = false;
    }
  }
  return tones;
}

size_t SUPPORT_nBuzzerWrites(const std::string& sRecord) {
  std::ifstream in(sRecord);
  std::string sLine;
  size_t n = 0;
  while (std::getline(in, sLine)) {
    // The spaces around "write" keep it from matching inside another word.
    if (sLine.find(" write ") != std::string::npos) ++n;
  }
  return n;
}

std::string SUPPORT_sTonesDiffer(const std::vector<SUPPORT_TONE>& tones, size_t iFirst,
                                 const std::vector<SUPPORT_EXPECTED_TONE>& expected, long long nSlackMs) {
  std::ostringstream why;
  auto within = [&](long long nGot, long long nWant) {
    // For example, with a wanted 500 ms and a slack of 120, 498 through 620 pass.
    return nGot >= nWant - 2 && nGot <= nWant + nSlackMs;
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    const size_t iAt = iFirst + i;
    if (iAt >= tones.size()) {
      // The first missing tone ends the check, so later ones are not reported.
      why << "tone " << i << " missing (" << tones.size() - iFirst << " recorded)";
      return why.str();
    }
    const SUPPORT_TONE& t = tones[iAt];
    const SUPPORT_EXPECTED_TONE& e = expected[i];
    if (t.nHz != e.nHz) why << "tone " << i << ": " << t.nHz << " Hz, not " << e.nHz << "; ";
    // A tone still sounding always fails here and is shown as -1 ms.
    if (t.nEndMs < 0 || !within(t.nMs(), e.nMs)) {
      why << "tone " << i << ": " << (t.nEndMs < 0 ? -1 : t.nMs()) << " ms, not " << e.nMs << "; ";
    }
    // The gap is checked only when the next tone exists and this one has ended. A wanted gap of -1
    // is skipped.
    if (e.nGapMs >= 0 && iAt + 1 < tones.size() && t.nEndMs >= 0 &&
        !within(tones[iAt + 1].nStartMs - t.nEndMs, e.nGapMs)) {
      why << "gap after tone " << i << ": " << tones[iAt + 1].nStartMs - t.nEndMs << " ms, not " << e.nGapMs
          << "; ";
    }
  }
  return why.str();
}
