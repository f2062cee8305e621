/*
 * Parses minisign public keys and signatures, each given as Base64 of the whole minisign text, and
 * checks a downloaded file against them with libsodium. The parsers decode the text, split it into
 * lines and take fixed-offset fields from the decoded key and signature lines. Verifier hashes the
 * file piece by piece with crypto_generichash for a prehashed signature, or verifies the whole
 * file at finish for the legacy form. finish checks the key ids, then the file signature, then the
 * global signature over the trusted comment. verify does all of this for a file held whole.
 */
#include "updater_ops/minisign.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/base64.h"

namespace quenlar::updater_ops {

namespace {

// Only kTrusted carries a trailing space, so the trusted comment is exactly the text after
// "trusted comment: ". That exact text is what the global signature covers.
constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The lines of a text; a final line break ends the last line instead of starting an empty one, and a "\r"
// before a line break is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Decoding is strict, and the error names which field failed.
Result<std::string> decode(std::string_view text, std::string_view what) {
  auto bytes = base64::decode_strict(text);
  if (!bytes) return fail(std::string(what) + " is not valid Base64: " + bytes.error());
  return bytes;
}

std::string hex_id(const KeyId& id) {
  // minisign writes key ids as the little-endian number in upper-case hexadecimal.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read from last to first, so key id bytes 01 02 03 04 05 06 07 08 give
  // "0807060504030201".
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out += kHex[*it >> 4];
    out += kHex[*it & 15];
  }
  return out;
}

// Copies exactly N bytes; every caller has already checked that the source holds at least N.
template <std::size_t N>
void copy_to(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

// The function-local static runs sodium_init once, before any libsodium call made here.
void ensure_sodium() {
  static const int ready = sodium_init();
  (void)ready;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view base64_text) {
  auto text = decode(base64_text, "the public key");
  if (!text) return Error{text.error()};
  const auto lines = lines_of(*text);
  // lines_of drops a final line break, so a key file ending in "\n" still has exactly two lines.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted))
    return fail("the public key is not a minisign public key (a comment line and a key line)");
  auto raw = decode(lines[1], "the public key line");
  if (!raw) return Error{raw.error()};
  // The 42 bytes are a 2-byte algorithm "Ed", an 8-byte key id and a 32-byte Ed25519 key.
  if (raw->size() != 2 + 8 + 32) return fail("the public key line has the wrong length");
  if (raw->substr(0, 2) != "Ed") return fail("the public key is not an Ed25519 key");
  PublicKey key;
  copy_to(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_to(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

Result<Signature> parse_signature(std::string_view base64_text) {
  auto text = decode(base64_text, "the signature");
  if (!text) return Error{text.error()};
  const auto lines = lines_of(*text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return fail(
        "the signature is not a minisign signature (four lines with an untrusted and a trusted comment)");
  auto raw = decode(lines[1], "the signature line");
  if (!raw) return Error{raw.error()};
  // The 74 bytes are a 2-byte algorithm, an 8-byte key id and a 64-byte signature.
  if (raw->size() != 2 + 8 + 64) return fail("the signature line has the wrong length");
  Signature sig;
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  // "ED" means the file was hashed with crypto_generichash before signing; "Ed" is the legacy
  // form, which signs the file bytes directly.
  if (algorithm == "ED") {
    sig.prehashed = true;
  } else if (algorithm == "Ed") {
    sig.prehashed = false;
  } else {
    return fail("unsupported signature algorithm");
  }
  copy_to(sig.key_id, std::string_view(*raw).substr(2, 8));
  copy_to(sig.signature, std::string_view(*raw).substr(10, 64));
  // A "\r" before the line break has already been dropped by lines_of, so it never becomes part of
  // the signed comment.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = decode(lines[3], "the global signature");
  if (!global) return Error{global.error()};
  if (global->size() != 64) return fail("the global signature has the wrong length");
  copy_to(sig.global_signature, *global);
  return sig;
}

Status check_key_id(const PublicKey& key, const Signature& signature) {
  if (key.key_id != signature.key_id)
    return fail("the signature was made with another key (key id " + hex_id(signature.key_id) +
                ", expected " + hex_id(key.key_id) + ")");
  return ok_status();
}

Status verify_trusted_comment(const PublicKey& key, const Signature& signature) {
  // The global signature covers the 64 signature bytes followed by the trusted comment, so neither
  // can be replaced without this check failing.
  std::string signed_comment(reinterpret_cast<const char*>(signature.signature.data()),
                             signature.signature.size());
  signed_comment += signature.trusted_comment;
  ensure_sodium();
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0)
    return fail("the trusted comment does not match its signature");
  return ok_status();
}

Verifier::Verifier(const PublicKey& key, const Signature& signature) : key_(key), signature_(signature) {
  ensure_sodium();
  // A keyless hash with a 64-byte digest (crypto_generichash_BYTES_MAX); finish uses the same
  // digest size.
  crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

// In the legacy form the pieces are ignored, and finish verifies the whole file taken from the
// Payload instead.
void Verifier::update(std::string_view piece) {
  if (signature_.prehashed)
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

// finish consumes the hash state, so it must be called once, after every piece has gone through
// update.
Status Verifier::finish(const Payload& file) {
  if (auto same = check_key_id(key_, signature_); !same) return same;
  bool file_ok = false;
  if (signature_.prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state_, digest, sizeof digest);
    file_ok =
        crypto_sign_verify_detached(signature_.signature.data(), digest, sizeof digest, key_.key.data()) == 0;
  } else {
    // The legacy form signs the file itself.
    const std::string_view whole = file.view();
    file_ok = crypto_sign_verify_detached(signature_.signature.data(),
                                          reinterpret_cast<const unsigned char*>(whole.data()), whole.size(),
                                          key_.key.data()) == 0;
  }
  // The trusted comment is checked only after the file signature matches.
  if (!file_ok) return fail("the signature does not match the downloaded file");
  return verify_trusted_comment(key_, signature_);
}

// The whole file is passed as a single piece, so the prehashed and legacy forms both see every
// byte.
Status verify(const PublicKey& key, const Signature& signature, const Payload& file) {
  Verifier verifier(key, signature);
  verifier.update(file.view());
  return verifier.finish(file);
}

}  // namespace quenlar::updater_ops
