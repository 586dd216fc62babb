// SPDX-License-Identifier: MIT
#pragma once
// PDF documents built byte by byte for the tests, so that each shows the
// one thing it is about: objects numbered from 1 (the first the catalog),
// a cross-reference table that points at each, deflated streams, and
// documents encrypted as the standard security handler does it, with
// nettle's ciphers.

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velnor::test {

// bytes in the zlib format, as a PDF's FlateDecode filter takes them.
inline std::string Deflate(const std::string& bytes) {
  // compressBound gives the worst-case size, so the output always fits. compress2 then overwrites
  // size with the length really used, and resize cuts the rest away.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), 9);
  out.resize(size);
  return out;
}

// A stream object's body: its dictionary's entries besides /Length, then
// its data.
inline std::string StreamObject(const std::string& entries, const std::string& data) {
  // /Length counts the data alone, not the line break before endstream. EncryptedPdfDocument finds
  // the data by these exact line breaks and rewrites this /Length entry, so the layout here and
  // the search there must change together.
  return "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" + data + "\nendstream";
}

// The document of the given object bodies; trailer: more entries of its
// trailer.
inline std::string PdfDocument(const std::vector<std::string>& objects, const std::string& trailer = {}) {
  std::string out = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so the offset points at the first digit of its "N 0
    // obj" line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // Entry 0 heads the list of free objects, so the count is one more than the objects: three
  // objects give "0 4".
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[32];
    // Readers find an entry by multiplication, so each must be exactly 20 bytes: ten digits, a
    // space, five digits, a space, "n", a space and the line feed.
    std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer + ">>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// The resources of a page that shows text in Helvetica as /F1.
inline const char* const kHelvetica = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// A document of `pages` pages that all show object 3, the stream given;
// each page's dictionary holds page_entries too.
inline std::vector<std::string> SharedStreamObjects(int pages, const std::string& stream,
                                                    const std::string& page_entries = {}) {
  std::string kids;
  // Objects 1 to 3 are the catalog, the page tree and the stream, so pages start at 4: two pages
  // give "4 0 R 5 0 R ". The loop below appends them in the same order.
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count " + std::to_string(pages) + " /MediaBox [0 0 612 792] /Kids [" + kids + "] >>",
      stream,
  };
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents 3 0 R " + page_entries + " >>");
  return objects;
}

inline std::string SharedStreamDocument(int pages, const std::string& stream) {
  return PdfDocument(SharedStreamObjects(pages, stream));
}

// ---- encrypted documents, which open without a password ----

enum class PdfCipher { kRc4, kAes128, kAes256 };

namespace pdf_crypt {

// The pointer looks into s and holds only while s lives unchanged.
inline const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

inline std::string Md5(const std::string& data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), Bytes(data));
  std::string out(MD5_DIGEST_SIZE, '\0');
  md5_digest(&ctx, MD5_DIGEST_SIZE, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

// bits is 256, 384 or 512; the result is the raw digest of bits / 8 bytes, not hex.
inline std::string Sha(int bits, const std::string& data) {
  std::string out(static_cast<std::size_t>(bits / 8), '\0');
  auto* o = reinterpret_cast<std::uint8_t*>(out.data());
  if (bits == 256) {
    sha256_ctx c;
    sha256_init(&c);
    sha256_update(&c, data.size(), Bytes(data));
    sha256_digest(&c, out.size(), o);
  } else if (bits == 384) {
    sha384_ctx c;
    sha384_init(&c);
    sha384_update(&c, data.size(), Bytes(data));
    sha384_digest(&c, out.size(), o);
  } else {
    sha512_ctx c;
    sha512_init(&c);
    sha512_update(&c, data.size(), Bytes(data));
    sha512_digest(&c, out.size(), o);
  }
  return out;
}

// The key is set up afresh on each call, so the keystream starts from its beginning every time.
inline std::string Rc4(const std::string& key, const std::string& data) {
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, key.size(), Bytes(key));
  std::string out(data.size(), '\0');
  arcfour_crypt(&ctx, data.size(), reinterpret_cast<std::uint8_t*>(out.data()), Bytes(data));
  return out;
}

// AES in CBC mode of whole blocks, the key 16 or 32 bytes.
inline std::string AesCbc(const std::string& key, std::string iv, const std::string& data) {
  // iv is taken by value because cbc_encrypt overwrites it with the last cipher block. No padding
  // is added: data must already be a multiple of 16 bytes.
  std::string out(data.size(), '\0');
  auto* o = reinterpret_cast<std::uint8_t*>(out.data());
  auto* v = reinterpret_cast<std::uint8_t*>(iv.data());
  if (key.size() == 16) {
    aes128_ctx c;
    aes128_set_encrypt_key(&c, Bytes(key));
    cbc_encrypt(&c, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, v, data.size(), o, Bytes(data));
  } else {
    aes256_ctx c;
    aes256_set_encrypt_key(&c, Bytes(key));
    cbc_encrypt(&c, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), 16, v, data.size(), o, Bytes(data));
  }
  return out;
}

