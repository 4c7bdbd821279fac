// The AIS decoder: sentence split, fragment header and assembly, the decode
// entry and the sentence checker.
#include "nmea/ais/ais_manager.h"

#include <cstring>

#include "kernel/h_tick.h"

namespace ais_manager {

// Formatter texts that s_eFormatter matches exactly against the up to three characters after the
// talker; any other text gives AIS_CODE_NONE.
const aisStringEntry aisString[4] = {
    {AIS_CODE_ABM, "ABM"}, {AIS_CODE_BBM, "BBM"}, {AIS_CODE_VDM, "VDM"}, {AIS_CODE_VDO, "VDO"}};

namespace {

// ais_MsgBreak fills this many field buffers. Reaching a ninth field returns at once, so anything
// after the eighth field is never stored.
constexpr int kFields = 8;
// Each 64-byte field buffer keeps at most 63 characters, so its NUL always fits.
constexpr int kFieldChars = 63;
constexpr int kSentenceLimit = 84;   // characters a sentence may span
// PartialSentence is 128 bytes. An append is allowed only while PartialLength is at most 63, and
// one field adds at most 63, so 63 + 63 = 126 characters plus the NUL still fit.
constexpr UINT kAssemblyLimit = 63;  // payload held before a fragment may append

// Header error bits.
constexpr UINT kErrCount = 1, kErrNumber = 2, kErrSequence = 4, kErrChannel = 8, kErrAssembly = 16;

// An empty or non-numeric string fails ut_NMEAValidNum. pValue is written only on success, so a
// rejected field leaves the caller's earlier value in place.
BOOL s_bNumberIn(char* z, S32 nLow, S32 nHigh, UINT* pValue) {
  if (!AISManager::ut_NMEAValidNum(z)) {
    return FALSE;
  }
  const S32 n = AISManager::ut_atoi(z);
  if (n < nLow || n > nHigh) {
    return FALSE;
  }
  *pValue = static_cast<UINT>(n);
  return TRUE;
}

// Accepts hex digits in either case. Any other character gives -1, which the checksum compare
// treats as a checksum error.
int s_nHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Index of the '!' among the first four characters, -1 when none.
int s_nBang(const char* s) {
  // Stops at the NUL, so a string shorter than four characters is never read past its end.
  for (int i = 0; i < 4 && s[i] != '\0'; ++i) {
    if (s[i] == '!') {
      return i;
    }
  }
  return -1;
}

// The formatter code of the up to three characters at s (ending at ',', CR
// or the end), AIS_CODE_NONE when unknown.
enCode_ais s_eFormatter(const char* s) {
  // Four zeroed bytes with at most three copied keep az terminated. A two-letter formatter such as
  // "VD" therefore matches no entry.
  char az[4] = {};
  for (int i = 0; i < 3 && s[i] != '\0' && s[i] != ',' && s[i] != '\r'; ++i) {
    az[i] = s[i];
  }
  for (const aisStringEntry& e : aisString) {
    if (std::strcmp(az, e.text) == 0) {
      return e.code;
    }
  }
  return AIS_CODE_NONE;
}

// AssemblyNumber 0 marks "no assembly". After this reset, every fragment except number 1 is
// refused until a new first fragment arrives.
void s_vClearAssembly(AISManager& m) {
  std::memset(m.PartialSentence, 0, sizeof m.PartialSentence);
  m.PartialLength = 0;
  m.AssemblyCount = 0;
  m.AssemblySequentialId = 0;
  m.AssemblyChannel = 0;
  m.AssemblyNumber = 0;
}

}  // namespace

// Skips the first six characters, e.g. "AIVDM,". Then "AIVDM,1,1,,A,13u?,0*hh" splits into "1",
// "1", "", "A", "13u?", "0", and '*' or CR ends the split. At most 84 characters are scanned.
void AISManager::ais_MsgBreak(char* sentence, char (*fields)[64]) {
  // All eight buffers start empty, so fields the sentence lacks read as empty strings.
  std::memset(fields, 0, kFields * 64);
  const size_t nLen = strnlen(sentence, kSentenceLimit);
  int f = 0;
  int k = 0;
  // A sentence shorter than six characters starts at its own end and yields eight empty fields.
  for (size_t i = nLen < 6 ? nLen : 6; i < nLen; ++i) {
    const char c = sentence[i];
    if (c == '*' || c == '\r') {
      break;
    }
    if (c == ',') {
      fields[f][k] = '\0';
      if (++f == kFields) {
        return;
      }
      k = 0;
      continue;
    }
    if (k == kFieldChars) {
      // A 64th character ends the field and is dropped.
      fields[f][k] = '\0';
      if (++f == kFields) {
        return;
      }
      k = 0;
      continue;
    }
    fields[f][k++] = c;
  }
  // f is below kFields here, because both increments return when they reach it.
  fields[f][k] = '\0';
}

// Accepts an optional '-', at least one digit, then optionally '.' and more digits, with nothing
// else. So "7", "-3" and "12." pass, while "", "-" and "+3" fail.
BOOL AISManager::ut_NMEAValidNum(char* z) {
  int i = 0;
  if (z[i] == '-') {
    ++i;
  }
  const int nFirst = i;
  while (z[i] >= '0' && z[i] <= '9') {
    ++i;
  }
  if (i == nFirst) {
    return FALSE;
  }
  if (z[i] == '.') {
    ++i;
    while (z[i] >= '0' && z[i] <= '9') {
      ++i;
    }
  }
  return z[i] == '\0' ? TRUE : FALSE;
}

// Any character other than a digit or NUL after the sign makes the result 0. For example, "12.5"
// gives 0 even though ut_NMEAValidNum accepts it.
S32 AISManager::ut_atoi(char* z) {
  int i = 0;
  bool bNegative = false;
  if (z[i] == '-') {
    bNegative = true;
    ++i;
  }
  if (z[i] == '+') {
    ++i;
  }
  // Saturated, so that a long run of digits never wraps into a small number.
  S64 n = 0;
  while (z[i] >= '0' && z[i] <= '9') {
    n = n * 10 + (z[i] - '0');
    if (n > 0x7FFFFFFF) {
      n = 0x7FFFFFFF;
    }
    ++i;
  }
  if (z[i] != '\0') {
    return 0;
  }
  return static_cast<S32>(bNegative ? -n : n);
}

// Only the exact one-letter strings "A" and "B" pass; "a" or "AB" fail.
BOOL AISManager::ut_NMEAValidChannel(char* z) {
  return (std::strcmp(z, "A") == 0 || std::strcmp(z, "B") == 0) ? TRUE : FALSE;
}

// Returns the difference of the first unequal bytes, compared as unsigned, and 0 for equal
// strings.
S32 AISManager::ut_strcmp(char* a, char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<U8>(*a) - static_cast<U8>(*b);
}

// Copies at most 63 characters and always writes the NUL, so dst needs 64 bytes.
void AISManager::ais_CopyPartialSentence(char* src, char* dst) {
  int i = 0;
  for (; i < 63 && src[i] != '\0'; ++i) {
    dst[i] = src[i];
  }
  dst[i] = '\0';
}

// Fields 0 to 5 are count, number, sequential id, channel, payload and fill bits. Each bad header
// field sets its own bit in uMask, and the payload is handled only when the mask is clear.
UINT AISManager::ais_DecodeSentence(char* sentence, unsigned int& count, unsigned int& number,
                                    aisDataVDM& data) {
  char aFields[kFields][64];
  data.Result = AIS_OK;
  UINT uMask = 0;
  ais_MsgBreak(sentence, aFields);

  if (!s_bNumberIn(aFields[0], 1, 9, &data.FragmentCount)) uMask |= kErrCount;
  if (!s_bNumberIn(aFields[1], 1, 9, &data.FragmentNumber)) uMask |= kErrNumber;
  if (aFields[2][0] == '\0') {
    data.SequentialId = 0;
  } else if (!s_bNumberIn(aFields[2], 0, 9, &data.SequentialId)) {
    uMask |= kErrSequence;
  }
  UINT uChannel = 0;
  // A channel is stored as 'A' or 'B', as '1' or '2' for the numeric form, or as 0 for an empty
  // field. Anything else is an error.
  if (ut_NMEAValidChannel(aFields[3])) {
    data.Channel = aFields[3][0];
  } else if (s_bNumberIn(aFields[3], 1, 2, &uChannel)) {
    data.Channel = static_cast<char>('0' + uChannel);
  } else if (aFields[3][0] == '\0') {
    data.Channel = 0;
  } else {
    uMask |= kErrChannel;
  }

  // count and number reach the caller only for a valid header; otherwise they keep the values
  // passed in.
  if (uMask == 0) {
    count = data.FragmentCount;
    number = data.FragmentNumber;
    // A single-fragment message is read directly and leaves the assembly state alone, so it can
    // arrive between two fragments of another message without breaking that assembly.
    if (data.FragmentCount == 1) {
      data.Message = AISReader::ReadAISBlob(aFields[4], 0);
    } else {
      // Fragment 1 always discards any unfinished assembly and records the header that later
      // fragments must repeat.
      if (data.FragmentNumber == 1) {
        s_vClearAssembly(*this);
        AssemblyCount = data.FragmentCount;
        AssemblySequentialId = data.SequentialId;
        AssemblyChannel = data.Channel;
      } else if (AssemblyNumber == 0 || data.FragmentCount != AssemblyCount ||
                 data.SequentialId != AssemblySequentialId || data.Channel != AssemblyChannel ||
                 data.FragmentNumber != AssemblyNumber + 1 || PartialLength > kAssemblyLimit) {
        // Not the next fragment of the message in hand (or too long an
        // assembly): what was gathered can no longer complete.
        s_vClearAssembly(*this);
        // The error bit also stops the append below, so the rejected fragment's payload is
        // dropped.
        uMask |= kErrAssembly;
      }
      // Worked case, count 2: fragment 1 appends and sets AssemblyNumber 1. Fragment 2, with the
      // same count, id and channel, equals 1 + 1, so it appends and, being last, has the joined
      // payload read.
      if (uMask == 0) {
        const size_t n = strnlen(aFields[4], kFieldChars);
        std::memcpy(PartialSentence + PartialLength, aFields[4], n);
        PartialLength += static_cast<UINT>(n);
        PartialSentence[PartialLength] = '\0';
        AssemblyNumber = data.FragmentNumber;
        // A null report means the joined payload was too short or of an unread type; that counts
        // as an assembly error.
        if (data.FragmentNumber == data.FragmentCount) {
          data.Message = AISReader::ReadAISBlob(PartialSentence, 0);
          if (data.Message == nullptr) {
            uMask |= kErrAssembly;
          }
          // The message is complete: a repeated fragment starts nothing.
          AssemblyNumber = 0;
        }
      }
    }
  }

  // The fill bits are checked, and FillBits written, even when the header failed. On failure a
  // report already read stays in data.Message, and ais_DecodeVDM destroys it.
  if (s_bNumberIn(aFields[5], 0, 5, &data.FillBits) && uMask == 0) {
    return AIS_OK;
  }
  data.Result = AIS_ERR_BAD_FIELD;
  return AIS_ERR_BAD_FIELD;
}

// Splits the sentence but reads nothing from it. The result is always AIS_OK, and count and number
// are untouched.
UINT AISManager::ais_DecodeSentence(char* sentence, unsigned int&, unsigned int&, aisDataABM& data) {
  char aFields[kFields][64];
  ais_MsgBreak(sentence, aFields);
  data.Result = AIS_OK;
  return AIS_OK;
}

UINT AISManager::ais_DecodeSentence(char* sentence, unsigned int&, unsigned int&, aisDataBBM& data) {
  char aFields[kFields][64];
  ais_MsgBreak(sentence, aFields);
  data.Result = AIS_OK;
  return AIS_OK;
}

// The checksum is the XOR of every character after '!' up to '*'. i - b counts characters from the
// '!'. With '*' at offset 79, the "*hh" and CR LF end at offset 83, i.e. 84 characters in all.
UINT AISManager::ais_ApprovedSentence(char* sentence) {
  if (sentence == nullptr) {
    return AIS_ERR_NO_SENTENCE;
  }
  const int b = s_nBang(sentence);
  if (b < 0) {
    return AIS_ERR_NOT_AIS;
  }
  U8 u8Sum = 0;
  int i = b + 1;
  for (; sentence[i] != '\0' && sentence[i] != '*' && sentence[i] != '\r'; ++i) {
    // Gives up as soon as the span passes 84, so unterminated input is not scanned further.
    if (i - b > kSentenceLimit) {
      return AIS_ERR_NOT_AIS;
    }
    u8Sum ^= static_cast<U8>(sentence[i]);
  }
  if (sentence[i] == '\0' || i - b > kSentenceLimit) {
    return AIS_ERR_NOT_AIS;
  }
  // A sentence ending in CR LF without '*' may span at most 82 characters before the CR. It is
  // reported as having no checksum rather than being rejected.
  if (sentence[i] == '\r') {
    if (i - b > 82) {
      return AIS_ERR_NOT_AIS;
    }
    return sentence[i + 1] == '\n' ? AIS_ERR_NO_CHECKSUM : AIS_ERR_NOT_AIS;
  }
  // Checking i + 1 and i + 2 for NUL before testing i + 3 keeps every read within the string.
  if (i - b > 79 || sentence[i + 1] == '\0' || sentence[i + 2] == '\0' || sentence[i + 3] != '\r' ||
      sentence[i + 4] != '\n') {
    return AIS_ERR_NOT_AIS;
  }
  // A non-hex checksum character is reported as a checksum error, not as a non-AIS sentence. For
  // example, "*5C" gives 5 × 16 + 12 = 92.
  const int nHigh = s_nHex(sentence[i + 1]);
  const int nLow = s_nHex(sentence[i + 2]);
  if (nHigh < 0 || nLow < 0) {
    return AIS_ERR_CHECKSUM;
  }
  return (nHigh * 16 + nLow) == u8Sum ? AIS_OK : AIS_ERR_CHECKSUM;
}

// code is set to NONE first, so every failure leaves it NONE. A sentence without a checksum still
// ends with AIS_OK.
UINT AISManager::ais_MsgCheck(char* sentence, enCode_ais& code) {
  code = AIS_CODE_NONE;
  if (sentence == nullptr) {
    return AIS_ERR_NO_SENTENCE;
  }
  const UINT r = ais_ApprovedSentence(sentence);
  if (r != AIS_OK && r != AIS_ERR_NO_CHECKSUM) {
    return r;
  }
  // The approved sentence has its '!' and at least the end after it, so the
  // formatter's characters are read up to its end at most.
  const enCode_ais e = strnlen(sentence, 3) == 3 ? s_eFormatter(sentence + 3) : AIS_CODE_NONE;
  if (e == AIS_CODE_NONE) {
    return AIS_ERR_NOT_AIS;
  }
  code = e;
  return AIS_OK;
}

// For "!AIVDM,1,1,,A,…", b is 0, the formatter is read at 3 and the comma is found at 6, so the
// result is 7.
S32 AISManager::findStringCode(char* sentence, enCode_ais& code) {
  code = AIS_CODE_NONE;
  const int b = s_nBang(sentence);
  // Requires the three characters up to the formatter to exist, so the formatter read never starts
  // past the string's end.
  if (b < 0 || strnlen(sentence, b + 3) < static_cast<size_t>(b + 3)) {
    return -1;
  }
  const enCode_ais e = s_eFormatter(sentence + b + 3);
  if (e == AIS_CODE_NONE) {
    return -1;
  }
  for (int i = b + 3; i < kSentenceLimit && sentence[i] != '\0'; ++i) {
    if (sentence[i] == ',') {
      code = e;
      return i + 1;
    }
  }
  return -1;
}

// After the formatter's comma, skips 6 fields for ABM, 5 for BBM or 4 for VDM/VDO. payload then
// points into the caller's sentence itself, and the payload ends at its own comma. For
// "!AIVDM,1,1,,A,13u?,0*hh" it points at "13u?".
UINT AISManager::ais_GetEncaplsulatedString(char* sentence, char*& payload) {
  if (sentence == nullptr) {
    return AIS_ERR_NO_SENTENCE;
  }
  enCode_ais e = AIS_CODE_NONE;
  int i = findStringCode(sentence, e);
  if (i < 0) {
    return AIS_ERR_NOT_AIS;
  }
  int nSkip = 0;
  switch (e) {
    case AIS_CODE_ABM:
      nSkip = 6;
      break;
    case AIS_CODE_BBM:
      nSkip = 5;
      break;
    case AIS_CODE_VDM:
    case AIS_CODE_VDO:
      nSkip = 4;
      break;
    default:
      return AIS_ERR_NO_SENTENCE;
  }
  // Each skipped field must end in a comma within the first 84 characters; otherwise the sentence
  // is not AIS.
  for (int f = 0; f < nSkip; ++f) {
    while (i < kSentenceLimit && sentence[i] != '\0' && sentence[i] != ',') {
      ++i;
    }
    if (i >= kSentenceLimit || sentence[i] != ',') {
      return AIS_ERR_NOT_AIS;
    }
    ++i;
  }
  payload = sentence + i;
  return AIS_OK;
}

}  // namespace ais_manager

