// The sonar column store's column operations.
#include "sonarview/s_tsu.h"

#include <algorithm>
#include <cstring>

void S_TSU_vResetColumn(TSU_STORE_COLUMN* pTsuColumn) {
  pTsuColumn->fDepthMetres = 0.0f;
  pTsuColumn->u8SampleFactor = 1;
  pTsuColumn->u32SamplesInStore = 0;
  pTsuColumn->bNoiseTooHighForBlend = FALSE;
  pTsuColumn->Location.bPositionValid = FALSE;
  pTsuColumn->u32TimeStamp = 0;
  if (pTsuColumn->au8Data != nullptr) {
    std::memset(pTsuColumn->au8Data, 0, pTsuColumn->u32TSUDataLength);
  }
}

void S_TSU_vCopyTsuColumn(TSU_STORE_COLUMN* DestColumn, const TSU_STORE_COLUMN* SrcColumn) {
  if (DestColumn == SrcColumn) {
    return;
  }
  U8* const pOwn = DestColumn->au8Data;
  const U32 u32OwnLength = DestColumn->u32TSUDataLength;
  *DestColumn = *SrcColumn;
  DestColumn->au8Data = pOwn;
  // The buffers are the store's fixed rows of one size; a shorter one takes
  // what fits rather than running past its end.
  const U32 u32Copy = std::min(SrcColumn->u32TSUDataLength, u32OwnLength);
  DestColumn->u32TSUDataLength = u32OwnLength;
  if (pOwn != nullptr && SrcColumn->au8Data != nullptr) {
    std::memcpy(pOwn, SrcColumn->au8Data, u32Copy);
  }
}
