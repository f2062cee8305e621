/*
 * Inspects and writes Word packages, the zip archives of .docx files, through libzip.
 * is_word_package accepts any archive that holds [Content_Types].xml. external_link_in reads each
 * .rels part and, with a small hand-written scanner (for_each_relationship, unescape, has_scheme),
 * reports the first relationship that points outside the package for anything but a hyperlink.
 * write_warm_up_document builds a minimal three-part document from constant strings; every archive
 * is held by an Archive handle that discards it unless it was closed explicitly.
 */
#include "office/word_package.h"

#include <zip.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "common/utf8.h"

namespace quenlar::office {

namespace {

// zip_discard frees the archive without writing anything back, so a read-only archive, or one left
// half-built on an error path, leaves its file as it was.
struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ZipDiscard>;

// The part types: defaults for .rels and .xml parts, and the main-document type for
// /word/document.xml, one of the three parts written below.
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></"
    "Types>";

// The package-level relationship naming word/document.xml as the main document.
constexpr std::string_view kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// A short body: a centered bold run, a justified italic paragraph with a first-line indent, a
// two-column bordered table and a section with page size and margins, in one named font with
// non-ASCII text.
constexpr std::string_view kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
    "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" "
    "w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:b/><w:sz w:val=\"26\"/></w:rPr>"
    "<w:t>CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:ind w:firstLine=\"709\"/><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:rFonts "
    "w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:i/>"
    "<w:sz w:val=\"26\"/></w:rPr><w:t>Độc lập – Tự do – Hạnh phúc</w:t></w:r></w:p>"
    "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
    "<w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid><w:tr>"
    "<w:tc><w:p><w:r><w:t>Bên A</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Bên B</w:t></w:r></w:p></w:tc>"
    "</w:tr></w:tbl>"
    "<w:sectPr><w:pgSz w:w=\"11905\" w:h=\"16837\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
    "w:bottom=\"1134\" "
    "w:left=\"1701\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";

// The value of an attribute with its character and entity references resolved.
std::string unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '&') {
      out += v[i];
      continue;
    }
    const std::size_t end = v.find(';', i);
    if (end == std::string_view::npos) {
      out += v.substr(i);
      break;
    }
    const std::string_view name = v.substr(i + 1, end - i - 1);
    // cp stays 0 for an unknown name, an empty number such as "&#;", or "&#x;", and ends up as '?'
    // below.
    unsigned long cp = 0;
    if (name == "amp")
      cp = '&';
    else if (name == "lt")
      cp = '<';
    else if (name == "gt")
      cp = '>';
    else if (name == "quot")
      cp = '"';
    else if (name == "apos")
      cp = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      for (const char c : name.substr(hex ? 2 : 1)) {
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        // The bound is checked before each further digit, so cp never grows much past 0x10FFFF and
        // cannot overflow; a bad digit or too large a number gives 0xFFFD, which becomes '?'.
        if (digit < 0 || cp > 0x10FFFF) {
          cp = 0xFFFD;
          break;
        }
        cp = cp * (hex ? 16 : 10) + unsigned(digit);
      }
    }
    // Examples: "&#x41;" gives 'A', while "&#233;" and "&foo;" give '?'; an '&' with no ';' after
    // it is copied as it stands, together with the rest of the value.
    if (cp == 0 || cp > 0x7F) cp = '?';  // only ASCII matters for what is looked at here
    out += char(cp);
    // The loop's ++i then steps past the ';'.
    i = end;
  }
  return out;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Calls `on_element` with the attributes of every element named "Relationship" (with any prefix).
template <typename F>
void for_each_relationship(std::string_view xml, F&& on_element) {
  std::size_t at = 0;
  while ((at = xml.find('<', at)) != std::string_view::npos) {
    ++at;
    std::size_t end = at;
    while (end < xml.size() && !is_white(xml[end]) && xml[end] != '/' && xml[end] != '>') ++end;
    std::string_view name = xml.substr(at, end - at);
    // Only what follows the first colon is compared, so "pr:Relationship" matches too.
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
      name.remove_prefix(colon + 1);
    // at already points past '<', so the search resumes inside this tag.
    if (name != "Relationship") continue;
    std::vector<std::pair<std::string_view, std::string>> attributes;
    std::size_t pos = end;
    while (pos < xml.size()) {
      while (pos < xml.size() && is_white(xml[pos])) ++pos;
      // Attributes end at '>' or '/'; a malformed one, with no '=' or an unquoted value, ends the
      // list early and the element is reported with what was read so far.
      if (pos >= xml.size() || xml[pos] == '>' || xml[pos] == '/') break;
      const std::size_t eq = xml.find('=', pos);
      if (eq == std::string_view::npos) break;
      std::string_view key = xml.substr(pos, eq - pos);
      while (!key.empty() && is_white(key.back())) key.remove_suffix(1);
      std::size_t q = eq + 1;
      while (q < xml.size() && is_white(xml[q])) ++q;
      if (q >= xml.size() || (xml[q] != '"' && xml[q] != '\'')) break;
      // The value closes at the next quote of the same kind, so a single-quoted value may hold '"'
      // and the other way round.
      const std::size_t close = xml.find(xml[q], q + 1);
      if (close == std::string_view::npos) break;
      attributes.emplace_back(key, unescape(xml.substr(q + 1, close - q - 1)));
      pos = close + 1;
    }
    on_element(attributes);
    // Scanning resumes after the attributes read, so a '<' inside one of their quoted values is
    // not taken for a tag.
    at = pos;
  }
}