using ais_manager::AISManager;

namespace {

// The manager is built on the first call. Its assembly state must survive between calls, because
// fragments arrive in separate sentences.
AISManager& s_Manager() {
  // One assembly for the life of the process, used from the NMEA task only.
  static AISManager s_manager{};
  return s_manager;
}

// Makes room for a new target in a full pool: the target heard least
// recently (largest time since its receive time) gives way. No target-list
// notice goes out from here: the decoder holds RES_AIS_DATA, and the list
// takes RES_NAV_EDIT before it; the list finds the target gone by itself.
void s_vMakeRoom(AISPOOL* pool, U32 u32Now) {
  // The age of each target is the elapsed tick time from its receive time to u32Now, and the
  // largest age wins. On a tie the lower index stays. With an empty pool, index 0 is removed, and
  // ais_RemoveTarget ignores that.
  UINT iOldest = 0;
  U32 u32Oldest = 0;
  for (UINT i = 0; i < pool->NumOfTargets; ++i) {
    const U32 u32Age = H_TICK_u32ElapsedTime(static_cast<U32>(pool->TargetStruct[i].ReceiveLastTime), u32Now);
    if (i == 0 || u32Age > u32Oldest) {
      iOldest = i;
      u32Oldest = u32Age;
    }
  }
  ais_RemoveTarget(pool, iOldest);
}

}  // namespace

