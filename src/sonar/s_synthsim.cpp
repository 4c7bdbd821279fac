// The sonar simulator.
#include "sonar/s_synthsim.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "core/h_database.h"
#include "core/model.h"
#include "core/u_mmc.h"
#include "kernel/lsvc.h"
#include "platform/h_coproc.h"
#include "kernel/h_tick.h"
#include "kernel/l_utils.h"

namespace {

// Size of each of the two stream buffers below; open() passes it with each buffer to
// U_MMC_psBufferedOpen.
constexpr int FILE_BUFFER_BYTES = 16384;
constexpr U32 LARGEST_PERIOD_US = 255;  // a command's period is one byte
// The synthetic scene's clock: 100 counts a second over a 12-minute loop.
constexpr U32 SCENE_COUNTS_PER_SECOND = 100;
// s_u32PingCounter is kept below this count by the modulo in the null-descriptor branch of
// S_SYNTHSIM_fSynthesizeReturn.
constexpr U32 SCENE_LOOP_COUNTS = 7200;

// Handed to U_MMC_psBufferedOpen as the data stream's buffer; being file-scope, it stays valid for
// as long as the stream is open.
char s_acDataBuffer[FILE_BUFFER_BYTES];
char s_acIndexBuffer[FILE_BUFFER_BYTES];
// After open() returns, s_pData and s_pIndex are either both open or both null, because every
// failure path goes through closeBoth().
BUFFERED_IO_CONTROL* s_pData = nullptr;
BUFFERED_IO_CONTROL* s_pIndex = nullptr;
// Set once per open; readNext rejects any index offset at or beyond it.
int s_nDataSize = 0;   // bytes of the data file
// Whole entries only: an index of 10 bytes gives 10 / 4 = 2 entries, and the 2 spare bytes are
// never read as an entry.
U32 s_u32Entries = 0;  // entries of the index
// Advanced only by calls with a null descriptor; nothing here reads it back.
U32 s_u32PingCounter = 0;
// What was played, for tests in other threads.
std::atomic<U32> s_u32Played{0};
// Written only after a record plays; the index entry number is derived from the index stream's
// position.
std::atomic<U32> s_u32LastRecord{0};
// Millisecond timer value at the last advance of the scene counter.
U32 s_u32TimeStamp = 0;

// Closes whichever stream is open and nulls both pointers, so the next open() opens both files
// again; s_nDataSize and s_u32Entries keep their old values until then.
void closeBoth() {
  if (s_pData != nullptr) U_MMC_nBufferedClose(s_pData);
  if (s_pIndex != nullptr) U_MMC_nBufferedClose(s_pIndex);
  s_pData = nullptr;
  s_pIndex = nullptr;
}

// Takes the position after a seek with origin 2 as the size, then seeks back to origin 0 so that
// reading starts at the beginning. A failed seek, or a negative position, gives 0.
int sizeOf(BUFFERED_IO_CONTROL* p) {
  if (U_MMC_nBufferedSeek(p, 0, 2) != 0) return 0;
  const int n = std::max(0, U_MMC_nBufferedTell(p));
  U_MMC_nBufferedSeek(p, 0, 0);
  return n;
}

// Opens the pair; FALSE when either is missing (then neither stays open).
bool open() {
  // Once both streams are open, the files are not looked up again, so a change of model only takes
  // effect after S_SYNTHSIM_vClose.
  if (s_pData != nullptr && s_pIndex != nullptr) return true;
  closeBoth();
  s_pData = U_MMC_psBufferedOpen(S_SYNTHSIM_zDataFile(), "rb", s_acDataBuffer, FILE_BUFFER_BYTES);
  s_pIndex = U_MMC_psBufferedOpen(S_SYNTHSIM_zIndexFile(), "rb", s_acIndexBuffer, FILE_BUFFER_BYTES);
  if (s_pData == nullptr || s_pIndex == nullptr) {
    // A data file without its index is tried again with it next time.
    closeBoth();
    return false;
  }
  // The sizes are taken once per open, not on each read.
  s_nDataSize = sizeOf(s_pData);
  s_u32Entries = static_cast<U32>(sizeOf(s_pIndex)) / S_SYNTHSIM_INDEX_ENTRY_BYTES;
  return true;
}

// __LINE__ here is this function's own line, so every trace line carries the same number; the
// record's offset is what tells skipped records apart.
void skip(const char* zWhy, U32 u32Offset) {
  log_me("[%d]%s: %s (record at %u skipped)", __LINE__, "S_SYNTHSIM_fSynthesizeReturn", zWhy, u32Offset);
}

// PLAYED: the descriptor was filled. SKIPPED: the entry was used up but its record could not be
// played. WRAP: the index ran out, or its offset lies beyond the data.
enum class READ { PLAYED, SKIPPED, WRAP };

// Reads the record of the next index entry into the descriptor.
READ readNext(PING_DESCRIPTOR* pPing) {
  // A short read of the 4-byte entry means the end of the index.
  std::array<U8, S_SYNTHSIM_INDEX_ENTRY_BYTES> entry{};
  if (U_MMC_nBufferedRead(entry.data(), static_cast<int>(entry.size()), s_pIndex) !=
      static_cast<int>(entry.size())) {
    return READ::WRAP;
  }
  const U32 u32Offset = S_SYNTHSIM_u32GetBe32(entry);
  if (u32Offset >= static_cast<U32>(s_nDataSize) ||
      U_MMC_nBufferedSeek(s_pData, static_cast<int>(u32Offset), 0) != 0) {
    // Past the end of the data: the recording starts again.
    return READ::WRAP;
  }
  std::array<U8, S_SYNTHSIM_HEADER_BYTES> head{};
  if (U_MMC_nBufferedRead(head.data(), static_cast<int>(head.size()), s_pData) !=
      static_cast<int>(head.size())) {
    skip("record cut short", u32Offset);
    return READ::SKIPPED;
  }
  const S_SYNTHSIM_RECORD_HEADER h = S_SYNTHSIM_sGetHeader(head);
  // Beams 0 to 4 are accepted.
  if (h.u8Beam > 4) {
    skip("Invalid simulation Beam number", u32Offset);
    return READ::SKIPPED;
  }
  // The raw buffer of a descriptor holds T_N_PING_MAX_SAMPLES bytes, and the samples are read
  // straight into it.
  if (h.u32Samples > T_N_PING_MAX_SAMPLES) {
    skip("Invalid Simulation sample size", u32Offset);
    return READ::SKIPPED;
  }
  // Period 0 is dropped by processing and its sleep spins; above 255 no
  // command could have sampled it and its sleep would stall pinging.
  if (h.u32SamplePeriodMicroSeconds == 0 || h.u32SamplePeriodMicroSeconds > LARGEST_PERIOD_US) {
    skip("invalid sample period", u32Offset);
    return READ::SKIPPED;
  }
  // Only the raw bytes are written before this point. The other descriptor fields are set only
  // once the whole record has been read, so a record cut short leaves u32NumberOfSamples as the
  // caller set it.
  if (U_MMC_nBufferedRead(pPing->pu8RawSonarData, static_cast<int>(h.u32Samples), s_pData) !=
      static_cast<int>(h.u32Samples)) {
    skip("record cut short", u32Offset);
    return READ::SKIPPED;
  }
  pPing->Beam = h.u8Beam;
  pPing->u32TransmitFrequencyHertz = h.u32FrequencyHertz;
  // The recorded position is set here, but S_SYNTHSIM_fSynthesizeReturn overwrites it with the
  // live one.
  pPing->Location.s32LongitudeMM = h.s32Longitude;
  pPing->Location.s32LatitudeMM = h.s32Latitude;
  pPing->u8TransmitCycles = h.u8TransmitCycles;
  pPing->u8TransmitPower = h.u8TransmitPower;
  pPing->u32NumberOfSamples = h.u32Samples;
  pPing->u32SamplePeriodMicroSeconds = h.u32SamplePeriodMicroSeconds;
  return READ::PLAYED;
}

}  // namespace

