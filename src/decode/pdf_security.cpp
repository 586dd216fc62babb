// SPDX-License-Identifier: MIT
// The standard security handler of PDF for the empty user password, with
// nettle's ciphers and hashes: the file key (MD5 rounds up to revision 4,
// SHA-2 from revision 5 on), the check that the empty password opens the
// document, and each object's key.

#include "decode/pdf_security.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <cstring>

namespace velnor::decode {
namespace {

// What an empty password is padded to.
constexpr unsigned char kPadding[32] = {0x28, 0xbf, 0x4e, 0x5e, 0x4e, 0x75, 0x8a, 0x41, 0x64, 0x00, 0x4e,
                                        0x56, 0xff, 0xfa, 0x01, 0x08, 0x2e, 0x2e, 0x00, 0xb6, 0xd0, 0x68,
                                        0x3e, 0x80, 0x2f, 0x0c, 0xa9, 0xfe, 0x64, 0x53, 0x69, 0x7a};

// The pointer reaches into s, so it holds only while s lives and is not resized.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::string Md5(const std::string& data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), Bytes(data));
  std::string out(MD5_DIGEST_SIZE, '\0');
  md5_digest(&ctx, MD5_DIGEST_SIZE, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

// A fresh context per call starts the keystream over, which the chained passes of the password
// check rely on.
std::string Rc4(const std::string& key, const std::string& data) {
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, key.size(), Bytes(key));
  std::string out(data.size(), '\0');
  arcfour_crypt(&ctx, data.size(), reinterpret_cast<std::uint8_t*>(out.data()), Bytes(data));
  return out;
}

// kSize serves both as the length of the result and as the digest length asked for, so the two
// cannot differ.
template <class Ctx, void (*Init)(Ctx*), void (*Update)(Ctx*, std::size_t, const std::uint8_t*),
          void (*Digest)(Ctx*, std::size_t, std::uint8_t*), std::size_t kSize>
std::string Sha(const std::string& data) {
  Ctx ctx;
  Init(&ctx);
  Update(&ctx, data.size(), Bytes(data));
  std::string out(kSize, '\0');
  Digest(&ctx, kSize, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}
std::string Sha256(const std::string& d) {
  return Sha<sha256_ctx, sha256_init, sha256_update, sha256_digest, SHA256_DIGEST_SIZE>(d);
}
std::string Sha384(const std::string& d) {
  return Sha<sha384_ctx, sha384_init, sha384_update, sha384_digest, SHA384_DIGEST_SIZE>(d);
}
std::string Sha512(const std::string& d) {
  return Sha<sha512_ctx, sha512_init, sha512_update, sha512_digest, SHA512_DIGEST_SIZE>(d);
}

// The hash of revision 6 (revision 5's is SHA-256 alone) of the empty
// password, a salt and no user key.
std::string Hash(const std::string& salt, int revision) {
  std::string k = Sha256(salt);
  if (revision < 6) return k;
  // k is 32, 48 or 64 bytes long, depending on the hash that made it, so 64 copies are 2048, 3072
  // or 4096 bytes: whole AES blocks, with no padding needed.
  for (int round = 0;; ++round) {
    std::string k1;
    for (int i = 0; i < 64; ++i) k1 += k;
    aes128_ctx aes;
    // The first 16 bytes of k are the key and the next 16 the vector; even the shortest k has
    // both.
    aes128_set_encrypt_key(&aes, Bytes(k));
    std::uint8_t iv[16];
    std::memcpy(iv, k.data() + 16, 16);
    std::string e(k1.size(), '\0');
    cbc_encrypt(&aes, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, iv, k1.size(),
                reinterpret_cast<std::uint8_t*>(e.data()), Bytes(k1));
    // The first 16 bytes of e, read as one big-endian number, modulo 3 choose the next hash. Since
    // 256 leaves 1 when divided by 3, the sum of the bytes has the same remainder: bytes 1 and 2
    // make 258, and both 258 and 3 leave 0.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
    k = sum % 3 == 0 ? Sha256(e) : sum % 3 == 1 ? Sha384(e) : Sha512(e);
    // At least 64 rounds run. At round 63 the last byte of e must be at most 32, at round 64 at
    // most 33, and so on; by round 286 the bound is 255, so the loop ends. k is already renewed
    // when it breaks.
    if (round >= 63 && static_cast<unsigned char>(e.back()) <= static_cast<unsigned>(round + 1 - 32)) break;
  }
  return k.substr(0, 32);
}

}  // namespace

std::optional<CPdfKeys> CPdfKeys::ForEmptyPassword(const CPdfEncryption& e) {
  if (e.filter != "Standard") return std::nullopt;
  CPdfKeys keys;
  keys.encrypt_metadata_ = e.encrypt_metadata;
  if (e.v == 1 || e.v == 2) {
    keys.cipher_ = Cipher::kRc4;
  } else if (e.v == 4 || e.v == 5) {
    if (e.stream_method == "Identity" || e.stream_method == "None") {
      keys.cipher_ = Cipher::kNone;
    } else if (e.stream_method == "V2") {
      keys.cipher_ = Cipher::kRc4;
    } else if (e.stream_method == "AESV2") {
      keys.cipher_ = Cipher::kAes128;
    } else if (e.stream_method == "AESV3") {
      keys.cipher_ = Cipher::kAes256;
    } else {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }

  // U holds a 32-byte hash, 8 bytes of salt for checking the password and 8 bytes of salt for the
  // key that unwraps UE. The size checks keep these substr calls in range.
  if (e.r == 5 || e.r == 6) {
    if (e.u.size() < 48 || e.ue.size() < 32) return std::nullopt;
    if (Hash(e.u.substr(32, 8), e.r) != e.u.substr(0, 32)) return std::nullopt;  // a password is asked for
    const std::string intermediate = Hash(e.u.substr(40, 8), e.r);
    aes256_ctx aes;
    aes256_set_decrypt_key(&aes, Bytes(intermediate));
    // UE is two whole blocks under a zero vector, so its 32 bytes decrypt to exactly the file key.
    std::uint8_t iv[16] = {};
    keys.file_key_.assign(32, '\0');
    cbc_decrypt(&aes, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), 16, iv, 32,
                reinterpret_cast<std::uint8_t*>(keys.file_key_.data()), Bytes(e.ue));
    return keys;
  }
  if (e.r < 2 || e.r > 4 || e.o.size() < 32 || e.u.size() < 32) return std::nullopt;
  // n is the key's length in bytes, from 5 to 16: a length of 0 counts as 40 bits and gives 5, and
  // 256 counts as 128 and gives 16. It never exceeds an MD5 digest, so the resize below only
  // shortens.
  const std::size_t n = e.r == 2 ? 5 : static_cast<std::size_t>(std::min(std::max(e.length, 40), 128) / 8);
  std::string input(reinterpret_cast<const char*>(kPadding), 32);
  input += e.o.substr(0, 32);
  // The low 32 bits go in lowest byte first: -4 becomes 0xfffffffc and adds fc ff ff ff.
  const auto p = static_cast<std::uint32_t>(e.p);
  for (int i = 0; i < 4; ++i) input += static_cast<char>((p >> (8 * i)) & 0xff);
  input += e.first_id;
  if (e.r >= 4 && !e.encrypt_metadata) input += std::string(4, '\xff');
  std::string key = Md5(input);
  if (e.r >= 3)
    for (int i = 0; i < 50; ++i) key = Md5(key.substr(0, n));
  key.resize(n);
  // The empty password opens the document when it gives the stored U.
  const std::string padding(reinterpret_cast<const char*>(kPadding), 32);
  if (e.r == 2) {
    if (Rc4(key, padding) != e.u.substr(0, 32)) return std::nullopt;
  } else {
    // From revision 3 on only the first 16 bytes of U are compared. Each of the 19 further passes
    // XORs its number into the original key, not into the key of the pass before.
    std::string x = Rc4(key, Md5(padding + e.first_id));
    for (int i = 1; i <= 19; ++i) {
      std::string round_key = key;
      for (char& c : round_key) c = static_cast<char>(c ^ i);
      x = Rc4(round_key, x);
    }
    if (x != e.u.substr(0, 16)) return std::nullopt;
  }
  keys.file_key_ = key;
  return keys;
}

// The low 3 bytes of the number and 2 of the generation follow the file key, lowest first: object
// 258 adds 02 01 00. The result is 5 bytes longer than the file key, up to 16: 5 gives 10, 16
// stays 16.
std::string CPdfKeys::StreamKey(std::int64_t number, std::int64_t generation) const {
  if (cipher_ == Cipher::kAes256) return file_key_;
  std::string input = file_key_;
  for (int i = 0; i < 3; ++i) input += static_cast<char>((number >> (8 * i)) & 0xff);
  for (int i = 0; i < 2; ++i) input += static_cast<char>((generation >> (8 * i)) & 0xff);
  if (cipher_ == Cipher::kAes128) input += "sAlT";
  return Md5(input).substr(0, std::min<std::size_t>(file_key_.size() + 5, 16));
}

struct CPdfDecryptor::CState {
  CPdfKeys::Cipher cipher;
  arcfour_ctx rc4;
  aes128_ctx aes128;
  aes256_ctx aes256;
  // The CBC vector, carried from one Decrypt call to the next.
  std::uint8_t iv[16];
  bool have_iv = false;
};

CPdfDecryptor::CPdfDecryptor(CPdfKeys::Cipher cipher, const std::string& key) : state_(new CState) {
  state_->cipher = cipher;
  // The keystream position lives on in the context, so pieces must come in stream order.
  if (cipher == CPdfKeys::Cipher::kRc4) arcfour_set_key(&state_->rc4, key.size(), Bytes(key));
  if (cipher == CPdfKeys::Cipher::kAes128 && key.size() == 16) aes128_set_decrypt_key(&state_->aes128, Bytes(key));
  if (cipher == CPdfKeys::Cipher::kAes256 && key.size() == 32) aes256_set_decrypt_key(&state_->aes256, Bytes(key));
}

CPdfDecryptor::~CPdfDecryptor() { delete state_; }

// CDecryptStage cuts its pieces to this size and holds the rest back for the next read.
std::size_t CPdfDecryptor::block() const { return state_->cipher == CPdfKeys::Cipher::kRc4 ? 1 : 16; }

std::size_t CPdfDecryptor::Decrypt(const unsigned char* in, std::size_t n, unsigned char* out) {
  CState& s = *state_;
  if (s.cipher == CPdfKeys::Cipher::kRc4) {
    arcfour_crypt(&s.rc4, n, out, in);
    return n;
  }
  if (s.cipher == CPdfKeys::Cipher::kNone) {
    std::memmove(out, in, n);
    return n;
  }
  // A tail short of a block is ignored, not remembered: of 50 bytes 48 are used.
  n -= n % 16;
  if (n == 0) return 0;
  // The first block is taken as the vector, so a first call with 48 bytes writes 32, and one with
  // 16 writes 0 without the stream having ended.
  if (!s.have_iv) {
    std::memcpy(s.iv, in, 16);
    s.have_iv = true;
    in += 16;
    n -= 16;
  }
  // cbc_decrypt leaves the last ciphertext block in s.iv, which chains the next piece to this one.
  if (s.cipher == CPdfKeys::Cipher::kAes128)
    cbc_decrypt(&s.aes128, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), 16, s.iv, n, out, in);
  else
    cbc_decrypt(&s.aes256, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), 16, s.iv, n, out, in);
  return n;
}

}  // namespace velnor::decode