// The path is decode, then drop unfinished messages, then convert, then merge into the target of
// the same MMSI or insert a new one. The report is destroyed on every path once it has been read.
UINT ais_DecodeVDM(AISPOOL* pool, unsigned int* count, unsigned int* number, char* sentence,
                   unsigned long* receiveTime) {
  if (sentence == nullptr || pool == nullptr) {
    return AIS_ERR_NO_SENTENCE;
  }
  AISManager& m = s_Manager();
  ais_DeviceInfo sNew{};
  ais_manager::aisDataVDM data{};
  // Null count or number pointers are replaced by locals, because the decoder takes references.
  unsigned int nCount = count != nullptr ? *count : 0;
  unsigned int nNumber = number != nullptr ? *number : 0;
  UINT r = m.ais_DecodeSentence(sentence, nCount, nNumber, data);
  if (count != nullptr) *count = nCount;
  if (number != nullptr) *number = nNumber;
  if (r != AIS_OK) {
    AIS_vDestroyReport(data.Message);
    return r;
  }
  // AIS_OK with no report means a fragment was stored and the message is not complete yet.
  if (data.Message == nullptr) {
    return AIS_OK;
  }
  // For example, a header "1,3" reads a report as a single fragment, but number 3 differs from
  // count 1, so the report is dropped here.
  if (nCount != nNumber) {
    AIS_vDestroyReport(data.Message);
    return AIS_OK;
  }
  r = m.DecodeData(data.Message, sNew.aisInfo);
  sNew.aisInfo.validTarget = r == AIS_OK ? TRUE : FALSE;
  // Without a receive time, the target is stamped with time 0.
  const U32 u32Now = receiveTime != nullptr ? static_cast<U32>(*receiveTime) : 0;
  sNew.ReceiveLastTime = static_cast<UT_TIMEOFS>(u32Now);
  if (r != AIS_OK) {
    // An invalid record never enters the pool (its invariant: every entry
    // below the count is a valid target).
    AIS_vDestroyReport(data.Message);
    return r;
  }
  UINT i = 0;
  // Only entries whose MMSI validity flag is set can match. Both the count and the array size
  // bound the search.
  for (; i < pool->NumOfTargets && i < AIS_MAX_TARGETS; ++i) {
    const aisTargetINFO& t = pool->TargetStruct[i].aisInfo;
    if (t.validityFlag[MMSI_FLAG_INDEX] && t.MMSI == sNew.aisInfo.MMSI) {
      break;
    }
  }
  // The returned code stays the AIS_OK from DecodeData; the merge's own result is not kept in r.
  if (i < pool->NumOfTargets && i < AIS_MAX_TARGETS) {
    m.UpdateData(data.Message->MessageId, data.Message->PartNumber, sNew.aisInfo,
                 pool->TargetStruct[i].aisInfo);
    pool->TargetStruct[i].ReceiveLastTime = sNew.ReceiveLastTime;
  } else {
    // ais_InsertTarget refuses a full pool, so the least recently heard target is removed first.
    if (pool->NumOfTargets >= AIS_MAX_TARGETS) {
      s_vMakeRoom(pool, u32Now);
    }
    r = ais_InsertTarget(pool, &sNew.aisInfo, u32Now);
  }
  AIS_vDestroyReport(data.Message);
  return r;
}