// The hash of revision 6 of the empty password and a salt.
inline std::string Hash6(const std::string& salt) {
  // With an empty password only the salt is hashed, and the rounds below repeat k alone.
  std::string k = Sha(256, salt);
  for (int round = 1;; ++round) {
    std::string k1;
    // k is 32, 48 or 64 bytes long; 64 copies make whole AES blocks in each case.
    for (int i = 0; i < 64; ++i) k1 += k;
    const std::string e = AesCbc(k.substr(0, 16), k.substr(16, 16), k1);
    // The standard takes the first 16 bytes as one big number modulo 3. As 256 leaves 1 when
    // divided by 3, the sum of the bytes has the same remainder: 0 picks SHA-256, 1 SHA-384, 2
    // SHA-512.
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
    k = Sha(256 + 128 * static_cast<int>(sum % 3), e);
    // At least 64 rounds run. After round 64 the last byte of e must be at most 32 to stop, after
    // round 70 at most 38, so round 287 is the latest possible end.
    if (round >= 64 && static_cast<unsigned char>(e.back()) + 32 <= round) break;
  }
  return k.substr(0, 32);
}

inline std::string Hex(const std::string& bytes) {
  static const char* const digits = "0123456789abcdef";
  std::string out = "<";
  for (const char c : bytes) {
    // Without the cast a byte above 127 could be negative and index before the digits.
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out + ">";
}

}  // namespace pdf_crypt

