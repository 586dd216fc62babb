// SPDX-License-Identifier: MIT
#pragma once
// The keys of an encrypted PDF document that opens without a password (its
// user password empty, as when only printing or copying is restricted):
// poppler opens such a document unasked and decodes its streams, so their
// weighing must see them decrypted too. The standard security handler's
// revisions 2 to 6: RC4 of 40 to 128 bits, AES of 128 and 256 bits.

#include <cstdint>
#include <optional>
#include <string>

namespace velnor::decode {

// The encryption dictionary's entries that the keys come from.
struct CPdfEncryption {
  std::string filter;  // the handler: "Standard"
  int v = 0;
  int r = 0;
  int length = 40;  // the key's bits, revisions 3 and 4
  std::string o, u, oe, ue;
  std::int64_t p = 0;
  bool encrypt_metadata = true;
  // How streams are encrypted from version 4 on: the method (CFM) of the
  // crypt filter that StmF names; "Identity" when none.
  std::string stream_method;
  std::string first_id;  // the first of the trailer's file identifiers
};

class CPdfKeys {
 public:
  enum class Cipher { kNone, kRc4, kAes128, kAes256 };

  // The keys for the empty user password; none when the document asks for
  // a password, or is encrypted in a way poppler does not know either.
  static std::optional<CPdfKeys> ForEmptyPassword(const CPdfEncryption& encryption);

  Cipher cipher() const { return cipher_; }
  bool encrypt_metadata() const { return encrypt_metadata_; }
  // The key that the streams of object number/generation are encrypted with.
  std::string StreamKey(std::int64_t number, std::int64_t generation) const;

 private:
  Cipher cipher_ = Cipher::kNone;
  bool encrypt_metadata_ = true;
  std::string file_key_;
};

// Decrypts what RC4 or AES in CBC mode (the first block its vector, the
// padding at the end left on) made of a stream, in pieces.
class CPdfDecryptor {
 public:
  CPdfDecryptor(CPdfKeys::Cipher cipher, const std::string& key);
  ~CPdfDecryptor();
  CPdfDecryptor(const CPdfDecryptor&) = delete;
  CPdfDecryptor& operator=(const CPdfDecryptor&) = delete;
  // Decrypts n bytes of in into out (n whole blocks for AES, past the
  // vector); returns how many bytes of out it wrote.
  std::size_t Decrypt(const unsigned char* in, std::size_t n, unsigned char* out);
  // AES: the bytes of a whole block, 16 (the first holds the vector).
  std::size_t block() const;

 private:
  struct CState;
  CState* state_;
};

}  // namespace velnor::decode