U32 S_SYNTHSIM_u32GetBe32(std::span<const U8, 4> b) {
  // The first byte is the most significant: 01 02 03 04 gives 0x01020304.
  return static_cast<U32>(b[0]) << 24 | static_cast<U32>(b[1]) << 16 | static_cast<U32>(b[2]) << 8 | b[3];
}

void S_SYNTHSIM_vPutBe32(std::span<U8, 4> b, U32 v) {
  // For k = 0 the shift is 24, so the top byte goes first; the cast keeps only the low 8 bits of
  // each shifted value.
  for (size_t k = 0; k < 4; ++k) b[k] = static_cast<U8>(v >> (24 - 8 * k));
}

// Byte layout: 0 beam, 1-4 frequency, 5-8 longitude, 9-12 latitude, 13 cycles, 14 power, 15-18
// sample count, 19-22 period, which is 23 bytes in all.
S_SYNTHSIM_RECORD_HEADER S_SYNTHSIM_sGetHeader(std::span<const U8, S_SYNTHSIM_HEADER_BYTES> b) {
  S_SYNTHSIM_RECORD_HEADER h{};
  h.u8Beam = b[0];
  h.u32FrequencyHertz = S_SYNTHSIM_u32GetBe32(b.subspan<1, 4>());
  h.s32Longitude = static_cast<S32>(S_SYNTHSIM_u32GetBe32(b.subspan<5, 4>()));
  h.s32Latitude = static_cast<S32>(S_SYNTHSIM_u32GetBe32(b.subspan<9, 4>()));
  h.u8TransmitCycles = b[13];
  h.u8TransmitPower = b[14];
  h.u32Samples = S_SYNTHSIM_u32GetBe32(b.subspan<15, 4>());
  h.u32SamplePeriodMicroSeconds = S_SYNTHSIM_u32GetBe32(b.subspan<19, 4>());
  return h;
}