// True when `target` names something by an address of its own ("http:", "file:", "smb:" …) rather than a
// part of the package.
bool has_scheme(std::string_view target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (const char c : target.substr(0, colon))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
          c == '-' || c == '.'))
      return false;
  return true;
}

// The relationship lists are small; a larger one is not read and the package is taken as unsafe.
constexpr zip_uint64_t kMaxRelationshipsBytes = 8u << 20;

}  // namespace

std::optional<std::string> external_link_in(const std::string& path) {
  int error = 0;
  const Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!archive) return std::nullopt;  // no package: the office program refuses it on its own
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    std::string name = st.name;
    // ASCII lowercase, so a part named "x.RELS" or "x.Rels" is checked too.
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (!name.ends_with(".rels")) continue;
    // A size libzip cannot tell counts like a too large one: the package is reported, not passed.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxRelationshipsBytes)
      return std::string(st.name) + ": the relationship list is too large to check";
    // The buffer is sized from the stated size, and a read that returns fewer bytes is refused
    // below rather than scanned in part.
    std::string xml(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
    if (!file) return std::string(st.name) + ": the relationship list cannot be read";
    const zip_int64_t got = zip_fread(file, xml.data(), xml.size());
    zip_fclose(file);
    if (got < 0 || zip_uint64_t(got) != st.size)
      return std::string(st.name) + ": the relationship list cannot be read";
    std::optional<std::string> found;
    for_each_relationship(xml, [&](const auto& attributes) {
      std::string type, target, mode;
      for (const auto& [key, value] : attributes) {
        if (key == "Type") type = value;
        if (key == "Target") target = value;
        if (key == "TargetMode") mode = value;
      }
      // Marked External or carrying a scheme both count as outside; hyperlinks are allowed either
      // way, but a relationship without a Type is not a hyperlink. Only the first offending
      // relationship of a part is kept, and the first part with one ends the search.
      const bool external = mode == "External" || has_scheme(target);
      if (external && !type.ends_with("/hyperlink") && !found)
        found = std::string(st.name) + ": " + utf8::shorten(target);
    });
    if (found) return found;
  }
  // No .rels part, or none with an outside target that is not a hyperlink.
  return std::nullopt;
}

bool is_word_package(const std::string& path) {
  int error = 0;
  const Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  // Only the presence of that entry is looked at, never its content; a file that does not open as
  // a zip archive is no package.
  return archive && zip_name_locate(archive.get(), "[Content_Types].xml", 0) >= 0;
}

Status write_warm_up_document(const std::string& path) {
  int error = 0;
  // ZIP_TRUNCATE replaces whatever file is at `path`.
  Archive archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) return fail("the warm-up document could not be created at " + path);
  const std::pair<const char*, std::string_view> parts[] = {{"[Content_Types].xml", kContentTypes},
                                                            {"_rels/.rels", kRelationships},
                                                            {"word/document.xml", kDocument}};
  for (const auto& [name, content] : parts) {
    // A freep of 0 keeps libzip from freeing the constant strings.
    zip_source_t* source = zip_source_buffer(archive.get(), content.data(), content.size(), 0);
    if (!source || zip_file_add(archive.get(), name, source, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that could not be added is freed here; the archive itself is discarded by the
      // Archive handle on return.
      if (source) zip_source_free(source);
      return fail(std::string("the warm-up document could not be written: ") + zip_strerror(archive.get()));
    }
  }
  // Nothing reaches the disk until zip_close, so failures in writing show up here.
  if (zip_close(archive.get()) != 0) {
    return fail(std::string("the warm-up document could not be written: ") + zip_strerror(archive.get()));
  }
  archive.release();  // closed and freed by zip_close
  return ok_status();
}

}  // namespace quenlar::office
