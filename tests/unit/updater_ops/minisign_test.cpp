/*
 * Exercises minisign key and signature parsing and verification against two keys that the
 * fixture's SigningKey generates once per suite. check() runs parse_public_key, parse_signature
 * and verify in turn and returns the first error. lines_of and join_lines decode a Base64
 * signature text into lines and re-encode it, so a case can corrupt a single line and still
 * present well-formed Base64.
 */
#include "updater_ops/minisign.h"

#include <gtest/gtest.h>

#include "../../integration/support/update_fixture.h"
#include "common/base64.h"

namespace quenlar::updater_ops {
namespace {

using tests::SigningKey;

// verify takes a Payload, so raw test bytes are appended into one.
Payload payload_of(const std::string& bytes) {
  Payload p;
  p.append(bytes);
  return p;
}

// The decoded lines of a Base64 signature text.
std::vector<std::string> lines_of(const std::string& signature) {
  std::vector<std::string> lines;
  // The decode result is dereferenced unchecked, so callers pass only signatures that are valid
  // Base64.
  std::string text = *base64::decode_strict(signature), line;
  // Text after the last newline is dropped, so only newline-terminated lines come back.
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

// Inverse of lines_of: every line gets a trailing newline, then the whole text is Base64-encoded.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return base64::encode(out);
}

// A bad key is reported before a bad signature, and verification runs only when both parse.
Status check(const std::string& public_key, const std::string& signature, const std::string& bytes) {
  auto key = parse_public_key(public_key);
  if (!key) return Error{key.error()};
  auto sig = parse_signature(signature);
  if (!sig) return Error{sig.error()};
  return verify(*key, *sig, payload_of(bytes));
}

class Minisign : public ::testing::Test {
 protected:
  // Both keys are created once and shared by every test in the suite, then deleted in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    key_ = new SigningKey();
    other_ = new SigningKey();
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_;
  }
  static SigningKey* key_;
  static SigningKey* other_;
};
SigningKey* Minisign::key_ = nullptr;
SigningKey* Minisign::other_ = nullptr;

TEST_F(Minisign, BothSignatureFormsVerify) {
  // Larger than the first mapping, so the payload has grown before it is checked.
  std::string bytes(Payload::kInitialCapacity * 2 + 12345, '\0');
  // A position-dependent pattern, so any byte lost or moved while the payload grows changes what
  // is verified.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 7);
  // legacy=true signs the bytes directly, and false makes a prehashed signature; the parsed
  // prehashed flag must be the opposite of legacy.
  for (bool legacy : {false, true}) {
    // The trusted comment contains a tab, and it must come back from parsing unchanged.
    const std::string sig = key_->sign(bytes, "timestamp:1767225600\tfile:setup.run", legacy);
    EXPECT_TRUE(parse_signature(sig)->prehashed != legacy);
    const Status status = check(key_->public_key(), sig, bytes);
    EXPECT_TRUE(status.ok()) << (legacy ? "legacy: " : "prehashed: ") << status.error();
    EXPECT_EQ(parse_signature(sig)->trusted_comment, "timestamp:1767225600\tfile:setup.run");
  }
}

TEST_F(Minisign, RefusesWhatDoesNotVerify) {
  const std::string bytes = "#!/bin/sh\necho installing\n";
  const std::string good = key_->sign(bytes);
  std::string tampered = bytes;
  tampered[3] ^= 1;

  // Index 2 is the trusted comment line; changing it without re-signing must fail the comment
  // check.
  auto edited_comment = lines_of(good);
  edited_comment[2] = "trusted comment: timestamp:1 file:other";
  auto unknown_algorithm = lines_of(good);
  {
    // Replaces the first two decoded bytes of the signature line, which the expected error ties to
    // the algorithm.
    std::string raw = *base64::decode_strict(unknown_algorithm[1]);
    raw[0] = 'X';
    raw[1] = 'D';
    unknown_algorithm[1] = base64::encode(raw);
  }
  auto not_base64_line = lines_of(good);
  // '*' is outside the Base64 alphabet, so the outer text still decodes but this inner line does
  // not.
  not_base64_line[1][5] = '*';

  // In the "key without comment" case, the key text is re-encoded from only its second line, so
  // the comment line is missing.
  const struct {
    const char* label;
    std::string key, signature, bytes, error;
  } cases[] = {
      {"tampered file", key_->public_key(), good, tampered,
       "the signature does not match the downloaded file"},
      {"shorter file", key_->public_key(), good, bytes.substr(1),
       "the signature does not match the downloaded file"},
      {"wrong key", other_->public_key(), good, bytes, "the signature was made with another key"},
      {"edited trusted comment", key_->public_key(), join_lines(edited_comment), bytes,
       "the trusted comment does not match its signature"},
      {"unknown algorithm", key_->public_key(), join_lines(unknown_algorithm), bytes,
       "unsupported signature algorithm"},
      {"signature not Base64", key_->public_key(), "%%%" + good, bytes, "the signature is not valid Base64"},
      {"signature line not Base64", key_->public_key(), join_lines(not_base64_line), bytes,
       "the signature line is not valid Base64"},
      {"three lines", key_->public_key(),
       join_lines({lines_of(good)[0], lines_of(good)[1], lines_of(good)[2]}), bytes,
       "the signature is not a minisign signature"},
      {"key not Base64", "RWQ!", good, bytes, "the public key is not valid Base64"},
      {"key without comment",
       base64::encode(lines_of(base64::encode(*base64::decode_strict(key_->public_key())))[1]), good, bytes,
       "the public key is not a minisign public key"},
  };
  for (const auto& c : cases) {
    const Status status = check(c.key, c.signature, c.bytes);
    ASSERT_FALSE(status.ok()) << c.label;
    // rfind(error, 0) == 0 means the actual message starts with the expected text, so extra detail
    // after it is allowed.
    EXPECT_EQ(status.error().rfind(c.error, 0), 0u) << c.label << ": " << status.error();
  }
}

// check_key_id needs only the parsed key and signature, so a key mismatch is caught with no
// payload; its message includes "expected ".
TEST_F(Minisign, KeyIdsAreComparedBeforeTheDownload) {
  const std::string sig = other_->sign("x");
  const Status status = check_key_id(*parse_public_key(key_->public_key()), *parse_signature(sig));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("expected "), std::string::npos);
  EXPECT_TRUE(check_key_id(*parse_public_key(other_->public_key()), *parse_signature(sig)).ok());
}

// The key built in through QUENLAR_UPDATE_PUBKEY must parse as a minisign public key.
TEST_F(Minisign, TheCompiledInKeyIsAPublicKey) { EXPECT_TRUE(parse_public_key(QUENLAR_UPDATE_PUBKEY).ok()); }

}  // namespace
}  // namespace quenlar::updater_ops