// The exact inverse of S_SYNTHSIM_sGetHeader; signed coordinates pass through U32 unchanged bit
// for bit.
void S_SYNTHSIM_vPutHeader(std::span<U8, S_SYNTHSIM_HEADER_BYTES> b, const S_SYNTHSIM_RECORD_HEADER& h) {
  b[0] = h.u8Beam;
  S_SYNTHSIM_vPutBe32(b.subspan<1, 4>(), h.u32FrequencyHertz);
  S_SYNTHSIM_vPutBe32(b.subspan<5, 4>(), static_cast<U32>(h.s32Longitude));
  S_SYNTHSIM_vPutBe32(b.subspan<9, 4>(), static_cast<U32>(h.s32Latitude));
  b[13] = h.u8TransmitCycles;
  b[14] = h.u8TransmitPower;
  S_SYNTHSIM_vPutBe32(b.subspan<15, 4>(), h.u32Samples);
  S_SYNTHSIM_vPutBe32(b.subspan<19, 4>(), h.u32SamplePeriodMicroSeconds);
}

const char* S_SYNTHSIM_zDataFile() {
  return MODEL_bIceModel() ? "/usr/varnoth/SONARSIM/2D_ICE.SON" : "/usr/varnoth/SONARSIM/200_83.SON";
}

const char* S_SYNTHSIM_zIndexFile() {
  return MODEL_bIceModel() ? "/usr/varnoth/SONARSIM/2D_ICE.IDX" : "/usr/varnoth/SONARSIM/200_83.IDX";
}

void S_SYNTHSIM_vClose() { closeBoth(); }

float S_SYNTHSIM_fSynthesizeReturn(PING_DESCRIPTOR* pPing) {
  // The analogue readings are refreshed before any return, including the null-descriptor and
  // failed-open paths.
  H_COPROC_vReadAdcInputs();
  if (pPing == nullptr) {
    // The synthetic scene's clock; the scene itself is not drawn.
    const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
    // The unsigned subtraction still works when the timer wraps. For example, 25 ms gives 2500 /
    // 1000 = 2 counts, and the timestamp moves to now. Intervals under 10 ms give 0 counts and
    // leave the timestamp alone, so they build up.
    const U32 u32Counts = (u32Now - s_u32TimeStamp) * SCENE_COUNTS_PER_SECOND / 1000;
    if (u32Counts != 0) {
      s_u32PingCounter = (s_u32PingCounter + u32Counts) % SCENE_LOOP_COUNTS;
      s_u32TimeStamp = u32Now;
    }
    return 0.0f;
  }
  // With no raw buffer, or with files that fail to open, the descriptor is left untouched.
  if (pPing->pu8RawSonarData == nullptr || !open()) return 0.0f;
  // Each entry at most once per call, whatever the recording holds.
  bool bWrapped = false;
  // Only non-WRAP reads are counted. A first WRAP rewinds both streams; a second one in the same
  // call ends the search, so an empty index cannot loop forever.
  for (U32 u32Looked = 0; u32Looked < s_u32Entries;) {
    const READ eRead = readNext(pPing);
    if (eRead == READ::WRAP) {
      if (bWrapped) break;
      bWrapped = true;
      U_MMC_nBufferedSeek(s_pIndex, 0, 0);
      U_MMC_nBufferedSeek(s_pData, 0, 0);
      continue;
    }
    // Skipped records count too, so a recording whose records all fail stops after s_u32Entries
    // reads.
    ++u32Looked;
    if (eRead == READ::PLAYED) {
      S32 s32Lat = 0;
      S32 s32Lon = 0;
      BOOLEAN bLat = FALSE;
      BOOLEAN bLon = FALSE;
      // The live position from the database replaces the recorded one; it is valid only when both
      // fetches report valid.
      H_DATABASE_bFetchS32(DBID_ILAT, &s32Lat, &bLat, nullptr);
      H_DATABASE_bFetchS32(DBID_ILON, &s32Lon, &bLon, nullptr);
      pPing->Location.s32LatitudeMM = s32Lat;
      pPing->Location.s32LongitudeMM = s32Lon;
      pPing->Location.bPositionValid = bLat && bLon ? TRUE : FALSE;
      pPing->bSimulated = FALSE;
      // After entry n has been read, the index position is (n + 1) x 4. For example, after the
      // third entry the position is 12, and 12 / 4 - 1 = 2.
      s_u32LastRecord.store(static_cast<U32>(std::max(0, U_MMC_nBufferedTell(s_pIndex))) / 4 - 1);
      s_u32Played.fetch_add(1);
      return 0.0f;
    }
  }
  return 0.0f;
}

// Atomic loads, so test threads can read these counters while the ping task plays.
U32 S_SYNTHSIM_u32RecordsPlayed() { return s_u32Played.load(); }

U32 S_SYNTHSIM_u32LastRecord() { return s_u32LastRecord.load(); }
