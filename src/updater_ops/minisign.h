#pragma once
// minisign public keys and signatures (Ed25519 through libsodium). A key or signature arrives as Base64 of
// its text form: a key is "untrusted comment: …" and the key line; a signature is "untrusted comment: …", the
// signature line, "trusted comment: …" and the global signature line. Two algorithms are known: "ED" signs
// the BLAKE2b-512 digest of the file, the legacy "Ed" signs the file itself. The global signature covers the
// signature bytes followed by the trusted comment, so the comment cannot be edited.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "updater_ops/payload.h"

namespace quenlar::updater_ops {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = true;  // "ED"; false for the legacy "Ed"
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

// Both fail with an English reason.
Result<PublicKey> parse_public_key(std::string_view base64_text);
Result<Signature> parse_signature(std::string_view base64_text);

// The key ids must be equal: a signature made with another key is refused before anything is downloaded.
Status check_key_id(const PublicKey& key, const Signature& signature);

// Checks the global signature over the signature bytes and the trusted comment. It needs no file, so the
// comment can be trusted before anything is downloaded.
Status verify_trusted_comment(const PublicKey& key, const Signature& signature);

// Checks a file as it arrives: the prehashed form digests each piece at once, so nothing is left to read when
// the last piece is in; the legacy form reads the whole file at the end.
class Verifier {
 public:
  Verifier(const PublicKey& key, const Signature& signature);
  void update(std::string_view piece);
  // Verifies the file's signature and the global signature over the trusted comment. `file` holds the same
  // bytes that were given to update().
  Status finish(const Payload& file);

 private:
  const PublicKey& key_;
  const Signature& signature_;
  crypto_generichash_state state_;
};

// The same in one step.
Status verify(const PublicKey& key, const Signature& signature, const Payload& file);

}  // namespace quenlar::updater_ops