// The document of the given objects, its streams encrypted for the empty
// user password, as a program that only restricts copying writes it.
inline std::string EncryptedPdfDocument(PdfCipher cipher, std::vector<std::string> objects) {
  using namespace pdf_crypt;
  // The length is given because the bytes contain zeros, at which a plain C string would end. For
  // an empty password this padding is the whole padded password.
  const std::string padding("\x28\xbf\x4e\x5e\x4e\x75\x8a\x41\x64\x00\x4e\x56\xff\xfa\x01\x08"
                            "\x2e\x2e\x00\xb6\xd0\x68\x3e\x80\x2f\x0c\xa9\xfe\x64\x53\x69\x7a",
                            32);
  const std::string id = "0123456789abcdef";
  const std::int32_t p = -3904;
  std::string p_bytes;
  // Lowest byte first: -3904 is 0xfffff0c0, stored as c0 f0 ff ff.
  for (int i = 0; i < 4; ++i) p_bytes += static_cast<char>((static_cast<std::uint32_t>(p) >> (8 * i)) & 0xff);
  std::string key;
  std::string dictionary;
  if (cipher == PdfCipher::kAes256) {
    // The file key is chosen freely here, not derived from the password; /UE carries it, encrypted
    // under a hash of the key salt.
    key = std::string(32, '\x5a');
    const std::string validation_salt = "vsalt-01";
    const std::string key_salt = "ksalt-02";
    // 32 bytes of hash and two salts of 8 make the 48 bytes of /U. A reader takes the salts from
    // these positions, so their lengths must stay.
    const std::string u = Hash6(validation_salt) + validation_salt + key_salt;
    const std::string ue = AesCbc(Hash6(key_salt), std::string(16, '\0'), key);
    aes256_ctx c;
    aes256_set_encrypt_key(&c, Bytes(key));
    // Exactly one AES block: four bytes of permissions, four of 0xff, "T", "adb" and four more. It
    // is encrypted in place, without chaining.
    std::string perms = p_bytes + "\xff\xff\xff\xffTadb0000";
    aes256_encrypt(&c, 16, reinterpret_cast<std::uint8_t*>(perms.data()), Bytes(perms));
    dictionary = "<< /Filter /Standard /V 5 /R 6 /Length 256 /CF << /StdCF << /CFM /AESV3 /AuthEvent /DocOpen "
                 "/Length 32 >> >> /StmF /StdCF /StrF /StdCF /O " + Hex(std::string(48, '\x11')) + " /U " + Hex(u) +
                 " /OE " + Hex(std::string(32, '\x22')) + " /UE " + Hex(ue) + " /Perms " + Hex(perms) + " /P " +
                 std::to_string(p) + " >>";
  } else {
    const std::string o(32, '\x33');
    // o, p_bytes and id go into the key, so the dictionary and the trailer must carry the same
    // values or a reader derives another key.
    key = Md5(padding + o + p_bytes + id);
    for (int i = 0; i < 50; ++i) key = Md5(key);
    std::string u = Rc4(key, Md5(padding + id));
    // Nineteen more RC4 passes, each with every key byte XORed with the pass number. AES-128
    // documents compute /U this way too; only their streams use AES.
    for (int i = 1; i <= 19; ++i) {
      std::string round_key = key;
      for (char& c : round_key) c = static_cast<char>(c ^ i);
      u = Rc4(round_key, u);
    }
    // Only the first 16 bytes are compared; the zeros fill /U to its 32 bytes.
    u += std::string(16, '\0');
    dictionary = cipher == PdfCipher::kRc4
                     ? "<< /Filter /Standard /V 2 /R 3 /Length 128 "
                     : "<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 /AuthEvent /DocOpen "
                       "/Length 16 >> >> /StmF /StdCF /StrF /StdCF ";
    dictionary += "/O " + Hex(o) + " /U " + Hex(u) + " /P " + std::to_string(p) + " >>";
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    std::string& object = objects[i];
    // The first start marker and the last end marker are taken, so data that itself contains
    // "endstream" stays whole. Objects without a stream are left as they are.
    const std::size_t begin = object.find(">>\nstream\n");
    const std::size_t end = object.rfind("\nendstream");
    if (begin == std::string::npos || end == std::string::npos) continue;
    const std::string data = object.substr(begin + 10, end - begin - 10);
    std::string object_key = key;
    std::string encrypted;
    if (cipher != PdfCipher::kAes256) {
      std::string input = key;
      // The object's number, i + 1 as PdfDocument assigns it, goes in as three bytes, lowest
      // first, then generation 0 as two. Moving an object afterwards would make its stream
      // unreadable. AES-256 skips this and uses the file key directly.
      for (int k = 0; k < 3; ++k) input += static_cast<char>(((i + 1) >> (8 * k)) & 0xff);
      input += std::string(2, '\0');
      if (cipher == PdfCipher::kAes128) input += "sAlT";
      object_key = Md5(input);
    }
    if (cipher == PdfCipher::kRc4) {
      encrypted = Rc4(object_key, data);
    } else {
      std::string padded = data;
      // Padding is always added, each byte holding the count: 20 bytes get 12 of value 12, and 32
      // bytes get a full 16 more.
      padded += std::string(16 - data.size() % 16, static_cast<char>(16 - data.size() % 16));
      const std::string iv = "initial-vector16";
      // The reader takes the first 16 bytes of the stream as the initial vector, so 20 bytes of
      // data become 48.
      encrypted = iv + AesCbc(object_key, iv, padded);
    }
    const std::string length = "/Length " + std::to_string(data.size());
    object = object.substr(0, begin + 10) + encrypted + object.substr(end);
    // The dictionary comes before the data, so the first match is its own entry. The object must
    // state its length exactly as StreamObject writes it, or replace throws.
    object.replace(object.find(length), length.size(), "/Length " + std::to_string(encrypted.size()));
  }
  // Appended after the loop, so the dictionary itself stays unencrypted, and last, so no other
  // object's number shifts; its own number is the new size.
  objects.push_back(dictionary);
  return PdfDocument(objects, "/Encrypt " + std::to_string(objects.size()) + " 0 R /ID [" + Hex(id) + " " + Hex(id) +
                                  "] ");
}

}  // namespace velnor::test