// The pool and the receive time are not used. Null count or number pointers are replaced by
// locals.
UINT ais_DecodeABM(AISPOOL*, unsigned int* count, unsigned int* number, char* sentence, unsigned long*) {
  if (sentence == nullptr) {
    return AIS_ERR_NO_SENTENCE;
  }
  unsigned int c = 0, n = 0;
  ais_manager::aisDataABM data{};
  return s_Manager().ais_DecodeSentence(sentence, count != nullptr ? *count : c,
                                        number != nullptr ? *number : n, data);
}

UINT ais_DecodeBBM(AISPOOL*, unsigned int* count, unsigned int* number, char* sentence) {
  if (sentence == nullptr) {
    return AIS_ERR_NO_SENTENCE;
  }
  unsigned int c = 0, n = 0;
  ais_manager::aisDataBBM data{};
  return s_Manager().ais_DecodeSentence(sentence, count != nullptr ? *count : c,
                                        number != nullptr ? *number : n, data);
}

UINT ais_MsgCheck(char* sentence, ais_manager::enCode_ais* code) {
  // A local manager is used because the checker reads none of the assembly state, and the shared
  // assembly in s_Manager stays untouched.
  AISManager m{};
  ais_manager::enCode_ais e = ais_manager::AIS_CODE_NONE;
  UINT r = m.ais_MsgCheck(sentence, e);
  if (r == AIS_ERR_CHECKSUM) {
    // Some receivers send '?' where the armouring has '<': the checksum was
    // made over '<'. A wrong checksum without '?' stays a checksum error.
    char* pPayload = nullptr;
    bool bSwapped = false;
    // The swap writes into the caller's sentence, and only within the payload, which ends at ',',
    // '*', CR or NUL.
    if (m.ais_GetEncaplsulatedString(sentence, pPayload) == AIS_OK) {
      for (char* p = pPayload; *p != '\0' && *p != ',' && *p != '*' && *p != '\r'; ++p) {
        if (*p == '?') {
          *p = '<';
          bSwapped = true;
        }
      }
    }
    if (bSwapped) {
      r = m.ais_MsgCheck(sentence, e);
      if (r == AIS_ERR_NO_CHECKSUM) {
        r = AIS_OK;
      }
    }
  }
  // e comes from the last check made, so it is AIS_CODE_NONE whenever that check failed.
  if (code != nullptr) {
    *code = e;
  }
  return r;
}
