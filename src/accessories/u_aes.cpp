// AES after FIPS-197: key expansion, cipher and equivalent inverse cipher,
// each round four table look-ups per column.
#include "accessories/u_aes.h"

#include <cstring>

namespace {

using TABLE = std::array<U32, 256>;

// Products in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr U8 xtime(U8 b) { return static_cast<U8>((b << 1) ^ ((b & 0x80) != 0 ? 0x1B : 0x00)); }

constexpr U8 gmul(U8 a, U8 b) {
  U8 p = 0;
  while (b != 0) {
    if ((b & 1) != 0) {
      p ^= a;
    }
    a = xtime(a);
    b >>= 1;
  }
  return p;
}

constexpr U8 rotl8(U8 b, int n) { return static_cast<U8>((b << n) | (b >> (8 - n))); }

// The S-box: the multiplicative inverse (0 for 0) followed by the affine
// transformation. Powers of the generator 3 run through every non-zero
// element, which gives each inverse without a search.
constexpr std::array<U8, 256> makeSbox() {
  std::array<U8, 256> exp{};
  std::array<U8, 256> log{};
  U8 x = 1;
  for (int i = 0; i < 255; ++i) {
    exp[i] = x;
    log[x] = static_cast<U8>(i);
    x = gmul(x, 3);
  }
  std::array<U8, 256> s{};
  for (int v = 0; v < 256; ++v) {
    const U8 inv = v == 0 ? 0 : exp[(255 - log[v]) % 255];
    s[v] = static_cast<U8>(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
  }
  return s;
}

constexpr std::array<U8, 256> s_au8Sbox = makeSbox();

constexpr std::array<U8, 256> makeInverseSbox() {
  std::array<U8, 256> inv{};
  for (int v = 0; v < 256; ++v) {
    inv[s_au8Sbox[v]] = static_cast<U8>(v);
  }
  return inv;
}

constexpr std::array<U8, 256> s_au8InverseSbox = makeInverseSbox();

constexpr U32 word(U8 b0, U8 b1, U8 b2, U8 b3) {
  return static_cast<U32>(b0) << 24 | static_cast<U32>(b1) << 16 | static_cast<U32>(b2) << 8 | b3;
}

constexpr U32 ror(U32 w, int n) { return (w >> n) | (w << (32 - n)); }

// Column table of a box and four multipliers (most significant byte first),
// rotated right by nRotate bits.
constexpr TABLE makeTable(const std::array<U8, 256>& box, U8 m0, U8 m1, U8 m2, U8 m3, int nRotate) {
  TABLE t{};
  for (int v = 0; v < 256; ++v) {
    const U8 s = box[v];
    const U32 w = word(gmul(s, m0), gmul(s, m1), gmul(s, m2), gmul(s, m3));
    t[v] = nRotate == 0 ? w : ror(w, nRotate);
  }
  return t;
}

constexpr U32 RCON[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000, 0x10000000,
                          0x20000000, 0x40000000, 0x80000000, 0x1B000000, 0x36000000};

U32 getU32(const U8* p) { return word(p[0], p[1], p[2], p[3]); }

void putU32(U8* p, U32 w) {
  p[0] = static_cast<U8>(w >> 24);
  p[1] = static_cast<U8>(w >> 16);
  p[2] = static_cast<U8>(w >> 8);
  p[3] = static_cast<U8>(w);
}

constexpr bool validRounds(int nrounds) { return nrounds == 10 || nrounds == 12 || nrounds == 14; }

U32 subWord(U32 w) {
  return (Te4[w >> 24] & 0xFF000000) ^ (Te4[(w >> 16) & 0xFF] & 0x00FF0000) ^
         (Te4[(w >> 8) & 0xFF] & 0x0000FF00) ^ (Te4[w & 0xFF] & 0x000000FF);
}

}  // namespace

constinit const TABLE Te0 = makeTable(s_au8Sbox, 2, 1, 1, 3, 0);
constinit const TABLE Te1 = makeTable(s_au8Sbox, 2, 1, 1, 3, 8);
constinit const TABLE Te2 = makeTable(s_au8Sbox, 2, 1, 1, 3, 16);
constinit const TABLE Te3 = makeTable(s_au8Sbox, 2, 1, 1, 3, 24);
constinit const TABLE Te4 = makeTable(s_au8Sbox, 1, 1, 1, 1, 0);
constinit const TABLE Td0 = makeTable(s_au8InverseSbox, 14, 9, 13, 11, 0);
constinit const TABLE Td1 = makeTable(s_au8InverseSbox, 14, 9, 13, 11, 8);
constinit const TABLE Td2 = makeTable(s_au8InverseSbox, 14, 9, 13, 11, 16);
constinit const TABLE Td3 = makeTable(s_au8InverseSbox, 14, 9, 13, 11, 24);
constinit const TABLE Td4 = makeTable(s_au8InverseSbox, 1, 1, 1, 1, 0);

namespace {

// The tables of one direction, and which columns feed the bytes of a result
// column: ShiftRows takes byte 1 from column c + 1 and byte 3 from column
// c + 3, InvShiftRows the other way round (byte 2 from c + 2 in both).
struct DIRECTION {
  const TABLE* apRound[4];  // T0-T3
  const TABLE* pLast;       // T4
  int nByte1;               // column offset of byte 1
  int nByte3;               // column offset of byte 3
};
const DIRECTION s_Forward = {{&Te0, &Te1, &Te2, &Te3}, &Te4, 1, 3};
const DIRECTION s_Inverse = {{&Td0, &Td1, &Td2, &Td3}, &Td4, 3, 1};

void crypt(const DIRECTION& d, const U32* rk, int nrounds, const U8* in, U8* out) {
  if (!validRounds(nrounds)) {
    std::memset(out, 0, 16);
    return;
  }
  U32 s[4];
  for (int c = 0; c < 4; ++c) {
    s[c] = getU32(in + 4 * c) ^ rk[c];
  }
  const TABLE& t0 = *d.apRound[0];
  const TABLE& t1 = *d.apRound[1];
  const TABLE& t2 = *d.apRound[2];
  const TABLE& t3 = *d.apRound[3];
  for (int r = 1; r < nrounds; ++r) {
    const U32* k = rk + 4 * r;
    U32 t[4];
    for (int c = 0; c < 4; ++c) {
      t[c] = t0[s[c] >> 24] ^ t1[(s[(c + d.nByte1) & 3] >> 16) & 0xFF] ^ t2[(s[(c + 2) & 3] >> 8) & 0xFF] ^
             t3[s[(c + d.nByte3) & 3] & 0xFF] ^ k[c];
    }
    for (int c = 0; c < 4; ++c) {
      s[c] = t[c];
    }
  }
  const U32* k = rk + 4 * nrounds;
  const TABLE& t4 = *d.pLast;
  U32 o[4];
  for (int c = 0; c < 4; ++c) {
    o[c] = (t4[s[c] >> 24] & 0xFF000000) ^ (t4[(s[(c + d.nByte1) & 3] >> 16) & 0xFF] & 0x00FF0000) ^
           (t4[(s[(c + 2) & 3] >> 8) & 0xFF] & 0x0000FF00) ^ (t4[s[(c + d.nByte3) & 3] & 0xFF] & 0x000000FF) ^
           k[c];
  }
  // Written only now: the output may be the input.
  for (int c = 0; c < 4; ++c) {
    putU32(out + 4 * c, o[c]);
  }
}

}  // namespace

int U_AES_nSetupEncrypt(U32* rk, const U8* key, int keybits) {
  if (keybits != 128 && keybits != 192 && keybits != 256) {
    return 0;
  }
  const int nk = keybits / 32;
  const int nrounds = nk + 6;
  for (int i = 0; i < nk; ++i) {
    rk[i] = getU32(key + 4 * i);
  }
  for (int i = nk; i < 4 * (nrounds + 1); ++i) {
    U32 temp = rk[i - 1];
    if (i % nk == 0) {
      temp = subWord((temp << 8) | (temp >> 24)) ^ RCON[i / nk - 1];
    } else if (nk > 6 && i % nk == 4) {
      temp = subWord(temp);
    }
    rk[i] = rk[i - nk] ^ temp;
  }
  return nrounds;
}

int U_AES_nSetupDecrypt(U32* rk, const U8* key, int keybits) {
  const int nrounds = U_AES_nSetupEncrypt(rk, key, keybits);
  if (nrounds == 0) {
    return 0;
  }
  // The round keys in reverse order, four words at a time.
  for (int i = 0, j = 4 * nrounds; i < j; i += 4, j -= 4) {
    for (int k = 0; k < 4; ++k) {
      const U32 t = rk[i + k];
      rk[i + k] = rk[j + k];
      rk[j + k] = t;
    }
  }
  // InvMixColumns on every round key but the first and the last:
  // Td0[S[x]] is InvMixColumns of x alone in the top byte.
  for (int i = 4; i < 4 * nrounds; ++i) {
    const U32 w = rk[i];
    rk[i] = Td0[Te4[w >> 24] & 0xFF] ^ Td1[Te4[(w >> 16) & 0xFF] & 0xFF] ^ Td2[Te4[(w >> 8) & 0xFF] & 0xFF] ^
            Td3[Te4[w & 0xFF] & 0xFF];
  }
  return nrounds;
}

void U_AES_vEncrypt(const U32* rk, int nrounds, const U8* plaintext, U8* ciphertext) {
  crypt(s_Forward, rk, nrounds, plaintext, ciphertext);
}

void U_AES_vDecrypt(const U32* rk, int nrounds, const U8* ciphertext, U8* plaintext) {
  crypt(s_Inverse, rk, nrounds, ciphertext, plaintext);
}
